/*
 * Maps every request onto a path under the alias's root and passes it back to the virtual file
 * system's Elk* calls, so whichever mount serves that path does the work. Target builds each path:
 * the name is normalized and refused names never reach the mounts. Each method then forwards the
 * built path inside a CxBusyScope. A refusal gives that method's own failure value instead of a
 * forwarded result: 11, 9, 8, 13 or 2, or false, 0, −1 or an empty string.
 */
#include "core/CxDynamicFileSystem.h"

#include "core/CxPathMacros.h"

CxDynamicFileSystem::CxDynamicFileSystem(const char* root, const char* macro) : m_root(root ? root : "") {
  // Backslashes become "/" so Target's checks for a trailing "/" also see roots given with "\".
  m_root.Replace('\\', '/');
  SetName(macro);
}

// False when ElkNormalizeMountName rejects the name or the joined path is longer than kElkMaxPath.
// Example: root "<DATA>/maps" and name "a/b.txt" give "<DATA>/maps/a/b.txt"; with root "<DATA>/"
// no second "/" is added.
bool CxDynamicFileSystem::Target(const char* name, std::string* out) const {
  CxMountName normal;
  if (!ElkNormalizeMountName(name, &normal)) return false;
  *out = m_root.str();
  // An empty normalized name maps to the root itself.
  if (!normal.name.empty()) {
    if (out->empty() || out->back() != '/') *out += '/';
    *out += normal.name;
  }
  // A trailing "/" on the request is kept on the result, because the target may need to stay a
  // folder name.
  if (normal.trailingSlash && !out->empty() && out->back() != '/') *out += '/';
  return out->size() <= kElkMaxPath;
}

int CxDynamicFileSystem::FindFiles(CxFileList* list, const char* pattern, int filter, bool recurse) {
  std::string target;
  // The pattern's last part may hold wildcards; only the folder part is a name.
  std::string text = pattern ? pattern : "";
  for (char& c : text)
    if (c == '\\') c = '/';
  // Example: "sub\*.txt" splits into folder "sub" and pattern "*.txt". A pattern without any "/"
  // searches the root.
  const size_t slash = text.rfind('/');
  const std::string dirPart = slash == std::string::npos ? std::string() : text.substr(0, slash);
  const std::string filePattern = slash == std::string::npos ? text : text.substr(slash + 1);
  if (!Target(dirPart.c_str(), &target)) return SetErrorCode(kErrInvalidPath);
  // No "/" is added after a root that ends in ">", so a bare macro root with an empty folder gives
  // "<DATA>*.txt".
  if (!target.empty() && target.back() != '/' && target.back() != '>') target += '/';
  target += filePattern;
  CxBusyScope busy(this);
  return SetErrorCode(ElkFsFindFiles(list, target.c_str(), filter, recurse));
}

int CxDynamicFileSystem::CreateDirectory(const char* name) {
  std::string target;
  if (!Target(name, &target)) return SetErrorCode(kErrInvalidPath);
  CxBusyScope busy(this);
  return SetErrorCode(ElkFsCreateDirectory(target.c_str()));
}

int CxDynamicFileSystem::RemoveDirectory(const char* name) {
  std::string target;
  if (!Target(name, &target)) return SetErrorCode(kErrInvalidPath);
  CxBusyScope busy(this);
  return SetErrorCode(ElkFsRemoveDirectory(target.c_str()));
}

bool CxDynamicFileSystem::DirectoryExists(const char* name) {
  std::string target;
  if (!Target(name, &target)) return false;
  CxBusyScope busy(this);
  return ElkFsDirectoryExists(target.c_str());
}

CxFileHandle* CxDynamicFileSystem::OpenFile(const char* name, int flags) {
  std::string target;
  if (!Target(name, &target)) return nullptr;
  CxBusyScope busy(this);
  // The handle belongs to the file system found for the target, and CloseFile here does not take
  // it back.
  CxFileSystem* fs = ElkFindFileSystem(target.c_str());
  return fs ? fs->OpenFile(ElkStripMacro(target.c_str()), flags) : nullptr;
}

int CxDynamicFileSystem::ReadFile(CxFileHandle* handle, void* buffer, size_t size, size_t* count) {
  *count = 0;
  return kErrInvalidArgument;
}

int64_t CxDynamicFileSystem::GetFileSize(const char* name) {
  std::string target;
  if (!Target(name, &target)) return 0;
  CxBusyScope busy(this);
  return ElkFsGetFileSize(target.c_str());
}

int CxDynamicFileSystem::GetAttributes(const char* name) {
  std::string target;
  if (!Target(name, &target)) return -1;
  CxBusyScope busy(this);
  return ElkFsGetAttributes(target.c_str());
}

int CxDynamicFileSystem::SetAttributes(const char* name, int attributes) {
  std::string target;
  if (!Target(name, &target)) return SetErrorCode(kErrFileNotFound);
  CxBusyScope busy(this);
  return SetErrorCode(ElkFsSetAttributes(target.c_str(), attributes));
}

bool CxDynamicFileSystem::FileExists(const char* name) {
  std::string target;
  if (!Target(name, &target)) return false;
  CxBusyScope busy(this);
  return ElkFsFileExists(target.c_str());
}

int CxDynamicFileSystem::DeleteFile(const char* name) {
  std::string target;
  if (!Target(name, &target)) return SetErrorCode(kErrDeleteFile);
  CxBusyScope busy(this);
  return SetErrorCode(ElkFsDeleteFile(target.c_str()));
}

int CxDynamicFileSystem::RenameFile(const char* oldName, const char* newName) {
  std::string from, to;
  // Both names must map. If either is refused, the rename is not attempted.
  if (!Target(oldName, &from) || !Target(newName, &to)) return SetErrorCode(kErrUnknown);
  CxBusyScope busy(this);
  return SetErrorCode(ElkFsRenameFile(from.c_str(), to.c_str()));
}

int CxDynamicFileSystem::GetFileTime(const char* name, CxSystemTime* out) {
  std::string target;
  if (!Target(name, &target)) return SetErrorCode(kErrFileNotFound);
  CxBusyScope busy(this);
  return SetErrorCode(ElkFsGetFileTime(target.c_str(), out));
}

CxString CxDynamicFileSystem::ResolvePath(const char* name) {
  std::string target;
  if (!Target(name, &target)) return CxString();
  CxBusyScope busy(this);
  return ElkFsResolvePath(target.c_str());
}

int CxDynamicFileSystem::WriteWholeFile(const char* name, const void* data, size_t size) {
  std::string target;
  if (!Target(name, &target)) return SetErrorCode(kErrOpenFile);
  CxBusyScope busy(this);
  return SetErrorCode(ElkFsWriteWholeFile(target.c_str(), data, size));
}
