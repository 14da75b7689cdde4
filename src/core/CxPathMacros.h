#pragma once
// Parsing of engine paths: the leading path macro ("<InstallPath>") that
// picks a file system, and the normalisation that keeps a requested name
// inside the root of the mount that serves it.

#include <cstddef>
#include <string>

/// Longest engine path accepted, macro included (longer paths are refused,
/// never cut, so a cut name cannot silently name another file).
constexpr size_t kElkMaxPath = 255;
/// Longest macro kept as a file-system name, brackets included.
constexpr size_t kElkMaxMacro = 29;

/// Splits "<Macro>rest" into the macro (brackets included) and the rest.
/// A path that does not start with "<", or has no ">", has no macro: macro
/// is empty and name is the whole path. Returns false for text holding a NUL.
bool ElkSplitPathMacro(const char* path, size_t length, std::string* macro, std::string* name);
/// Same for a C text.
bool ElkSplitPathMacro(const char* path, std::string* macro, std::string* name);

/// What a normalised name looks like to the file system that receives it.
struct CxMountName {
  std::string name;       // "/"-separated components, no "." or empty ones, no leading or trailing "/"
  bool absolute = false;  // the request started with "/" (only the default file system cares)
  bool trailingSlash = false;
};

/// Normalises a name relative to a mount: "\" becomes "/", runs of "/" and
/// "." components collapse. Refuses (returns false) a ".." component, a NUL,
/// a drive or UNC prefix ("C:", "//server"), and names longer than
/// kElkMaxPath. A leading "/" names the mount's root, never the disk's.
bool ElkNormalizeMountName(const char* name, size_t length, CxMountName* out);
bool ElkNormalizeMountName(const char* name, CxMountName* out);

/// Whether path ends in ".zip", ignoring case.
bool ElkHasZipSuffix(const char* path);
