#include "game/CHeartlineApp.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/CxSystemPort.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxPngCodec.h"
#include "graphics/CxTgaCodec.h"
#include "script/CxLuaEngine.h"

namespace {

CxAppDescriptor MakeDescriptor(const char* optionsFile) {
  CxAppDescriptor d;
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
  static const CxAppDescriptor descriptor = MakeDescriptor(nullptr);
  return descriptor;
}

CHeartlineApp::CHeartlineApp(const char* optionsFile) : COrbApp(MakeDescriptor(optionsFile)) {}

void CHeartlineApp::Initialize() {
  CxImageFilters::Register(".png", &CxPngCodec::Load, nullptr);
  CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr);
  if (m_installMovieDrivers) m_installMovieDrivers();
  COrbApp::Initialize();
  MountUserFolder();
}

void CHeartlineApp::MountUserFolder() {
  // The per-user folder holds the profiles ("<AppData>config.ini"). Paths
  // under the user's data folder are served although they lie outside the
  // data folder.
  const std::string userData = ElkSystem().UserDataDir();
  if (userData.empty()) return;
  ElkAllowPlatformPath(userData.c_str());
  const std::string folder = userData + "Brightwell/" + GetName().c_str() + "/";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) ElkLog("Cannot create the per-user folder %s: %s", folder.c_str(), error.message().c_str());
  NewFileSystem("<AppData>", folder.c_str());
}

void CHeartlineApp::Start() {
  if (GetScriptEngine() && ElkFsFileExists("startup.lua")) {
    GetScriptEngine()->RunFile("startup.lua");
    return;
  }
  GotoRoom("MainMenu");
}

void CHeartlineApp::OnFrame() {
  COrbApp::OnFrame();
  ++m_frames;
  if (m_frameLimit > 0 && m_frames >= m_frameLimit) RequestQuit();
}
