#include "app/CxGameApp.h"

#include <string>

#include "app/AppScriptFunctions.h"
#include "app/CxGameConsole.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "base/CxClock.h"
#include "base/CxSystemPort.h"
#include "core/CxCachedObject.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxScreenSurface.h"
#include "graphics/CxTgaCodec.h"
#include "graphics/GraphicsScriptFunctions.h"
#include "script/CxLuaEngine.h"

namespace {

// "/" separators and a trailing "/"; empty stays empty.
CxString AsFolder(const std::string& path) {
  if (path.empty()) return CxString();
  CxString folder(path);
  folder.Replace('\\', '/');
  if (folder.At(folder.Length() - 1) != '/') folder += '/';
  return folder;
}

}  // namespace

CxGameApp::CxGameApp(const CxAppDescriptor& descriptor) : CxDisplayApp(descriptor) {}

CxGameApp::~CxGameApp() { m_liveRooms.RemoveAll(); }

bool CxGameApp::IsFirstInstance() {
  // The lock is taken on first asking rather than at construction, so the
  // platform is chosen before any system resource is touched.
  if (!m_instanceChecked) {
    m_instanceChecked = true;
    m_firstInstance = ElkSystem().AcquireInstanceLock(GetName());
  }
  return m_firstInstance;
}

void CxGameApp::Create() {
  CxDisplayApp::Create();

  m_screenSaverWasOn = ElkSystem().IsScreenSaverEnabled();
  if (m_screenSaverWasOn) ElkSystem().SetScreenSaverEnabled(false);

  const CxString defaultKey = CxString::Format("Software\\Corvantis\\%s", GetName().c_str());
  const CxString key = GetString("Engine.Game", "RegistryKey", defaultKey);
  std::string installPath = ElkSystem().ReadSetting(key, "InstallPath");
  std::string cdPath;
  if (!installPath.empty()) cdPath = ElkSystem().ReadSetting(key, "CDPath");
  installPath = GetString("Startup", "InstallPath", installPath.c_str()).str();
  cdPath = GetString("Startup", "CDPath", cdPath.c_str()).str();
  // Without any install path the program's own folder is meant; an empty
  // path plus the trailing "/" would name the file-system root.
  if (installPath.empty()) installPath = GetLocalPath().str();
  SetInstallPath(installPath.c_str());
  SetCDPath(cdPath.c_str());
  ElkSetDynamicFileSystems(GetBool("Engine.Game", "DynamicFileSystem", false));
  // Swap files go to "CacheDir" when set, else the system's temporary folder.
  CxString cacheDir = GetString("Engine", "CacheDir", "");
  if (cacheDir.IsEmpty()) cacheDir = ElkSystem().TempDir().c_str();
  CxCachedObject::SetCacheDir(cacheDir);
  if (!m_cdPath.IsEmpty()) NewFileSystem("<CDPath>", m_cdPath);
  NewFileSystem("<InstallPath>", m_installPath);
  // A trace of every load that finds no file, with the room it happened
  // in: names the data asks for and the pack lacks, even where the loader
  // carries on without them.
  if (GetBool("Engine", "TraceFileMisses", false)) {
    ElkSetFileMissHook([this](const char* path) {
      ElkLog("MISS %s (room %s)", path, m_currentRoom ? m_currentRoom->GetName().c_str() : "none");
    });
  }
}

CxFileSystem* CxGameApp::NewFileSystem(const char* macro, const char* path) { return ElkNewFileSystem(macro, path); }

bool CxGameApp::RemoveFileSystem(const char* macro) { return ElkRemoveFileSystem(macro); }

void CxGameApp::SetInstallPath(const char* path) { m_installPath = AsFolder(path ? path : ""); }

void CxGameApp::SetCDPath(const char* path) { m_cdPath = AsFolder(path ? path : ""); }

void CxGameApp::Initialize() {
  CxDisplayApp::Initialize();
  if (CxLuaEngine* engine = GetScriptEngine()) {
    RegisterGameScriptFunctions(*this);
    RegisterGraphicsScriptFunctions(*engine);
    m_keyBinds.Load(*this);
    if (ElkFsFileExists("autorun.lua")) engine->RunFile("autorun.lua");
  }
  if (GetBool("Engine.Game", "AllowCommandConsole", false)) CreateConsole();
  CreateRooms();
}

