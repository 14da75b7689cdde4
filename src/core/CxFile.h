#pragma once
// An open file of the virtual file system, reporting its failures with the
// path it was opened with.

#include <cstddef>
#include <cstdint>

#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "core/CxObject.h"
#include "core/CxString.h"

class CxFile : public CxObject, public CxError {
public:
  CxFile() = default;
  /// Opens at once; see GetError.
  explicit CxFile(const char* path, int flags = CBF_BINARY | CBF_READONLY);
  /// Closes the file.
  ~CxFile() override;
  CxFile(const CxFile&) = delete;
  CxFile& operator=(const CxFile&) = delete;

  /// With CBF_CREATE a missing file is created (2 "Unable to create %s"),
  /// an existing one opened without being emptied; otherwise 2 "Could not
  /// open %s". Names that would leave their mount are refused the same way.
  int Open(const char* path, int flags = CBF_BINARY | CBF_READONLY);
  /// Opens with CBF_CREATE added: created or emptied. 2 "Unable to create %s".
  int Create(const char* path, int flags = CBF_BINARY);
  /// Nothing after an earlier error. 5 "Unable to read %d bytes from %s".
  /// A short count at the end of the file is not an error.
  int Read(void* buffer, size_t size, size_t* count = nullptr);
  /// 6 "Unable to write %d bytes to %s"; refused (16, not reported) when
  /// the file was opened CBF_READONLY.
  int Write(const void* buffer, size_t size);
  /// origin 0 start, 1 current, 2 end; 7 or 16, returned without a report.
  int Seek(int64_t offset, int origin);
  int64_t Tell();
  int64_t GetSize();
  /// 0, or the file system's code when closing revealed a fault (14 "CRC
  /// failure in %s" for a damaged archive entry read to its end).
  int Close();

  bool IsOpen() const { return m_handle != nullptr; }
  const CxString& GetPath() const { return m_path; }
  int GetFlags() const { return m_flags; }
  CxFileHandle* GetHandle() const { return m_handle; }

private:
  CxString m_path;
  int m_flags = 0;
  CxFileHandle* m_handle = nullptr;  // closed through the virtual file system
};
