#pragma once
// Base of large objects whose data may be swapped to a temporary file when
// memory runs short, and read back on the next use.

#include <cstddef>
#include <cstdint>
#include <string>

class CxCachedObject {
public:
  CxCachedObject();
  virtual ~CxCachedObject();
  CxCachedObject(const CxCachedObject&) = delete;
  CxCachedObject& operator=(const CxCachedObject&) = delete;

  /// Replaces the data with size bytes (cleared); false when memory is short.
  bool AllocateCached(size_t size);
  void FreeCached();
  /// The data, read back from its swap file first when it was swapped out,
  /// and marked as just used; nullptr while memory is too short to bring it
  /// back. A swap file that has vanished (or was cut short) is reported once
  /// (9, or 5) and the data comes back cleared.
  void* UseCached();
  size_t GetCachedSize() const { return m_size; }
  bool IsResident() const { return m_data != nullptr || m_size == 0; }
  /// A locked object is never swapped out (its data is in use).
  void LockCached() { ++m_locks; }
  void UnlockCached() {
    if (m_locks > 0) --m_locks;
  }
  bool IsLocked() const { return m_locks > 0; }
  uint64_t GetStamp() const { return m_stamp; }
  /// Writes the data to a new swap file and frees it; false when locked, not
  /// resident or the file cannot be written (the data then stays).
  bool SwapOut();
  const std::string& GetSwapPath() const { return m_swapPath; }

  /// The allocator's request for room: swaps out the least recently used
  /// objects in rounds until size + 1024 bytes can be allocated. True when
  /// something was swapped out.
  static bool ReleaseMemory(size_t size);
  /// Folder of the swap files ("Engine"/"CacheDir"); empty: the TEMP, TMP or
  /// TMPDIR folder, else "./".
  static void SetCacheDir(const char* folder);
  static std::string CacheDir();
  static int LiveCount();

private:
  /// Brings the data back; false while memory is short. A lost swap file
  /// gives cleared data and its code (9 or 5) and path to report.
  bool SwapIn(int* lostCode, std::string* lostPath);

  uint8_t* m_data = nullptr;
  size_t m_size = 0;
  uint64_t m_stamp = 0;
  int m_locks = 0;
  std::string m_swapPath;
};
