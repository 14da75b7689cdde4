#pragma once
// The engine's memory entry points: allocation that frees cached objects
// (swap files) and tries again before failing, replaceable functions, and
// the "ElkMem" lock that serialises the freeing of cached memory.

#include <cstddef>
#include <mutex>

using CxAllocFunction = void* (*)(size_t size, const char* file, int line, bool clear);
using CxReallocFunction = void* (*)(void* block, size_t size, const char* file, int line);
using CxFreeFunction = void (*)(void* block, const char* file, int line);

/// A request for 0 bytes is served as 1 byte. nullptr when memory stays short
/// after cached objects were swapped out.
void* ElkAlloc(size_t size, const char* file = nullptr, int line = 0, bool clear = false);
void* ElkRealloc(void* block, size_t size, const char* file = nullptr, int line = 0);
void ElkFree(void* block, const char* file = nullptr, int line = 0);

/// Replaces the three functions; nullptr for any restores the built-in ones.
void ElkSetMemoryFunctions(CxAllocFunction alloc, CxReallocFunction realloc, CxFreeFunction free);

/// The "ElkMem" lock: a process-local mutex (the allocator may be entered
/// from the cursor and sound threads).
std::recursive_mutex& ElkMemMutex();

/// Frees memory held by cached objects until size + 1024 bytes can be
/// allocated; false when nothing more can be freed. Used by the allocator.
bool ElkReleaseCachedMemory(size_t size);

/// Makes failed `new` expressions free cached memory before giving up (with
/// std::bad_alloc), as the engine's own allocations do.
void ElkInstallNewHandler();
