#include "game/CHeartlineApp.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "app/CxPrinting.h"
#include "base/CxClock.h"
#include "base/CxSystemPort.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "game/CBaseWindow.h"
#include "game/CCursorMoveAlongSplineEvent.h"
#include "game/GameScriptFunctions.h"
#include "game/floor/FloorScriptFunctions.h"
#include "game/HeartlineLog.h"
#include "graphics/CxBitmapFont.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFont.h"
#include "graphics/CxFreeTypeFont.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxPngCodec.h"
#include "graphics/CxTgaCodec.h"
#include "media/CxSound.h"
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

constexpr int kWindowedFlags = kWindowCustomCursor | kWindowTitleBar | kWindowMinimizeBox;  // 0x442
constexpr int kFullScreenFlags = kWindowDirectDraw | kWindowCustomCursor;                  // 0x003

}  // namespace

const CxAppDescriptor& CHeartlineApp::Descriptor() {
  static const CxAppDescriptor descriptor = MakeDescriptor(nullptr, {});
  return descriptor;
}

CHeartlineApp::CHeartlineApp(const char* optionsFile, std::function<void(CxOptions&)> configure)
    : COrbApp(MakeDescriptor(optionsFile, std::move(configure))) {}

CHeartlineApp::~CHeartlineApp() = default;

void CHeartlineApp::Create() {
  bool directDraw = (m_descriptor.windowFlags & kWindowDirectDraw) != 0;
  GetBool("Engine", "UseDirectDraw", &directDraw, directDraw);
  if (!directDraw) m_windowFlags = kWindowedFlags;
  if (CxWindowPort* port = GetWindowPort()) port->InstallKeyboardHook();
  COrbApp::Create();
}

void CHeartlineApp::Destroy() {
  if (CxWindowPort* port = GetWindowPort()) port->RemoveKeyboardHook();
  COrbApp::Destroy();
}

void CHeartlineApp::Initialize() {
  if (GetInt("Options", "ResetLogFileEachSession", 0) != 0) HeartlineLogReset();
  HeartlineLog("CHeartlineApp::Initialize()");
  ElkSystem().WriteSetting(kHeartlineConfigKey, kGameReturnCodeName, "none");
  // Until this run has read the profiles, nothing may write over them: a
  // run can end (an error box's "Quit") before it gets that far.
  m_game.ForgetStore();
  CxImageFilters::Register(".png", &CxPngCodec::Load, nullptr);
  CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr);
  if (m_installMovieDrivers) m_installMovieDrivers();
  COrbApp::Initialize();
  if (!MountUserFolder()) return;

  m_performanceIndex = MeasurePerformance();
  HeartlineLog("PerformanceIndex: %d", m_performanceIndex);
  if (GetInt("Options", "CustomErrorHandler", 1) == 1)
    ElkSetErrorCallback([this](int code, const char* text) { return OnGameError(code, text); });
  CxSound::SetMasterVolume(25);
  // Again after the base: registering an extension twice keeps one entry.
  ElkRegisterFontLoader(".ttf", &ElkLoadFreeTypeFont);
  ElkRegisterFontLoader(".tga", &ElkLoadBitmapFont);
  CxImageFilters::Register(".png", &CxPngCodec::Load, nullptr);
  CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr);
  if (m_installMovieDrivers) m_installMovieDrivers();
  // The lookup warms the printer list; its answer is asked again when printing.
  int length = 0;
  ElkGetDefaultPrinter(nullptr, &length);
  if (CxLuaEngine* engine = GetScriptEngine()) {
    RegisterGameScriptFunctions(*engine);
    RegisterFloorScriptFunctions(*engine);
  }
  RegisterCursors();
  m_unlockAll = GetBool("Cheats", "UnlockAll", false);
  m_endlessMatch = GetBool("Cheats", "EndlessMatch", false);
  m_glitterTimer.Start(CGlitterSystem::kUpdateMs);
  m_glitter.LoadDefinitions();
  if (GetError() != 0) return;
  m_game.LoadProfiles();
  ApplyVolumes();
}