void CxGameApp::CreateConsole() {
  m_console.reset();
  // The display tree exists from Initialize whenever there is a window; the
  // screen is not needed before the first activation.
  if (!CxDisplayTree::Root()) {
    ReportError(kErrOutOfMemory, "Could not create the Command Console");
    return;
  }
  const int height = GetInt("Engine.Game", "CommandConsoleHeight", 200);
  // As wide as the display it lies over (the internal size, when one is set).
  const int width = CxDisplayTree::Root()->GetWidth();
  m_console = std::make_unique<CxGameConsole>(*this);
  m_console->Create(0, 0, width, height, nullptr, 0);
  m_console->SetZOrder(0);
  m_console->AttachToRoot();
  m_console->SetPosition(0, 0, 0);
}

void CxGameApp::CreateRooms() {
  int size = GetInt("Engine.Game", "RoomStackSize", 10);
  if (size < 1) size = 1;  // a stack without slots could never hold the first room
  m_roomStack.SetCapacity(size);
  // Pre-size every slot for a 31-character name, so pushing never allocates.
  const CxString blank("                               ");
  while (m_roomStack.Push(blank)) {
  }
  while (!m_roomStack.IsEmpty()) m_roomStack.Pop();

  if (!CxGameRoomRegistrar::Head()) {
    ReportError(kErrUnknown, "No rooms have been registered.  Game will now terminate");
    RequestQuit();
    return;
  }
  for (CxGameRoomRegistrar* r = CxGameRoomRegistrar::Head(); r; r = r->Next())
    if (std::unique_ptr<CxGameWindow> room = CreateRoom(*r)) m_liveRooms.AddTail(std::move(room));
}

std::unique_ptr<CxGameWindow> CxGameApp::CreateRoom(const CxGameRoomRegistrar& registration) {
  std::unique_ptr<CxGameWindow> room = registration.CreateRoom();
  if (room) room->SetName(registration.GetName());
  return room;
}

void CxGameApp::DestroyRoom(CxGameWindow* room) { m_liveRooms.RemoveValue(room); }

void CxGameApp::Stop() {
  LeaveCurrentRoom();
  m_switching = false;
  m_currentRoom = nullptr;
  m_pendingRoom = nullptr;
  while (m_liveRooms.Head()) DestroyRoom(m_liveRooms.Head()->Value());
  m_roomStack.RemoveAll();
}

void CxGameApp::Shutdown() {
  m_keyBinds.UnBindAll();
  m_console.reset();
  CxDisplayApp::Shutdown();
  ElkSetFileMissHook(nullptr);
  ElkRemoveAllFileSystems();
  if (m_screenSaverWasOn) ElkSystem().SetScreenSaverEnabled(true);
  m_installPath.Clear();
  m_cdPath.Clear();
}

void CxGameApp::OnQuitRequest() {
  if (m_currentRoom && !m_currentRoom->CanQuit()) SetQuitting(false);
}

bool CxGameApp::IdleStep() {
  if (IsMinimized() || !m_active) ElkClock().Sleep(50);
  return CxDisplayApp::IdleStep();
}

void CxGameApp::OnFrame() {
  if (m_pendingRoom) ProcessRoomChange();
  if (m_currentRoom && m_currentRoom->GetPauseCount() < 1) m_currentRoom->RoomUpdate();
  Redraw();
}

void CxGameApp::OnActivate() {
  if (m_active) return;
  m_active = true;
  ResumeRoom();
}

void CxGameApp::OnDeActivate() {
  if (!m_active) return;
  m_active = false;
  PauseRoom();
}

std::unique_ptr<CxScreenSurface> CxGameApp::CreateScreen(int width, int height, int depth) {
  if (m_windowFlags & kWindowDirectDraw) {
    if (std::unique_ptr<CxScreenSurface> screen = ElkCreateFullScreenScreen(width, height, depth, 0)) {
      m_state = (m_state | kStateDirectDrawScreen) & ~kStateWindowedScreen;
      return screen;
    }
  }
  return CxDisplayApp::CreateScreen(width, height, depth);
}

