#pragma once
// Whole-file reads and atomic whole-file writes on real paths. The virtual
// file system builds on these; they report nothing themselves and return the
// engine's error codes so the caller can report with its own text.

#include <string>

/// 0, 9 (missing), 2 (cannot open) or 5 (read failed).
int ElkReadWholeFile(const char* path, std::string* out);

/// Writes data to a temporary file beside path, flushes it to disk and
/// renames it over path, so a crash mid-write keeps the old copy.
/// 0, 4 (cannot create) or 6 (write failed).
int ElkWriteFileAtomic(const char* path, const void* data, size_t size);

bool ElkFileExists(const char* path);