void CHeartlineApp::ApplyVolumes() {
  CBaseWindow::SetEffectVolume(m_game.GetSfxVolume());
  SetMusicVolume(m_game.GetMusicVolume());
}

bool CHeartlineApp::UsesDirectDraw() const { return (GetWindowFlags() & kWindowDirectDraw) != 0; }

int CHeartlineApp::MeasurePerformance() {
  CxDrawSurface target;
  CxDrawSurface source;
  if (target.Create(640, 480, 16) != 0 || source.Create(640, 480, 32) != 0) return 0;
  const CxRect all = CxRect::FromSize(0, 0, 640, 480);
  target.FillRectColor(all, 0x00000000u);
  source.FillRectColor(all, 0xff000000u);
  // A clock that only moves between frames lets each read cost 1 ms here.
  CxClockMeasurement measuring;
  const uint32_t start = ElkClock().Ticks();
  int blits = 0;
  while (ElkClock().Ticks() - start < 500) {
    source.BlitTo(&target, 0, 0, nullptr, -1, nullptr);
    ++blits;
  }
  return blits;
}

void CHeartlineApp::RegisterCursors() {
  struct Cursor {
    const char* file;
    int id, hotX, hotY;
  };
  static const Cursor kCursors[] = {
      {"common/arrow.tga", 10, 3, 3},
      {"common/arrow_highlight.tga", 11, 3, 3},
      {"common/arrow_handPoint.png", 20, 5, 0},
  };
  CxCursorManager::SetAlphaCursors(true);
  for (const Cursor& cursor : kCursors) {
    // A picture that does not load has reported why (and, under the game's
    // hook, ends the run with that code).
    std::unique_ptr<CxDrawSurface> picture = CxImageLoader::Load(cursor.file, 0);
    if (!picture || picture->GetError() != 0) continue;
    CxCursorManager::AddCursor(std::move(picture), cursor.id, cursor.hotX, cursor.hotY);
  }
  CxCursorManager::SetCursor(10);
}

int CHeartlineApp::OnGameError(int code, const char* text) {
  // Storing the name can itself fail and report: that report is only logged.
  static bool s_inside = false;
  const bool nested = s_inside;
  const char* name = code > kErrNoNetworkSession ? "Super Unknown" : ElkErrorName(code);
  HeartlineLog("ERROR:  %s:%s", name, text ? text : "");
  ElkLog("%s: %s", name, text ? text : "");
  if (!nested && code >= kErrOutOfMemory && code <= kErrScripting && code != kErrPrinter) {
    SetQuitting(true);
    // The first error that ends the run gives the exit code.
    if (GetError() == 0) SetAppError(code);
    s_inside = true;
    ElkSystem().WriteSetting(kHeartlineConfigKey, kGameReturnCodeName, name);
    s_inside = false;
  }
  return 0;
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
  m_glitterTimer.Stop();
  m_glitter.Clear();
  m_daters.RemoveAll();
  m_musicFile.clear();
  // The base rolls the credits of "orb.ini", whose font needs its loader:
  // the game's loaders go only after it.
  COrbApp::Shutdown();
  ElkUnregisterFontLoaders(".ttf;.tga");
}

