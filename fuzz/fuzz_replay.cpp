// Replay files: any bytes must parse or be refused without crashing, and a
// file that parses must write a text that reads back to the same text.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputRecording recording;
  std::string error;
  if (!recording.Parse(std::string(reinterpret_cast<const char*>(data), size), &error)) {
    if (error.empty() || recording.IterationCount() != 0) std::abort();
    return 0;
  }
  const std::string written = recording.Format();
  InputRecording again;
  if (!again.Parse(written, &error) || again.Format() != written) std::abort();
  return 0;
}
