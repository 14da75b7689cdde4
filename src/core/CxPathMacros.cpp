/*
 * Splits a leading "<Macro>" off an engine path, and normalises the rest into a "/"-joined name
 * that cannot climb out of or leave its mount. Each function clears its outputs first and takes an
 * explicit length. The C-text overloads measure with strlen and turn a null pointer into an empty,
 * accepted result. A separate check tests for a ".zip" ending without regard to case.
 */
#include "core/CxPathMacros.h"

#include <cstring>

#include "core/CxString.h"

bool ElkSplitPathMacro(const char* path, size_t length, std::string* macro, std::string* name) {
  macro->clear();
  name->clear();
  if (!path) return true;
  if (std::memchr(path, '\0', length)) return false;
  if (length > 0 && path[0] == '<') {
    const void* close = std::memchr(path, '>', length);
    if (close) {
      // end counts the ">" itself. For "<InstallPath>data/x" the ">" sits at 12, so end is 13,
      // macro is "<InstallPath>" and name is "data/x".
      const size_t end = static_cast<size_t>(static_cast<const char*>(close) - path) + 1;
      macro->assign(path, end);
      name->assign(path + end, length - end);
      return true;
    }
  }
  name->assign(path, length);
  return true;
}

bool ElkSplitPathMacro(const char* path, std::string* macro, std::string* name) {
  return ElkSplitPathMacro(path, path ? std::strlen(path) : 0, macro, name);
}

bool ElkNormalizeMountName(const char* name, size_t length, CxMountName* out) {
  out->name.clear();
  out->absolute = false;
  out->trailingSlash = false;
  if (!name) return true;
  if (length > kElkMaxPath) return false;
  if (std::memchr(name, '\0', length)) return false;

  std::string text(name, length);
  for (char& c : text)
    if (c == '\\') c = '/';
  // "//server/share" and "C:/..." would leave the mount on another platform;
  // no game data spells a name that way, so refuse them everywhere.
  if (text.size() >= 2 && text[0] == '/' && text[1] == '/') return false;
  out->absolute = !text.empty() && text[0] == '/';
  out->trailingSlash = !text.empty() && text.back() == '/';

  size_t start = 0;
  // The <= lets the last component, which ends at text.size(), be read; start then becomes size +
  // 1 and the loop stops. Example: "\a\.\b\" becomes "/a/./b/", which gives absolute and
  // trailingSlash true and name "a/b".
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      out->name.clear();
      return false;
    }
    // This is checked only while nothing has been kept yet, so "x/C:" is accepted as a plain
    // component.
    if (out->name.empty() && part.size() >= 2 && part[1] == ':' &&
        ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'))) {
      // A drive ("C:"), however many "/" and "." come before it.
      return false;
    }
    if (!out->name.empty()) out->name += '/';
    out->name += part;
  }
  return true;
}

bool ElkNormalizeMountName(const char* name, CxMountName* out) {
  return ElkNormalizeMountName(name, name ? std::strlen(name) : 0, out);
}

bool ElkHasZipSuffix(const char* path) {
  if (!path) return false;
  const size_t length = std::strlen(path);
  return length >= 4 && ElkCompareNoCase(path + length - 4, ".zip") == 0;
}