void CHeartlineApp::Start() {
  const bool displayRestart = m_displayRestart;
  m_displayRestart = false;
  // A start-up that failed ends the run without entering a room.
  if (GetError() != 0) return;
  if (!displayRestart && GetScriptEngine() && ElkFsFileExists("startup.lua")) {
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

void CHeartlineApp::OnFrame() {
  COrbApp::OnFrame();
  if (m_glitterTimer.IsRunning() && m_glitterTimer.Remaining() <= 0) {
    m_glitter.Update(ElkClock().Ticks());
    m_glitterTimer.Start(CGlitterSystem::kUpdateMs);
  }
  if (!IsActive()) ElkClock().Sleep(10);
}

std::unique_ptr<CxEvent> CHeartlineApp::CreateEvent(const char* creator, const char* name,
                                                    const std::vector<CxString>& arguments) {
  if (name && CxString(name).EqualsNoCase("CursorSpline") && arguments.size() % 2 == 0 && arguments.size() >= 2) {
    const int n = std::atoi(arguments[0].c_str());
    const int total = std::atoi(arguments[1].c_str());
    std::vector<CxPoint> points;
    for (size_t i = 2; i + 1 < arguments.size(); i += 2)
      points.push_back(CxPoint{std::atoi(arguments[i].c_str()), std::atoi(arguments[i + 1].c_str())});
    std::vector<CxPoint> samples;
    if (!SampleOrder2Spline(points, n, &samples)) return nullptr;
    return std::make_unique<CCursorMoveAlongSplineEvent>(std::move(samples),
                                                         static_cast<uint32_t>(total < 0 ? 0 : total),
                                                         [this](const CxPoint& p) { SetCursorPos(p.x, p.y); });
  }
  return COrbApp::CreateEvent(creator, name, arguments);
}

void CHeartlineApp::OnCommand(const char* command, const std::vector<CxString>& arguments) {
  if (command && CxString(command).EqualsNoCase("SetCursorPos") && arguments.size() == 2) {
    SetCursorPos(std::atoi(arguments[0].c_str()), std::atoi(arguments[1].c_str()));
    return;
  }
  COrbApp::OnCommand(command, arguments);
}

void CHeartlineApp::OnMouseMessage(const CxMessage& message) {
  if (message.kind != CxMessage::LDbl) {
    COrbApp::OnMouseMessage(message);
    return;
  }
  CxMessage down = message;
  down.kind = CxMessage::LDown;
  COrbApp::OnMouseMessage(down);
}

void CHeartlineApp::SetCursorPos(int x, int y) {
  if (CxWindowPort* port = GetWindowPort()) port->WarpMouse(x, y);
}

void CHeartlineApp::GlitterBurst(int d, int n, int x, int y) {
  m_glitter.Burst(d, n, x, y, CBaseWindow::GetCurrentRoom());
}

void CHeartlineApp::PlayMusic(const char* file) {
  if (!file || !file[0] || !ElkFsFileExists(file)) return;
  if (IsMusicPlaying() && CxString(file).CompareNoCase(m_musicFile.c_str()) == 0) return;
  m_musicFile = file;
  StartMusic(file, GetMusicVolume());
}

void CHeartlineApp::SwitchDisplayEngine() {
  int flags = 0;
  if (m_windowFlags & kWindowDirectDraw) {
    if (GetDesktopDepth() < 9) return;
    flags = kWindowedFlags;
  } else {
    flags = kFullScreenFlags;
  }
  const int useDirectDraw = (flags & kWindowDirectDraw) ? 1 : 0;
  m_windowFlags = flags;
  // The next Create reads the choice from the store; the store itself must
  // not be saved for it (it would write the run's own settings out).
  const bool wasDirty = IsDirty();
  SetInt("Engine", "UseDirectDraw", useDirectDraw);
  if (!wasDirty) MarkClean();
  // Only this key reaches the file, the rest of it kept as it is. A file
  // the store cannot read (UTF-16 text) is left alone.
  const CxString path = GetFilePath();
  if (!path.IsEmpty()) {
    CxOptions file;
    const int code = file.Load(path.c_str());
    if (code == kErrNone || code == kErrFileNotFound) {
      file.SetFilePath(path.c_str());
      file.SetInt("Engine", "UseDirectDraw", useDirectDraw);
      file.Save();
    }
    file.MarkClean();
  }
  m_displayRestart = true;
  RequestRestart();
}
