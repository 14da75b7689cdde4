#pragma once
// Start-up of one run of the game, the same for a player's run, headless
// runs, recordings, replays and tests: the caller picks the backends, and
// StartHeartline installs them as the engine's ports (behind the input
// session when it records or replays), makes the application with its
// options file and the command line already applied, and hands back the run
// ready to go. Ending the run takes the ports out again.
//
//   HeartlineBackends backends;       // chosen by main() or a test
//   auto run = StartHeartline(commandLine, backends, &error);
//   int code = run ? run->Run(words) : 2;

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/CommandLine.h"

class CHeartlineApp;
class CxAudioDevice;
class CxClipboard;
class CxClock;
class CxKeyState;
class CxPrinterPort;
class CxScreenPort;
class CxSystemPort;
class CxWindowPort;
class InputSession;

/// The ports a run uses, all borrowed for the run's life. Those left null
/// keep the engine's built-in port (printer, clipboard, key state) or none.
struct HeartlineBackends {
  CxSystemPort* system = nullptr;
  CxClock* clock = nullptr;
  CxWindowPort* window = nullptr;
  CxScreenPort* screen = nullptr;
  CxPrinterPort* printer = nullptr;
  CxClipboard* clipboard = nullptr;
  CxKeyState* keyState = nullptr;
  CxAudioDevice* audio = nullptr;
  /// Registers the movie drivers at every start-up of the application.
  void (*installMovieDrivers)() = nullptr;
  /// A session set up by the caller (a replay held in memory); nullptr: the
  /// run makes its own from the command line's --record, --replay and --screenshot.
  InputSession* session = nullptr;
};

class HeartlineRun {
public:
  ~HeartlineRun();
  HeartlineRun(const HeartlineRun&) = delete;
  HeartlineRun& operator=(const HeartlineRun&) = delete;

  CHeartlineApp& App() { return *m_app; }
  InputSession& Session() { return *m_session; }

  /// Runs the application with the program's words and finishes the
  /// session; the exit code.
  int Run(const std::vector<std::string>& words);

private:
  friend std::unique_ptr<HeartlineRun> StartHeartline(const CommandLine&, const HeartlineBackends&, std::string*);
  HeartlineRun() = default;

  std::unique_ptr<InputSession> m_ownSession;
  InputSession* m_session = nullptr;
  std::unique_ptr<CHeartlineApp> m_app;
  bool m_portsInstalled = false;
  bool m_responderInstalled = false;
  std::function<int(const char*, const char*, const std::vector<std::string>&)> m_previousResponder;
};

/// Installs the backends and makes the application: the options file is
/// loaded, then (for a replay) the recorded options replace it, then every
/// --set and --data apply, all before the application reads any option, so
/// the random seed given with --set holds. Runs without a player (--headless,
/// --replay) answer message boxes themselves: each is logged and answered
/// with its first button. nullptr with a message when the command line's
/// files cannot be used.
std::unique_ptr<HeartlineRun> StartHeartline(const CommandLine& options, const HeartlineBackends& backends,
                                             std::string* error);

/// The absolute, normalised form of a path given on the command line.
std::string ElkAbsoluteCommandLinePath(const std::string& path);
