/*
 * Implements the application root. The constructor records the one live instance, the paths and
 * the version, loads the options file and seeds the random generator. Main checks the thread and
 * the instance, then Run repeats the Create-to-Destroy sequence while a restart is pending. Create
 * makes the Lua engine and the elk table, and Destroy drops the idle functions and the engine.
 * Quit and restart share m_quitting and m_restart with the main loop and the modal-loop host.
 */
#include "app/CxApp.h"

#include <functional>
#include <thread>

#include "app/AppScriptFunctions.h"
#include "app/CxWindowApp.h"
#include "base/CxClock.h"
#include "base/CxSystemPort.h"
#include "core/CxLog.h"
#include "core/CxMemory.h"
#include "core/CxRandom.h"
#include "core/CxSystemInfo.h"
#include "script/CxLuaEngine.h"

// Cleared by the destructor only while it still points at that object.
CxApp* CxApp::s_app = nullptr;

namespace {

std::uintptr_t CurrentThreadId() {
  // The thread id is hashed to an integer so Main can compare it with the constructor's.
  return static_cast<std::uintptr_t>(std::hash<std::thread::id>()(std::this_thread::get_id()));
}

void ReplaceAll(std::string& text, const char* from, const std::string& to) {
  const std::string needle(from);
  // The search resumes after the inserted text, so text that contains the needle is not replaced
  // again.
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + to.size()))
    text.replace(at, needle.size(), to);
}

}  // namespace

CxApp::CxApp(const CxAppDescriptor& descriptor) : m_descriptor(descriptor) {
  s_app = this;
  ElkSetModalLoopHost(this);
  ElkInstallNewHandler();
  m_mainThread = CurrentThreadId();
  m_localPath = ElkSystem().ExecutableDir().c_str();
  m_startupPath = ElkSystem().CurrentDir().c_str();

  m_name = descriptor.name;
  m_name.Truncate(255);
  // A missing or empty stamp keeps kEngineBuildStamp.
  if (descriptor.buildStamp && descriptor.buildStamp[0]) m_buildStamp = descriptor.buildStamp;
  m_major = descriptor.majorVersion;
  m_minor = descriptor.minorVersion;
  m_build = descriptor.buildNumber;

  if (descriptor.optionsFile && descriptor.optionsFile[0]) {
    std::string path = descriptor.optionsFile;
    // With the executable directory "/opt/g/", "$EXEPATHgame.ini" becomes "/opt/g/game.ini",
    // already absolute.
    ReplaceAll(path, "$WINDOWS", ElkSystem().UserConfigDir());
    ReplaceAll(path, "$EXEPATH", m_localPath.str());
    // A relative name is found beside the program.
    if (!path.empty() && path[0] != '/') path = m_localPath.str() + path;
    m_optionsFilePath = path.c_str();
  }
  // The options file is optional: a missing one leaves every default.
  Load(m_optionsFilePath);
  ClearError();
  if (descriptor.configureOptions) {
    descriptor.configureOptions(*this);
    MarkClean();
  }

  // Read after configureOptions, so the command line can fix the seed; otherwise the wall time is
  // used.
  const int seed = GetInt("Engine", "RandomNumberSeed", static_cast<int>(ElkClock().WallTime()));
  CxRandom::Seed(static_cast<uint32_t>(seed));
}

CxApp::~CxApp() {
  if (s_app == this) s_app = nullptr;
  if (ElkModalLoopHost() == this) ElkSetModalLoopHost(nullptr);
}

int CxApp::Main(const std::vector<std::string>& words) {
  if (s_app != this || CurrentThreadId() != m_mainThread) return -1;
  // A second instance returns the current error code.
  if (!IsFirstInstance()) return m_error;
  PrintBanner();
  SetCommandLine(words);
  return Run();
}

int CxApp::Run() {
  // Set so the loop runs once; only a RequestRestart during the run sets it again.
  m_restart = true;
  while (m_restart) {
    m_restart = false;
    m_quitting = false;
    Create();
    // Create runs outside the guard; when CxTextException is thrown Stop is skipped, yet Shutdown
    // and Destroy still run.
    try {
      Initialize();
      Start();
      if (m_error == 0) MainLoop();
      Stop();
    } catch (const CxTextException& exception) {
      ElkLog("Run ended: %s", exception.what());
    }
    Shutdown();
    Destroy();
  }
  return m_error;
}

void CxApp::Create() {
  ElkSystemInfo(kSysInfoOsClass);  // gathers the system facts once
  m_scriptEngine = std::make_unique<CxLuaEngine>(this);
  if (m_scriptEngine->CreateVM() != 0) {
    // The application runs on without scripts.
    m_scriptEngine.reset();
    return;
  }
  m_scriptEngine->RunString("elk = { app = {}, }");
  RegisterAppScriptFunctions(*this);
}

void CxApp::Destroy() {
  // The idle functions go before the engine they may use.
  ElkRemoveAllIdleFunctions();
  m_scriptEngine.reset();
}

void CxApp::RunScript(const char* text) {
  if (!text || !text[0] || !s_app) return;
  if (CxLuaEngine* engine = s_app->GetScriptEngine()) engine->RunString(text);
}

bool CxApp::RunIteration() {
  if (!IdleStep()) return false;
  // The quit message is not a request a room may refuse: the main loop
  // would have ended on it, so it must still end after the modal loop.
  m_quitting = true;
  return true;
}

std::time_t CxApp::ScriptWallTime() { return ElkClock().WallTime(); }

void CxApp::MainLoop() {
  // With the default, the loop ends once three errors are counted.
  const int maxErrors = GetInt("Engine", "MaxErrorCount", 3);
  if (m_quitting) return;
  while (ElkGetErrorCount() < maxErrors) {
    if (IdleStep() || m_quitting) break;
  }
}

void CxApp::PrintBanner() {
  ElkLog("%s", "");
  ElkLog("%s - engine build %s", GetVersionText().c_str(), kEngineBuildStamp);
}

CxString CxApp::GetVersionText() const {
  // Major 1, minor 5, build 127 gives "v1.05 build 127".
  return CxString::Format("%s v%d.%02d build %d", m_name.c_str(), m_major, m_minor, m_build);
}

void CxApp::RequestQuit() {
  // Set before OnQuitRequest so a room can clear it to refuse.
  m_quitting = true;
  OnQuitRequest();
}

void CxApp::RequestRestart() {
  RequestQuit();
  // Stays set even when the room refused: the next successful quit restarts.
  m_restart = true;
}
