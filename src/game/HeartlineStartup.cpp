#include "game/HeartlineStartup.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "base/CxClipboard.h"
#include "base/CxClock.h"
#include "base/CxKeyState.h"
#include "base/CxPrinterPort.h"
#include "base/CxSystemPort.h"
#include "app/CxWindowApp.h"
#include "core/CxLog.h"
#include "game/CHeartlineApp.h"
#include "game/InputSession.h"
#include "ui/CxCommonMessageBox.h"
#include "graphics/CxScreenPort.h"
#include "media/CxAudioDevice.h"
#include "media/CxSound.h"

std::string ElkAbsoluteCommandLinePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().generic_string();
}

namespace {

// No player is there to click: the box is written to the log and its first
// button ("Continue" for an error) is taken.
int AnswerWithoutPlayer(const char* caption, const char* text, const std::vector<std::string>& labels) {
  ElkLog("Message box \"%s\": %s [answered \"%s\"]", caption, text, labels.empty() ? "" : labels[0].c_str());
  return 0;
}

}  // namespace

std::unique_ptr<HeartlineRun> StartHeartline(const CommandLine& options, const HeartlineBackends& backends,
                                             std::string* error) {
  std::unique_ptr<HeartlineRun> run(new HeartlineRun);
  if (backends.session) {
    run->m_session = backends.session;
  } else {
    run->m_ownSession = std::make_unique<InputSession>();
    run->m_session = run->m_ownSession.get();
  }
  InputSession& session = *run->m_session;
  if (!session.Open(options, error)) return nullptr;

  // The ports, the session standing in front of the clock, window and screen.
  ElkSetSystem(backends.system);
  ElkSetClock(session.WrapClock(backends.clock));
  CxWindowApp::SetWindowPort(session.WrapWindow(backends.window));
  ElkSetScreenPort(session.WrapScreen(backends.screen));
  ElkSetPrinterPort(backends.printer);
  ElkSetClipboard(backends.clipboard);
  ElkSetKeyState(backends.keyState);
  // The device is only installed here; the sound system opens it when the
  // application sets sound up.
  ElkSetAudioDevice(backends.audio);
  run->m_portsInstalled = true;
  if (options.headless) {
    run->m_previousResponder = ElkSetMessageBoxResponder(&AnswerWithoutPlayer);
    run->m_responderInstalled = true;
  }

  // Every option source, once, in this order: the options file (loaded by the
  // application), the recorded options of a replay, each --set, --data.
  const std::vector<std::pair<std::string, std::string>> settings = options.settings;
  const std::string dataDir = options.dataDir.empty() ? std::string() : ElkAbsoluteCommandLinePath(options.dataDir);
  auto configure = [&session, settings, dataDir](CxOptions& o) {
    session.ReplaceOptions(o);
    for (const auto& [name, value] : settings) {
      std::string section, key;
      if (SplitSettingName(name, &section, &key)) o.SetString(section.c_str(), key.c_str(), value.c_str());
    }
    if (!dataDir.empty()) o.SetString("Startup", "InstallPath", dataDir.c_str());
  };
  const std::string optionsFile =
      options.optionsFile.empty() ? std::string() : ElkAbsoluteCommandLinePath(options.optionsFile);
  run->m_app = std::make_unique<CHeartlineApp>(optionsFile.c_str(), configure);
  run->m_app->SetMovieDriverInstaller(backends.installMovieDrivers);
  run->m_app->SetFrameLimit(options.frames);
  session.Prepare(*run->m_app, options);
  return run;
}

int HeartlineRun::Run(const std::vector<std::string>& words) { return m_session->Finish(m_app->Main(words)); }

HeartlineRun::~HeartlineRun() {
  // The mixer borrows the device: it is closed while the device still
  // exists, since static sound objects let go of their voices only later.
  if (m_portsInstalled) {
    CxSound::Shutdown();
    ElkSetAudioDevice(nullptr);
  }
  m_app.reset();
  if (m_portsInstalled) {
    CxWindowApp::SetWindowPort(nullptr);
    ElkSetScreenPort(nullptr);
    ElkSetPrinterPort(nullptr);
    ElkSetClipboard(nullptr);
    ElkSetKeyState(nullptr);
    ElkSetClock(nullptr);
    ElkSetSystem(nullptr);
  }
  if (m_responderInstalled) ElkSetMessageBoxResponder(std::move(m_previousResponder));
}
