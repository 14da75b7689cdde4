#pragma once
// Whole-file reads and atomic whole-file writes on real paths. The virtual
// file system builds on these; they report nothing themselves and return the
// engine's error codes so the caller can report with its own text.

#include <string>

/// 0, 9 (missing), 2 (cannot open) or 5 (read failed).
int ElkReadWholeFile(const char* path, std::string* out);

/// Writes data to a temporary file "<path>.tmp-XXXXXX" beside path, flushes
/// it to disk, renames it over path and flushes the folder, so a crash or a
/// power cut at any moment leaves either the old or the new copy. A failure
/// keeps the old file and removes the temporary. Each write first removes
/// the temporaries of path that a killed earlier write left.
/// 0, 4 (cannot create) or 6 (write failed).
int ElkWriteFileAtomic(const char* path, const void* data, size_t size);

/// Test seam: the rename that puts a written file in place, with the
/// contract of rename(); nullptr restores the system's.
using ElkRenameFunction = int (*)(const char* from, const char* to);
void ElkSetRenameFunction(ElkRenameFunction rename);

bool ElkFileExists(const char* path);
