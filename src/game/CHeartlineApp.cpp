#include "game/CHeartlineApp.h"

#include <string>
#include <system_error>
#include <utility>

#include "base/CxSystemPort.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxPngCodec.h"
#include "graphics/CxTgaCodec.h"
#include "script/CxLuaEngine.h"

namespace {

CxAppDescriptor MakeDescriptor(const char* optionsFile, std::function<void(CxOptions&)> configure) {
  CxAppDescriptor d;
  d.configureOptions = std::move(configure);
  d.name = "Heartline";
  d.optionsFile = (optionsFile && optionsFile[0]) ? optionsFile : "Heartline.ini";
  d.buildStamp = "Mar 17 2008 10:39:11";
  d.majorVersion = 1;
  d.minorVersion = 0;
  d.buildNumber = 127;
  d.x = 0;
  d.y = 0;
  d.width = 800;
  d.height = 600;
  d.depth = 32;
  d.windowFlags = kWindowDirectDraw | kWindowCustomCursor;
  return d;
}

}  // namespace

const CxAppDescriptor& CHeartlineApp::Descriptor() {
  static const CxAppDescriptor descriptor = MakeDescriptor(nullptr, {});
  return descriptor;
}

CHeartlineApp::CHeartlineApp(const char* optionsFile, std::function<void(CxOptions&)> configure)
    : COrbApp(MakeDescriptor(optionsFile, std::move(configure))) {}

void CHeartlineApp::Initialize() {
  // Until this run has read the profiles, nothing may write over them: a
  // run can end (an error box's "Quit") before it gets that far.
  m_game.ForgetStore();
  CxImageFilters::Register(".png", &CxPngCodec::Load, nullptr);
  CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr);
  if (m_installMovieDrivers) m_installMovieDrivers();
  COrbApp::Initialize();
  if (!MountUserFolder()) return;
  m_game.LoadProfiles();
}

bool CHeartlineApp::MountUserFolder() {
  // Each user has a data folder of their own: there is no shared one for
  // "AllUsers" to choose.
  GetBool("Options", "AllUsers", true);
  const std::string userData = ElkSystem().UserDataDir();
  if (userData.empty() || userData[0] != '/') {
    ReportError(kErrInvalidPath, "Could not create the save folder %s: %s", userData.c_str(), "no per-user data folder");
    return false;
  }
  const std::string folder = userData + "Brightwell/" + GetName().c_str() + "/";
  // Every missing folder on the way is made private to the user, the data
  // folder itself included when a new account has none yet.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string step = folder.substr(0, slash + 1);
    std::string reason;
    if (!ElkSystem().MakeDirectory(step.c_str(), 0700, &reason)) {
      ReportError(kErrInvalidPath, "Could not create the save folder %s: %s", step.c_str(), reason.c_str());
      return false;
    }
  }
  // Paths under the user's data folder are served although they lie
  // outside the install folder.
  ElkAllowPlatformPath(userData.c_str());
  NewFileSystem("<AppData>", folder.c_str());
  return true;
}

void CHeartlineApp::Shutdown() {
  // First, while the save folder is still mounted.
  m_game.SaveAll();
  COrbApp::Shutdown();
}

void CHeartlineApp::Start() {
  // A start-up that failed ends the run without entering a room.
  if (GetError() != 0) return;
  if (GetScriptEngine() && ElkFsFileExists("startup.lua")) {
    GetScriptEngine()->RunFile("startup.lua");
    return;
  }
  GotoRoom("MainMenu");
}

bool CHeartlineApp::IdleStep() {
  if (m_frameLimit > 0 && m_frames >= m_frameLimit) return true;
  const bool stop = COrbApp::IdleStep();
  ++m_frames;
  if (m_frameLimit > 0 && m_frames >= m_frameLimit) RequestQuit();
  return stop;
}
