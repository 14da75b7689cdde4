#pragma once
// Records a run of the game, or plays a recorded one back, without the
// application knowing: the session stands in front of the clock, the window
// and the screen. The clock marks each main-loop iteration (the loop calls
// its OnFrame once per iteration, before it polls the window) and holds the
// tick still within the iteration except for sleeps, so a recorded run and
// its replay read the same ticks; the window records or feeds the message
// each iteration polls; the screen keeps the presented picture for frame
// hashes and screenshots. The order of use, in main() and in tests:
//
//   InputSession session;                  // then Open, or StartRecording / StartReplay
//   ElkSetClock(session.WrapClock(&clock)); ... WrapWindow, WrapScreen
//   CHeartlineApp app(...);                // ReplaceOptions, then --set, while it is made
//   session.Prepare(app, commandLine);
//   code = session.Finish(app.Main(words));
//
// StartHeartline (game/HeartlineStartup.h) does all of this.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/CommandLine.h"
#include "game/InputRecording.h"

class CHeartlineApp;
class CxClock;
class CxOptions;
class CxScreenPort;
class CxWindowPort;
class FrameCapture;

class InputSession {
public:
  /// Exit code of a replay that did not meet its recording.
  static constexpr int kDivergedExitCode = 3;
  /// A recording notes the room and frame at least this often (iterations),
  /// so a divergence is found near where it starts.
  static constexpr long kCheckpointInterval = 600;

  InputSession();
  ~InputSession();
  InputSession(const InputSession&) = delete;
  InputSession& operator=(const InputSession&) = delete;

  /// Takes --record, --replay (the file is read now) and --screenshot from
  /// the command line. False with a message when the replay file cannot be read.
  bool Open(const CommandLine& options, std::string* error);
  /// Records into memory; Finish writes the file when a path is given.
  void StartRecording(const std::string& path = std::string());
  void StartReplay(InputRecording recording);
  /// Keeps the presented picture (for SavePng / --screenshot) even without recording.
  void KeepFrames() { m_keepFrames = true; }

  bool IsRecording() const { return m_mode == kRecord; }
  bool IsReplaying() const { return m_mode == kReplay; }

  // The ports to install. Each wraps backend when the session needs it and
  // otherwise returns backend itself. The session owns the wrappers and
  // must outlive the run; backends are borrowed.
  CxClock* WrapClock(CxClock* backend);
  CxWindowPort* WrapWindow(CxWindowPort* backend);
  CxScreenPort* WrapScreen(CxScreenPort* backend);

  /// Replay only, while the application is made (after its options file is
  /// loaded, before the command line's --set): replaces the options by the
  /// recorded ones, the data folders kept, with the recorded random seed.
  void ReplaceOptions(CxOptions& options) const;
  /// Call after the application is made, before Main. Recording: notes every
  /// option (but the data folders), the seed and the frame limit. Replay:
  /// sets the recorded frame limit.
  void Prepare(CHeartlineApp& app, const CommandLine& options);
  /// Call with Main's result. Checks the last checkpoints, writes the
  /// recording and the screenshot, and prints divergences to standard error.
  /// Returns appCode when it is not 0, else kDivergedExitCode for a replay
  /// that diverged, 1 when a file could not be written, else 0.
  int Finish(int appCode);

  /// What a replay found wrong, one line each ("iteration 12: room is …").
  const std::vector<std::string>& Divergences() const { return m_divergences; }
  /// The state a replay met at each of its checkpoints, in order, with the
  /// recording's own questions (a test prints these when they differ).
  const std::vector<InputCheckpoint>& Observed() const { return m_observed; }
  /// The recording made (complete after Finish).
  const InputRecording& Recording() const { return m_recording; }
  /// Iterations run so far.
  long Iteration() const { return m_iteration; }
  /// Hash of the last presented frame (0 without a frame keeper).
  uint64_t FrameHash() const;
  bool SavePng(const std::string& path, std::string* error) const;

private:
  class IterationClock;
  class RecordingWindow;
  class ReplayWindow;
  enum Mode { kOff, kRecord, kReplay };

  void OnIterationStart();
  void OnPolled(const CxMessage& message);
  bool TakeReplayMessage(CxMessage* message);
  void NoteRoom();
  std::string CurrentRoom() const;
  void CheckAt(long iteration, const std::string& room);
  void AddRecordedCheckpoint(long iteration, const std::string& room);

  Mode m_mode = kOff;
  bool m_keepFrames = false;
  std::string m_recordPath;
  std::string m_screenshotPath;
  InputRecording m_recording;
  CHeartlineApp* m_app = nullptr;  // borrowed between Prepare and Finish

  std::unique_ptr<IterationClock> m_clock;
  std::unique_ptr<CxWindowPort> m_window;
  std::unique_ptr<FrameCapture> m_screen;

  long m_iteration = 0;         // the current iteration (0 before the first)
  bool m_hasPolled = false;     // recording: the message polled this iteration
  CxMessage m_polled;
  bool m_messageTaken = false;  // replay: this iteration's message was polled
  bool m_quitSent = false;
  std::string m_lastRoom;       // seen at the last iteration start or present
  std::string m_lastCheckedRoom;
  size_t m_nextCheck = 0;
  std::vector<std::string> m_divergences;
  std::vector<InputCheckpoint> m_observed;
};
