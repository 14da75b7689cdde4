#include "core/CxFile.h"

CxFile::CxFile(const char* path, int flags) { Open(path, flags); }

CxFile::~CxFile() { Close(); }

int CxFile::Open(const char* path, int flags) {
  Close();
  ClearError();
  m_path = path ? path : "";
  m_flags = flags;
  if (flags & CBF_CREATE) {
    if (!ElkFsFileExists(m_path)) {
      m_handle = ElkFsOpen(m_path, flags);
      if (!m_handle) return ReportError(kErrOpenFile, "Unable to create %s", m_path.c_str());
      return SetErrorCode(kErrNone);
    }
    // The file is there: open it as it is instead of emptying it.
    flags &= ~CBF_CREATE;
    m_flags = flags;
  }
  m_handle = ElkFsOpen(m_path, flags);
  if (!m_handle) return ReportError(kErrOpenFile, "Could not open %s", m_path.c_str());
  return SetErrorCode(kErrNone);
}

int CxFile::Create(const char* path, int flags) {
  Close();
  ClearError();
  m_path = path ? path : "";
  m_flags = flags | CBF_CREATE;
  m_handle = ElkFsOpen(m_path, m_flags);
  if (!m_handle) return ReportError(kErrOpenFile, "Unable to create %s", m_path.c_str());
  return SetErrorCode(kErrNone);
}

int CxFile::Read(void* buffer, size_t size, size_t* count) {
  size_t ignored = 0;
  if (!count) count = &ignored;
  *count = 0;
  if (m_error != 0) return m_error;
  if (!m_handle) return ReportError(kErrReadFile, "Unable to read %d bytes from %s", static_cast<int>(size), m_path.c_str());
  if (ElkFsRead(m_handle, buffer, size, count) != 0)
    return ReportError(kErrReadFile, "Unable to read %d bytes from %s", static_cast<int>(size), m_path.c_str());
  return kErrNone;
}

int CxFile::Write(const void* buffer, size_t size) {
  if (m_flags & CBF_READONLY) return kErrInvalidArgument;
  if (!m_handle || ElkFsWrite(m_handle, buffer, size) != 0)
    return ReportError(kErrWriteFile, "Unable to write %d bytes to %s", static_cast<int>(size), m_path.c_str());
  return kErrNone;
}

int CxFile::Seek(int64_t offset, int origin) {
  // Not reported: readers probe positions (a movie decoder asking past the
  // end) and act on the code themselves.
  if (!m_handle) return kErrSeekFile;
  return ElkFsSeek(m_handle, offset, origin);
}

int64_t CxFile::Tell() { return m_handle ? ElkFsTell(m_handle) : -1; }

int64_t CxFile::GetSize() { return m_handle ? ElkFsGetHandleSize(m_handle) : 0; }

int CxFile::Close() {
  if (!m_handle) return kErrNone;
  const int code = ElkFsClose(m_handle);
  m_handle = nullptr;
  // A fault already reported is not counted twice; 16 means the file system
  // went away first and already closed the file.
  if (code == 0 || m_error != 0 || code == kErrInvalidArgument) return code;
  if (code == kErrCrc) return ReportError(code, "CRC failure in %s", m_path.c_str());
  return ReportError(code, "Could not close %s", m_path.c_str());
}
