// Path macros and names: any text must split and normalise without crashing;
// a normalised name holds no "..", "\\", empty or "." component; and whatever
// a mount maps a name to stays inside that mount's root.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/CxDirectoryFileSystem.h"
#include "core/CxError.h"
#include "core/CxLog.h"
#include "core/CxPathMacros.h"
#include "core/CxWildcard.h"

namespace {

// Rooted in the temporary folder: names are only mapped (looked up, listed),
// never created, so any existing folder serves.
CxDirectoryFileSystem* Mount() {
  static CxDirectoryFileSystem* fs =
      new CxDirectoryFileSystem(std::filesystem::temp_directory_path().string().c_str(), "<Fuzz>");
  return fs;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ElkSetErrorCallback(nullptr);
  ElkSetLogToStderr(false);
  const char* text = reinterpret_cast<const char*>(data);

  std::string macro, rest;
  if (ElkSplitPathMacro(text, size, &macro, &rest)) {
    Check(macro.size() + rest.size() == size);
    Check(macro.empty() || (macro.front() == '<' && macro.back() == '>'));
  }

  CxMountName name;
  if (ElkNormalizeMountName(text, size, &name)) {
    const std::string& n = name.name;
    Check(n.find('\\') == std::string::npos);
    Check(n.find("//") == std::string::npos);
    Check(n.empty() || (n.front() != '/' && n.back() != '/'));
    Check(("/" + n + "/").find("/../") == std::string::npos);
    Check(("/" + n + "/").find("/./") == std::string::npos);
    CxMountName again;
    Check(ElkNormalizeMountName(n.c_str(), &again) && again.name == n);

    // Whatever the mount maps the name to lies inside its root.
    std::string platform;
    CxDirectoryFileSystem* fs = Mount();
    if (fs->MapName(std::string(text, size).c_str(), &platform)) {
      const std::string root = fs->GetRoot().str();
      Check(platform == root || platform.compare(0, root.size() + 1, root + "/") == 0);
    }
  }

  // Wildcards: the first line is the pattern, the rest the text.
  const std::string input(text, size);
  const size_t newline = input.find('\n');
  if (newline != std::string::npos && input.find('\0') == std::string::npos) {
    const std::string pattern = input.substr(0, newline);
    const std::string subject = input.substr(newline + 1);
    ElkWildcardMatch(pattern.c_str(), subject.c_str());
    Check(ElkWildcardMatch("*", subject.c_str()));
  }
  return 0;
}
