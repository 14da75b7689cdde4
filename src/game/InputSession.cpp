#include "game/InputSession.h"

#include <cinttypes>
#include <cstdio>
#include <set>
#include <utility>

#include "app/CxGameWindow.h"
#include "base/CxClock.h"
#include "base/CxWindowPort.h"
#include "core/CxPlainFile.h"
#include "core/CxOptions.h"
#include "core/CxString.h"
#include "game/CHeartlineApp.h"
#include "game/FrameCapture.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxScreenPort.h"

namespace {

// Within one iteration the clock stands still except for sleeps. Code that
// waits for time by reading the clock without sleeping would then wait
// forever, so past this many reads in one iteration every read moves the
// clock on by 1 ms. Recording and replay count alike, so both still read
// the same ticks.
constexpr uint32_t kFreeReadsPerIteration = 1024;

std::string HashText(uint64_t hash) {
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

bool IsMouseKind(CxMessage::Kind kind) { return kind >= CxMessage::MouseMove && kind <= CxMessage::Wheel; }

std::string Lower(const char* text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The data folders belong to the machine the run happens on, not to the run.
bool IsDataFolderSetting(const std::string& section, const std::string& key) {
  return Lower(section.c_str()) == "startup" && (Lower(key.c_str()) == "installpath" || Lower(key.c_str()) == "cdpath");
}

}  // namespace

// ---------------------------------------------------------------------------
// The ports

class InputSession::IterationClock final : public CxClock {
public:
  IterationClock(InputSession* session, CxClock* backend, uint32_t startTick, std::time_t startWall)
      : m_session(session), m_backend(backend), m_startTick(startTick), m_startWall(startWall), m_base(startTick) {}

  uint32_t Ticks() override {
    // Inside a measurement every read costs 1 ms, however many came before
    // it in the iteration, so recording and replay measure alike.
    if (m_measuring > 0) return m_base + m_slept + m_busy++;
    if (++m_reads > kFreeReadsPerIteration) ++m_busy;
    return m_base + m_slept + m_busy;
  }
  void Sleep(uint32_t ms) override {
    if (m_backend) m_backend->Sleep(ms);
    m_slept += ms;
  }
  // Follows the ticks, so a replay reads the same dates as its recording.
  std::time_t WallTime() override {
    return m_startWall + static_cast<std::time_t>(static_cast<uint32_t>(m_base - m_startTick) / 1000u);
  }
  void OnFrame() override { m_session->OnIterationStart(); }
  void BeginMeasurement() override { ++m_measuring; }
  void EndMeasurement() override {
    if (m_measuring > 0) --m_measuring;
  }

  CxClock* Backend() const { return m_backend; }
  uint32_t Base() const { return m_base; }
  void BeginIteration(uint32_t tick) {
    m_base = tick;
    m_slept = 0;
    m_busy = 0;
    m_reads = 0;
  }

private:
  InputSession* m_session;
  CxClock* m_backend;  // recording: the real clock, borrowed; replay: none
  uint32_t m_startTick;
  std::time_t m_startWall;
  uint32_t m_base;
  uint32_t m_slept = 0;
  uint32_t m_busy = 0;
  uint32_t m_reads = 0;
  int m_measuring = 0;
};

namespace {

// Forwards everything but polling to the backend window.
class ForwardingWindow : public CxWindowPort {
public:
  explicit ForwardingWindow(CxWindowPort* backend) : m_backend(backend) {}
  bool ReadDesktopMetrics(int* width, int* height, int* bitsPerPixel) override {
    return m_backend->ReadDesktopMetrics(width, height, bitsPerPixel);
  }
  bool Create(const CxWindowDesc& desc) override { return m_backend->Create(desc); }
  void Destroy() override { m_backend->Destroy(); }
  void FlushMessages() override { m_backend->FlushMessages(); }
  void Show(ShowCommand command) override { m_backend->Show(command); }
  void SetClientRect(const CxRect& rect) override { m_backend->SetClientRect(rect); }
  CxRect GetClientRect() override { return m_backend->GetClientRect(); }
  CxRect GetWindowRect() override { return m_backend->GetWindowRect(); }
  void SetCapture(bool captured) override { m_backend->SetCapture(captured); }
  void PostQuit() override { m_backend->PostQuit(); }
  bool ShowSystemErrorBox(const char* caption, const char* text) override {
    return m_backend->ShowSystemErrorBox(caption, text);
  }
  void InstallKeyboardHook() override { m_backend->InstallKeyboardHook(); }
  void RemoveKeyboardHook() override { m_backend->RemoveKeyboardHook(); }
  void WarpMouse(int x, int y) override { m_backend->WarpMouse(x, y); }

protected:
  CxWindowPort* m_backend;  // borrowed
};

}  // namespace

class InputSession::RecordingWindow final : public ForwardingWindow {
public:
  RecordingWindow(CxWindowPort* backend, InputSession* session) : ForwardingWindow(backend), m_session(session) {}
  bool PollOne(CxMessage* message) override {
    if (!m_backend->PollOne(message)) return false;
    m_session->OnPolled(*message);
    return true;
  }

private:
  InputSession* m_session;
};

// Gives each iteration exactly the message its recording polled. The
// backend's own queue (the activation a new window queues) is never read:
// those messages are in the recording already.
class InputSession::ReplayWindow final : public ForwardingWindow {
public:
  ReplayWindow(CxWindowPort* backend, InputSession* session) : ForwardingWindow(backend), m_session(session) {}
  bool PollOne(CxMessage* message) override { return m_session->TakeReplayMessage(message); }
  // Only messages the recorded run took are in the recording: none to drop.
  void FlushMessages() override {}
  void PostQuit() override {}
  // The move it causes is in the recording already.
  void WarpMouse(int, int) override {}

private:
  InputSession* m_session;
};

// ---------------------------------------------------------------------------

InputSession::InputSession() = default;
InputSession::~InputSession() = default;

bool InputSession::Open(const CommandLine& options, std::string* error) {
  if (!options.replayFile.empty()) {
    std::string text;
    if (ElkReadWholeFile(options.replayFile.c_str(), &text) != 0) {
      *error = "cannot read the replay file " + options.replayFile;
      return false;
    }
    InputRecording recording;
    std::string reason;
    if (!recording.Parse(text, &reason)) {
      *error = options.replayFile + ": " + reason;
      return false;
    }
    StartReplay(std::move(recording));
  } else if (!options.recordFile.empty()) {
    StartRecording(options.recordFile);
  }
  if (!options.screenshotFile.empty()) {
    m_screenshotPath = options.screenshotFile;
    KeepFrames();
  }
  return true;
}

void InputSession::StartRecording(const std::string& path) {
  m_mode = kRecord;
  m_recordPath = path;
  m_recording = InputRecording();
}

void InputSession::StartReplay(InputRecording recording) {
  m_mode = kReplay;
  m_recording = std::move(recording);
}

CxClock* InputSession::WrapClock(CxClock* backend) {
  if (m_mode == kRecord) {
    m_recording.startTick = backend->Ticks();
    m_recording.startWall = backend->WallTime();
    m_clock = std::make_unique<IterationClock>(this, backend, m_recording.startTick, m_recording.startWall);
  } else if (m_mode == kReplay) {
    m_clock = std::make_unique<IterationClock>(this, nullptr, m_recording.startTick, m_recording.startWall);
  } else {
    return backend;
  }
  return m_clock.get();
}

CxWindowPort* InputSession::WrapWindow(CxWindowPort* backend) {
  if (m_mode == kRecord) m_window = std::make_unique<RecordingWindow>(backend, this);
  else if (m_mode == kReplay) m_window = std::make_unique<ReplayWindow>(backend, this);
  else return backend;
  return m_window.get();
}

CxScreenPort* InputSession::WrapScreen(CxScreenPort* backend) {
  if (m_mode == kOff && !m_keepFrames) return backend;
  m_screen = std::make_unique<FrameCapture>(backend);
  m_screen->SetPresentListener([this] { NoteRoom(); });
  return m_screen.get();
}

void InputSession::ReplaceOptions(CxOptions& options) const {
  if (m_mode != kReplay) return;
  const CxString install = options.GetString("Startup", "InstallPath", "");
  const CxString cd = options.GetString("Startup", "CDPath", "");
  options.Clear();
  for (const auto& [name, value] : m_recording.settings) {
    std::string section, key;
    if (SplitSettingName(name, &section, &key)) options.SetString(section.c_str(), key.c_str(), value.c_str());
  }
  if (!install.IsEmpty()) options.SetString("Startup", "InstallPath", install);
  if (!cd.IsEmpty()) options.SetString("Startup", "CDPath", cd);
  // The seed the recorded run used, whether its options named one or it
  // came from the clock.
  options.SetString("Engine", "RandomNumberSeed", std::to_string(static_cast<int>(m_recording.seed)).c_str());
}

void InputSession::Prepare(CHeartlineApp& app, const CommandLine& options) {
  m_app = &app;
  // A run starts with the mouse where a new process has it. Only runs that
  // share a process (tests) see a position left from the run before.
  if (m_mode != kOff) CxCursorManager::SetMousePosition(CxPoint{0, 0});
  if (m_mode == kRecord) {
    m_recording.frameLimit = options.frames;
    m_recording.settings.clear();
    // Every option the run sees, first match only (what lookups return), so
    // the replay does not depend on the options file of the machine it runs on.
    // Section names come bracketed ("[Engine]"); one without its closing
    // bracket cannot be named in a setting and is left out.
    std::vector<std::string> names;
    std::set<std::string> seen;
    CxString bracketed;
    for (bool more = app.FirstSectionName(&bracketed); more; more = app.NextSectionName(&bracketed)) {
      const std::string text = bracketed.c_str();
      if (text.size() < 2 || text.front() != '[' || text.back() != ']') continue;
      const std::string name = text.substr(1, text.size() - 2);
      if (!name.empty() && seen.insert(Lower(name.c_str())).second) names.push_back(name);
    }
    for (const std::string& section : names) {
      std::set<std::string> keys;
      for (CxOptionVariable* v = app.FirstVariable(section.c_str()); v; v = app.NextVariable(section.c_str())) {
        const std::string key = v->m_name.c_str();
        if (key.find('/') != std::string::npos || !keys.insert(Lower(key.c_str())).second ||
            IsDataFolderSetting(section, key))
          continue;
        m_recording.settings.emplace_back(section + "/" + key, v->m_value.c_str());
      }
    }
    // The application seeded the generator with this when it was made.
    const int seed = app.GetInt("Engine", "RandomNumberSeed", static_cast<int>(m_recording.startWall));
    m_recording.seed = static_cast<uint32_t>(seed);
  } else if (m_mode == kReplay) {
    app.SetFrameLimit(m_recording.frameLimit > 0 ? m_recording.frameLimit : options.frames);
  }
}

std::string InputSession::CurrentRoom() const {
  const CxGameWindow* room = m_app ? m_app->GetCurrentRoom() : nullptr;
  return room ? std::string(room->GetName().c_str()) : std::string();
}

void InputSession::NoteRoom() {
  if (m_app) m_lastRoom = CurrentRoom();
}

uint64_t InputSession::FrameHash() const { return m_screen ? m_screen->FrameHash() : 0; }

bool InputSession::SavePng(const std::string& path, std::string* error) const {
  if (!m_screen) {
    *error = "no frames were kept";
    return false;
  }
  return m_screen->SavePng(path, error);
}

void InputSession::AddRecordedCheckpoint(long iteration, const std::string& room) {
  InputCheckpoint check;
  check.iteration = iteration;
  check.checkRoom = true;
  check.room = room;
  check.checkFrame = m_screen != nullptr;
  check.frameHash = FrameHash();
  m_recording.checkpoints.push_back(check);
  m_lastCheckedRoom = room;
}

void InputSession::OnPolled(const CxMessage& message) {
  m_hasPolled = true;
  m_polled = message;
  // Mouse positions are kept in picture coordinates, so a replay without a
  // window (or in a window of another size) meets the same points.
  if (IsMouseKind(message.kind)) {
    const CxPoint point = ElkScreenPort()->WindowToBuffer(CxPoint{message.x, message.y});
    m_polled.x = point.x;
    m_polled.y = point.y;
  }
}

bool InputSession::TakeReplayMessage(CxMessage* message) {
  if (m_iteration > m_recording.IterationCount()) {
    // Past the recording's end: the run is asked to stop.
    *message = CxMessage();
    message->kind = CxMessage::Quit;
    return true;
  }
  if (m_messageTaken || m_iteration < 1) return false;
  const CxMessage* recorded = m_recording.MessageAt(m_iteration);
  if (!recorded) return false;
  *message = *recorded;
  m_messageTaken = true;
  return true;
}

void InputSession::CheckAt(long iteration, const std::string& room) {
  const std::vector<InputCheckpoint>& checks = m_recording.checkpoints;
  for (; m_nextCheck < checks.size() && checks[m_nextCheck].iteration <= iteration; ++m_nextCheck) {
    const InputCheckpoint& expected = checks[m_nextCheck];
    InputCheckpoint seen = expected;
    seen.room = room;
    seen.frameHash = FrameHash();
    m_observed.push_back(seen);
    const std::string where = "iteration " + std::to_string(expected.iteration) + ": ";
    if (expected.checkRoom && seen.room != expected.room)
      m_divergences.push_back(where + "room is \"" + seen.room + "\", expected \"" + expected.room + "\"");
    if (expected.checkFrame && !m_screen)
      m_divergences.push_back(where + "no frames are kept to compare");
    else if (expected.checkFrame && seen.frameHash != expected.frameHash)
      m_divergences.push_back(where + "frame hash " + HashText(seen.frameHash) + ", expected " +
                              HashText(expected.frameHash));
  }
}

void InputSession::OnIterationStart() {
  const long finished = m_iteration;
  if (m_mode == kRecord) {
    if (finished >= 1) m_recording.AddIteration(m_clock->Base(), m_hasPolled ? &m_polled : nullptr);
    const std::string room = CurrentRoom();
    if (finished == 0 || room != m_lastCheckedRoom || finished % kCheckpointInterval == 0)
      AddRecordedCheckpoint(finished, room);
    m_lastRoom = room;
    m_hasPolled = false;
    m_iteration = finished + 1;
    CxClock* backend = m_clock->Backend();
    backend->OnFrame();
    m_clock->BeginIteration(backend->Ticks());
    return;
  }

  // Replay.
  const long count = m_recording.IterationCount();
  if (finished >= 1 && finished <= count && !m_messageTaken && m_recording.MessageAt(finished))
    m_divergences.push_back("iteration " + std::to_string(finished) + ": the recorded message (" +
                            FormatInputMessage(*m_recording.MessageAt(finished)) + ") was not taken");
  m_lastRoom = CurrentRoom();
  CheckAt(finished, m_lastRoom);
  m_iteration = finished + 1;
  m_messageTaken = false;
  if (m_iteration <= count) {
    m_clock->BeginIteration(m_recording.TickAt(m_iteration));
    return;
  }
  // The recording is used up: the window answers Quit from now on; a run
  // that polls no messages is told to quit directly.
  if (!m_quitSent) {
    m_quitSent = true;
    if (m_recording.endIteration >= 0)
      m_divergences.push_back("the run went on after iteration " + std::to_string(count) +
                              ", where the recording ended");
  } else if (m_app) {
    m_app->SetQuitting(true);
  }
  m_clock->BeginIteration(m_clock->Base());
}

int InputSession::Finish(int appCode) {
  bool failed = false;
  if (m_mode == kRecord) {
    const long last = m_iteration;
    if (last >= 1) m_recording.AddIteration(m_clock->Base(), m_hasPolled ? &m_polled : nullptr);
    if (m_recording.checkpoints.empty() || m_recording.checkpoints.back().iteration != last)
      AddRecordedCheckpoint(last, m_lastRoom);
    m_recording.endIteration = m_recording.IterationCount();
    if (!m_recordPath.empty()) {
      const std::string text = m_recording.Format();
      if (ElkWriteFileAtomic(m_recordPath.c_str(), text.data(), text.size()) != 0) {
        std::fprintf(stderr, "heartline: cannot write the recording %s\n", m_recordPath.c_str());
        failed = true;
      }
    }
  } else if (m_mode == kReplay) {
    const long count = m_recording.IterationCount();
    const long finished = m_iteration;
    if (finished <= count) {
      if (finished >= 1 && !m_messageTaken && m_recording.MessageAt(finished))
        m_divergences.push_back("iteration " + std::to_string(finished) + ": the recorded message (" +
                                FormatInputMessage(*m_recording.MessageAt(finished)) + ") was not taken");
      CheckAt(finished, m_lastRoom);
      if (finished < count)
        m_divergences.push_back("the run ended after " + std::to_string(finished) + " iterations; the recording has " +
                                std::to_string(count));
    }
    for (; m_nextCheck < m_recording.checkpoints.size(); ++m_nextCheck)
      m_divergences.push_back("iteration " + std::to_string(m_recording.checkpoints[m_nextCheck].iteration) +
                              ": never reached");
    for (const std::string& line : m_divergences) std::fprintf(stderr, "heartline: replay diverged: %s\n", line.c_str());
    if (m_divergences.empty())
      std::fprintf(stderr, "heartline: replay matched %ld iterations and %zu checkpoints\n", count,
                   m_recording.checkpoints.size());
  }
  if (!m_screenshotPath.empty()) {
    std::string error;
    if (!SavePng(m_screenshotPath, &error)) {
      std::fprintf(stderr, "heartline: screenshot %s: %s\n", m_screenshotPath.c_str(), error.c_str());
      failed = true;
    }
  }
  m_app = nullptr;
  if (appCode != 0) return appCode;
  if (!m_divergences.empty()) return kDivergedExitCode;
  return failed ? 1 : 0;
}