int CxGameApp::ScreenCapture(const char* fileName) {
  CxScreenSurface* screen = GetScreen();
  if (!screen) return 0;
  CxString name = fileName ? fileName : "";
  if (name.IsEmpty()) {
    const std::time_t now = ElkClock().WallTime();
    std::tm local{};
    localtime_r(&now, &local);
    name = CxString::Format("<default>%4d-%02d-%02d-%02d-%02d-%02d.tga", local.tm_year + 1900, local.tm_mon + 1,
                            local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  }
  return CxTgaCodec::Save(screen->GetSurface(), name, 0);
}

void CxGameApp::OnKeyHit(int key, int repeat) {
  // A bound key runs its command and is then handled as usual.
  if (const CxKeyBind* bind = m_keyBinds.Find(key)) {
    if (CxLuaEngine* engine = GetScriptEngine()) engine->RunString(bind->m_command);
  }
  if ((key == '`' || key == '~') && m_console) {
    m_console->Toggle();
    return;
  }
  CxDisplayApp::OnKeyHit(key, repeat);
}

// ---------------------------------------------------------------------------
// Rooms

CxGameWindow* CxGameApp::FindRoom(const char* name) {
  if (!name) return nullptr;
  for (CxGameWindow* room : m_liveRooms)
    if (room->GetName().EqualsNoCase(name)) return room;
  const CxGameRoomRegistrar* registration = CxGameRoomRegistrar::Find(name);
  if (!registration) return nullptr;
  std::unique_ptr<CxGameWindow> room = CreateRoom(*registration);
  return room ? m_liveRooms.AddTail(std::move(room)) : nullptr;
}

CxGameWindow* CxGameApp::PushRoom(const char* name) {
  CxGameWindow* room = FindRoom(name);
  if (!room) return nullptr;
  m_roomStack.Push(room->GetName());  // a full stack records nothing, the room still comes
  m_pendingRoom = room;
  return room;
}

CxGameWindow* CxGameApp::GotoRoom(const char* name) {
  // An unknown name leaves the stack as it was.
  if (!FindRoom(name)) return nullptr;
  if (m_roomStack.Count() > 1) m_roomStack.Pop();
  return PushRoom(name);
}

CxString CxGameApp::PopRoom() {
  if (m_roomStack.Count() <= 1) {
    m_pendingRoom = nullptr;
    return CxString();
  }
  m_roomStack.Pop();
  CxString top = m_roomStack.Peek();
  m_pendingRoom = FindRoom(top);
  return top;
}

void CxGameApp::PopUntil(const char* name) {
  if (!name) return;
  // Ends once one name is left: the bottom name is never popped, so a name
  // that is not on the stack would otherwise loop for ever.
  while (!m_roomStack.Peek().EqualsNoCase(name) && m_roomStack.Count() > 1) PopRoom();
}

CxString CxGameApp::PeekRoom() const { return m_roomStack.Peek(); }

void CxGameApp::PauseRoom() {
  if (m_currentRoom) m_currentRoom->Pause();
}

void CxGameApp::ResumeRoom() {
  if (m_currentRoom && m_currentRoom->GetPauseCount() > 0) m_currentRoom->Resume();
}

void CxGameApp::ReloadRoom() {
  if (!m_currentRoom) return;
  m_currentRoom->OnRoomUnload();
  m_currentRoom->OnRoomLoad();
}

void CxGameApp::LeaveCurrentRoom() {
  m_switching = true;
  if (CxGameWindow* room = m_currentRoom) {
    room->OnRoomLeave();
    room->OnRoomUnload();
    room->OnRoomExit();
    m_currentRoom = nullptr;
  }
  m_switching = false;
}

void CxGameApp::ProcessRoomChange() {
  if (m_switching) return;
  CxGameWindow* next = m_pendingRoom;
  m_switching = true;
  if (next) {
    m_pendingRoom = nullptr;
    if (next != m_currentRoom) {
      LeaveCurrentRoom();
      FlushPaintMessages();
      m_switching = true;
      m_currentRoom = nullptr;
      // A different room made pending during the leave waits for the next frame.
      if (!IsQuitting() && (!m_pendingRoom || m_pendingRoom == next)) {
        m_pendingRoom = nullptr;
        m_currentRoom = next;
        next->OnRoomInit();
        next->OnRoomLoad();
        next->OnRoomEnter();
        next->SetFocus();
      }
    }
  }
  m_switching = false;
}
