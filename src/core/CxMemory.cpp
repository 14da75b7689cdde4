/*
 * Engine allocation goes through three replaceable function pointers. The built-in versions, when
 * an allocation fails, ask cached objects to release memory and then try once more. Releasing
 * takes the recursive ElkMem lock, and the same path backs the global new handler.
 */
#include "core/CxMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/CxCachedObject.h"

namespace {

void* BuiltinAlloc(size_t size, const char*, int, bool clear) {
  // malloc(0) may return nullptr, which the loop would take as a failure, so zero becomes one
  // byte.
  if (size == 0) size = 1;
  // Two attempts at most: the second runs only when the release freed something after the first
  // failed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    void* block = clear ? std::calloc(1, size) : std::malloc(size);
    if (block) return block;
    if (!ElkReleaseCachedMemory(size)) break;
  }
  return nullptr;
}

void* BuiltinRealloc(void* block, size_t size, const char*, int) {
  if (size == 0) size = 1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    void* grown = std::realloc(block, size);
    if (grown) return grown;
    if (!ElkReleaseCachedMemory(size)) break;
  }
  return nullptr;
}

void BuiltinFree(void* block, const char*, int) { std::free(block); }

CxAllocFunction g_alloc = &BuiltinAlloc;
CxReallocFunction g_realloc = &BuiltinRealloc;
CxFreeFunction g_free = &BuiltinFree;

void NewHandler() {
  // Without knowing the size asked for, free the oldest cached data; when
  // nothing is left to free, new must fail.
  if (!ElkReleaseCachedMemory(0)) throw std::bad_alloc();
}

}  // namespace

void* ElkAlloc(size_t size, const char* file, int line, bool clear) { return g_alloc(size, file, line, clear); }

void* ElkRealloc(void* block, size_t size, const char* file, int line) {
  // A null block is served by the allocator, so realloc functions never receive nullptr.
  if (!block) return g_alloc(size, file, line, false);
  return g_realloc(block, size, file, line);
}

void ElkFree(void* block, const char* file, int line) {
  if (block) g_free(block, file, line);
}

void ElkSetMemoryFunctions(CxAllocFunction alloc, CxReallocFunction realloc, CxFreeFunction free) {
  // Replacement is all or nothing: one missing function restores all three built-ins, so alloc and
  // free always come from the same set.
  const bool all = alloc && realloc && free;
  g_alloc = all ? alloc : &BuiltinAlloc;
  g_realloc = all ? realloc : &BuiltinRealloc;
  g_free = all ? free : &BuiltinFree;
}

std::recursive_mutex& ElkMemMutex() {
  // The mutex is never destroyed, so it stays valid while static objects are torn down.
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

bool ElkReleaseCachedMemory(size_t size) {
  std::lock_guard<std::recursive_mutex> lock(ElkMemMutex());
  return CxCachedObject::ReleaseMemory(size);
}

void ElkInstallNewHandler() { std::set_new_handler(&NewHandler); }
