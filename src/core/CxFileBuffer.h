#pragma once
// Blocks of memory that hold whole files: CxBuffer, the loader LoadFile, and
// shared file contents (a file loaded once and referenced by every
// CxFileBuffer opened with its name).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/CxError.h"
#include "core/CxObject.h"
#include "core/CxString.h"

class CxBuffer : public CxObject, public CxError {
public:
  /// Blocks are limited to 31 bits.
  static constexpr size_t kMaxSize = 0x7FFFFFFF;

  CxBuffer() = default;
  ~CxBuffer() override { Free(); }
  CxBuffer(const CxBuffer&) = delete;
  CxBuffer& operator=(const CxBuffer&) = delete;

  /// Nothing when the buffer already has an error or already has that size;
  /// otherwise frees the old block and allocates size bytes (not cleared).
  /// 1 "Could not allocate %ld bytes for a CxBuffer object".
  int Allocate(size_t size);
  /// Frees the block unless it is borrowed.
  void Free();
  /// Uses memory the buffer does not own (never freed by it).
  void Borrow(void* data, size_t size);
  /// Frees the block, forgets the name and the error.
  void Reset();

  uint8_t* Data() const { return m_data; }
  size_t Size() const { return m_size; }
  bool IsBorrowed() const { return m_borrowed; }
  const CxString& GetName() const { return m_name; }
  void SetName(const char* name) { m_name = name ? name : ""; }

  /// Stores code on the buffer without a report (the code was reported where it arose).
  void TakeError(int code) { SetErrorCode(code); }

private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
  bool m_borrowed = false;
  CxString m_name;
};

/// Empties buffer and fills it with the whole file; its name becomes path.
/// The buffer's error is the failure's code (2 open, 5 read, 14 damaged
/// archive entry, 1 memory), each reported once where it arose.
CxBuffer* LoadFile(const char* path, CxBuffer* buffer);
int LoadFileCode(const char* path, CxBuffer* buffer);

/// A loaded file with a reference count, shared by CxFileBuffer objects.
class CxPrivateFileBuffer : public CxBuffer {
public:
  int m_references = 0;
};

/// A view of a shared CxPrivateFileBuffer: same data, name and error.
class CxFileBuffer : public CxBuffer {
public:
  /// Shares the loaded copy of name when one is registered (names compared
  /// without regard to case), otherwise loads it (a failed load is shared
  /// too while referenced).
  static std::unique_ptr<CxFileBuffer> Open(const char* name);
  ~CxFileBuffer() override;

  const CxPrivateFileBuffer* GetShared() const { return m_shared; }

private:
  explicit CxFileBuffer(CxPrivateFileBuffer* shared);
  CxPrivateFileBuffer* m_shared;  // borrowed from the shared list, counted in its references
};

/// Number of registered shared copies (for tests and diagnostics).
int ElkSharedFileBufferCount();
