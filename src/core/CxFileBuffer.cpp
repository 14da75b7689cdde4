#include "core/CxFileBuffer.h"

#include <algorithm>
#include <vector>

#include "core/CxFile.h"
#include "core/CxLog.h"
#include "core/CxMemory.h"

namespace {

// The shared copies, each kept while a CxFileBuffer refers to it. Never
// destroyed: buffers of static objects may go after other statics.
std::vector<std::unique_ptr<CxPrivateFileBuffer>>& Shared() {
  static auto* shared = new std::vector<std::unique_ptr<CxPrivateFileBuffer>>;
  return *shared;
}

}  // namespace

// ---------------------------------------------------------------------------
// CxBuffer

int CxBuffer::Allocate(size_t size) {
  if (m_error != 0 || (m_data && size == m_size)) return m_error;
  Free();
  if (size > kMaxSize) return ReportError(kErrOutOfMemory, "Could not allocate %ld bytes for a CxBuffer object", static_cast<long>(size));
  void* block = ElkAlloc(size ? size : 1, __FILE__, __LINE__, false);
  if (!block) return ReportError(kErrOutOfMemory, "Could not allocate %ld bytes for a CxBuffer object", static_cast<long>(size));
  m_data = static_cast<uint8_t*>(block);
  m_size = size;
  return kErrNone;
}

void CxBuffer::Free() {
  if (m_data && !m_borrowed) ElkFree(m_data, __FILE__, __LINE__);
  m_data = nullptr;
  m_size = 0;
  m_borrowed = false;
}

void CxBuffer::Borrow(void* data, size_t size) {
  Free();
  m_data = static_cast<uint8_t*>(data);
  m_size = data ? size : 0;
  m_borrowed = true;
}

void CxBuffer::Reset() {
  Free();
  ClearError();
  m_name.Clear();
}

// ---------------------------------------------------------------------------
// LoadFile

int LoadFileCode(const char* path, CxBuffer* buffer) {
  if (!buffer) return kErrInvalidArgument;
  buffer->Reset();
  CxFile file(path, CBF_BINARY | CBF_READONLY);
  if (file.GetError() != 0) {
    // The file already reported "Could not open"; a second report of the
    // same fault would count it twice towards the error limit.
    ElkLog("LoadFile() failed: %s", path ? path : "");
    buffer->TakeError(file.GetError());
    return buffer->GetError();
  }
  buffer->SetName(path);
  const int64_t size = file.GetSize();
  if (size <= 0) return file.Close();
  if (buffer->Allocate(static_cast<size_t>(size)) != 0) return buffer->GetError();
  size_t count = 0;
  if (file.Read(buffer->Data(), buffer->Size(), &count) != 0) {
    buffer->TakeError(file.GetError());
    return buffer->GetError();
  }
  if (count < buffer->Size()) {
    // The file shrank while it was read: keep what is there.
    std::vector<uint8_t> copy(buffer->Data(), buffer->Data() + count);
    buffer->Free();
    if (buffer->Allocate(count) == 0 && count) std::copy(copy.begin(), copy.end(), buffer->Data());
  }
  const int closed = file.Close();
  if (closed != 0) buffer->TakeError(closed);
  return buffer->GetError();
}

CxBuffer* LoadFile(const char* path, CxBuffer* buffer) {
  LoadFileCode(path, buffer);
  return buffer;
}

// ---------------------------------------------------------------------------
// Shared file contents

std::unique_ptr<CxFileBuffer> CxFileBuffer::Open(const char* name) {
  const char* key = name ? name : "";
  CxPrivateFileBuffer* shared = nullptr;
  for (const std::unique_ptr<CxPrivateFileBuffer>& candidate : Shared())
    if (candidate->GetName().EqualsNoCase(key)) {
      shared = candidate.get();
      break;
    }
  if (!shared) {
    auto loaded = std::make_unique<CxPrivateFileBuffer>();
    LoadFileCode(key, loaded.get());
    loaded->SetName(key);  // registered under its name even when the load failed
    shared = loaded.get();
    Shared().push_back(std::move(loaded));
  }
  return std::unique_ptr<CxFileBuffer>(new CxFileBuffer(shared));
}

CxFileBuffer::CxFileBuffer(CxPrivateFileBuffer* shared) : m_shared(shared) {
  ++shared->m_references;
  Borrow(shared->Data(), shared->Size());
  SetName(shared->GetName());
  TakeError(shared->GetError());
}

CxFileBuffer::~CxFileBuffer() {
  Free();  // borrowed: only forgets the pointer
  if (--m_shared->m_references > 0) return;
  // The last reference gone, the shared copy goes too.
  std::vector<std::unique_ptr<CxPrivateFileBuffer>>& shared = Shared();
  for (auto it = shared.begin(); it != shared.end(); ++it) {
    if (it->get() == m_shared) {
      shared.erase(it);
      break;
    }
  }
}

int ElkSharedFileBufferCount() { return static_cast<int>(Shared().size()); }
