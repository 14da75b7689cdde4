#pragma once
// The game's own log, "<default>dating.log": each line is appended as a
// newline followed by the text, the file opened and closed for every line so
// that a crash loses nothing already logged. It is a diagnostic only: a log
// that cannot be written is never an engine error (under the game's error
// hook an error would end the run); it costs one warning on standard error.

/// The log's engine path.
constexpr const char* kHeartlineLogPath = "<default>dating.log";

/// Formats at most 1023 characters and appends them as one line.
void HeartlineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Deletes the log (a fresh one each session); a missing log is no fault.
void HeartlineLogReset();
/// Whether the warning about an unwritable log was given (tests).
bool HeartlineLogWarned();
