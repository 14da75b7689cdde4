#pragma once
// A recorded run of the game as plain data: what it takes to play the run
// again exactly (random seed, option overrides, frame limit, and for every
// main-loop iteration the tick it started at and the window message it
// polled) plus checkpoints the replay must meet (room, frame hash). Stored
// as versioned text, written by `heartline --record`, hand-written by tests:
//
//   heartline-replay 1
//   seed 1205750351
//   start 1048576 1205750351      tick and wall-clock seconds before iteration 1
//   frames 200                    optional: the run's frame limit
//   set Startup/SkipCredits=1     an option override (any number)
//   i 1048592                     one iteration: its start tick, no message
//   i 1048608 ActivateApp a=1     one iteration and the message it polled
//   i +16 LDown x=10 y=20         "+ms": that long after the iteration before
//   r 57 16                       57 iterations without messages, 16 ms apart
//   check 120 room=MainMenu frame=0123456789abcdef
//   end 240                       optional: the run ended by itself here
//
// "#" starts a comment line. Iterations count from 1; "check N" is the state
// after N iterations (0: after start-up). Message fields a, b, x, y and
// buttons default to 0; key codes may be written "key=NAME" with the names
// of the engine's key table; "file=" repeats for dropped files. Texts in
// tokens escape "%", blanks and control bytes as %XX.

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/CxWindowPort.h"

struct InputCheckpoint {
  long iteration = 0;
  bool checkRoom = false;
  std::string room;  // the current room's name; empty when there is none
  bool checkFrame = false;
  uint64_t frameHash = 0;
};

class InputRecording {
public:
  static constexpr int kVersion = 1;
  /// Refused beyond this many iterations (80 MB of ticks): a hostile "r"
  /// line must not take gigabytes. A session polling a few thousand times a
  /// second stays below it for more than an hour.
  static constexpr long kMaxIterations = 20000000;

  uint32_t seed = 0;
  uint32_t startTick = 0x00100000u;
  std::time_t startWall = 1205750351;  // 2008-03-17 10:39:11 UTC
  long frameLimit = 0;                 // 0: none
  std::vector<std::pair<std::string, std::string>> settings;  // ("Section/Key", "Value")
  std::vector<InputCheckpoint> checkpoints;
  long endIteration = -1;  // -1: not known (the replay then stops after the last iteration)

  long IterationCount() const { return static_cast<long>(m_ticks.size()); }
  /// Start tick of iteration (1-based, within the count).
  uint32_t TickAt(long iteration) const { return m_ticks[static_cast<size_t>(iteration - 1)]; }
  /// The message iteration polled, or nullptr.
  const CxMessage* MessageAt(long iteration) const;
  /// Appends the next iteration; message may be nullptr.
  void AddIteration(uint32_t tick, const CxMessage* message = nullptr);

  /// Reads the text form. On failure returns false with "line N: …" in error
  /// and leaves this recording empty.
  bool Parse(const std::string& text, std::string* error);
  /// The text form; iterations without messages at an even step collapse to "r" lines.
  std::string Format() const;

private:
  std::vector<uint32_t> m_ticks;
  std::vector<std::pair<long, CxMessage>> m_messages;  // ascending iterations, at most one each
};

/// A message as the words of a replay line: "LDown x=10 y=20 buttons=1".
std::string FormatInputMessage(const CxMessage& message);
/// Reads words[first…] as written by FormatInputMessage; false with a reason.
bool ParseInputMessage(const std::vector<std::string>& words, size_t first, CxMessage* message, std::string* error);
