/*
 * Drives the platform window through a borrowed CxWindowPort, held in a file-level pointer that
 * every instance shares. Create installs the system error box, reads the desktop, applies the
 * window options and creates the window. Each IdleStep advances the clock and passes at most one
 * message to WindowProc, which updates the state bits and calls the virtual input handlers; it
 * then runs the frame unless minimised. The screen surface is made on the first activation.
 * Destroy removes the screen, capture and window before the base class and restores the previous
 * error callback last.
 */
#include "app/CxWindowApp.h"

#include "base/CxClock.h"
#include "core/CxError.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxScreenPort.h"
#include "graphics/CxScreenSurface.h"

namespace {
CxWindowPort* g_windowPort = nullptr;
}

// The port is borrowed and shared by every CxWindowApp; nothing here deletes it.
void CxWindowApp::SetWindowPort(CxWindowPort* port) { g_windowPort = port; }
CxWindowPort* CxWindowApp::GetWindowPort() { return g_windowPort; }

CxWindowApp::CxWindowApp(const CxAppDescriptor& descriptor) : CxApp(descriptor) {
  // Keeps the descriptor's rectangle as the default for the Engine.Window options read in Create.
  m_creationRect = CxRect::FromSize(descriptor.x, descriptor.y, descriptor.width, descriptor.height);
  m_depth = descriptor.depth;
  m_windowFlags = descriptor.windowFlags;
}

// Restores the previous error callback if Destroy has not already done so; the flag makes a second
// removal a no-op.
CxWindowApp::~CxWindowApp() { RemoveSystemErrorBox(); }

void CxWindowApp::Initialize() {
  CxApp::Initialize();
  // The platform pointer follows the cursor manager: hidden while the
  // engine draws its own cursor.
  CxCursorManager::SetPlatformCursorHook([](int, bool shown) { ElkScreenPort()->ShowPlatformCursor(shown); });
  CxCursorManager::SetUp((m_windowFlags & kWindowCustomCursor) != 0, m_depth, ElkGetScreenPixelFormat());
  CxCursorManager::SetCursor(0);
  // The pointer the windowing system draws moves even while the main loop
  // is busy (a waiting sound, a long load); 0 keeps the engine-drawn one.
  bool platformPointer = true;
  GetBool("Engine", "UseCursorThread", &platformPointer, true);
  int frequency = 25;
  GetInt("Engine", "CursorUpdateFrequency", &frequency, 25);
  // The platform colour cursor is used only when UseCursorThread is true and the frequency is
  // positive; CursorUpdateFrequency 0 keeps the engine-drawn cursor even with the option on.
  CxCursorManager::UsePlatformColorCursor(platformPointer && frequency > 0, frequency);
}

void CxWindowApp::Shutdown() {
  CxCursorManager::ShutDown();
  CxApp::Shutdown();
}

std::unique_ptr<CxScreenSurface> CxWindowApp::CreateScreen(int width, int height, int depth) {
  std::unique_ptr<CxScreenSurface> screen = ElkCreateWindowedScreen(width, height, depth);
  // The state bits change only when a screen was made: it becomes windowed and loses the
  // direct-draw bit.
  if (screen) m_state = (m_state | kStateWindowedScreen) & ~kStateDirectDrawScreen;
  return screen;
}

void CxWindowApp::DestroyScreen() { m_screen.reset(); }

int CxWindowApp::ReadDesktopMetrics() {
  // Without a port the read counts as failed, and the desktop fields keep their values.
  if (!g_windowPort || !g_windowPort->ReadDesktopMetrics(&m_desktopWidth, &m_desktopHeight, &m_desktopDepth))
    return ReportError(kErrUnknown, "Call to ::GetDC(NULL) failed");
  return 0;
}

namespace {

// The callback the system box stands in front of. Kept here rather than in
// the application, so a copy of the box's callback that outlives it (taken
// by whoever installed a callback meanwhile) still finds what it needs.
CxErrorCallback& CallbackBeforeSystemBox() {
  static CxErrorCallback callback;
  return callback;
}

int SystemErrorBox(int code, const char* text) {
  // The callback before (by default: the log, which always reaches standard
  // error) first; then the player sees it too when a desktop is there.
  const CxErrorCallback before = CallbackBeforeSystemBox();
  // An empty earlier callback is skipped, and the result is then 0.
  const int result = before ? before(code, text) : 0;
  // The box is shown only when a port exists; the result is always the earlier callback's, so the
  // box does not change what the error call returns.
  if (g_windowPort) g_windowPort->ShowSystemErrorBox(ElkErrorName(code), text);
  return result;
}

}  // namespace

void CxWindowApp::InstallSystemErrorBox() {
  // The flag keeps a second install from saving the box itself as the callback before it, which
  // would make the box call itself.
  if (m_systemErrorBoxInstalled) return;
  m_systemErrorBoxInstalled = true;
  CallbackBeforeSystemBox() = ElkSetErrorCallback(&SystemErrorBox);
}

void CxWindowApp::RemoveSystemErrorBox() {
  if (!m_systemErrorBoxInstalled) return;
  m_systemErrorBoxInstalled = false;
  // Restores the callback saved at install, whatever has been installed since.
  ElkSetErrorCallback(CallbackBeforeSystemBox());
}

void CxWindowApp::Create() {
  // Installed first so errors from reading the desktop and from CxApp::Create reach the box.
  InstallSystemErrorBox();
  // Read before the depth option so a depth below 1 can fall back to the desktop depth; a failure
  // is reported, but Create goes on.
  ReadDesktopMetrics();
  CxApp::Create();

  bool customCursor = (m_windowFlags & kWindowCustomCursor) != 0;
  GetBool("Engine", "UseCustomCursor", &customCursor, customCursor);
  m_windowFlags = customCursor ? (m_windowFlags | kWindowCustomCursor) : (m_windowFlags & ~kWindowCustomCursor);

  CxRect rect;
  // Rect defaults to the descriptor's rectangle; Position and Size then each override one half of
  // it. Example: Rect 0,0 640x480 with Position 100,50 and no Size gives a 640x480 window at
  // 100,50.
  GetRect("Engine.Window", "Rect", &rect, m_creationRect);
  CxPoint position;
  GetPoint("Engine.Window", "Position", &position, CxPoint{rect.left, rect.top});
  CxPoint size;
  GetPoint("Engine.Window", "Size", &size, CxPoint{rect.Width(), rect.Height()});
  rect = CxRect::FromSize(position.x, position.y, size.x, size.y);

  int depth = m_depth;
  // The option's default is the descriptor's depth; any value below 1, such as 0, takes the
  // desktop depth read above.
  GetInt("Engine.Window", "Depth", &depth, m_descriptor.depth);
  m_depth = depth < 1 ? m_desktopDepth : depth;

  // The window is shown only when it was created and kWindowHidden is not set.
  if (CreateAppWindow(rect) && !(m_windowFlags & kWindowHidden)) ShowAppWindow();
}

void CxWindowApp::Destroy() {
  // Teardown order matters: the screen goes before the window it draws into, and the capture is
  // released while the window still exists. The error box goes last so errors during teardown
  // still reach it.
  DestroyScreen();
  if (m_state & kStateCaptured) {
    if (g_windowPort) g_windowPort->SetCapture(false);
    m_state &= ~kStateCaptured;
  }
  DestroyAppWindow();
  CxApp::Destroy();
  RemoveSystemErrorBox();
}

bool CxWindowApp::CreateAppWindow(const CxRect& rect) {
  bool directDraw = (m_windowFlags & kWindowDirectDraw) != 0;
  // Each of the three options overrides its flag bit from the descriptor before the description is
  // built; they are read even when no port is installed.
  GetBool("Engine", "UseDirectDraw", &directDraw, directDraw);
  m_windowFlags = directDraw ? (m_windowFlags | kWindowDirectDraw) : (m_windowFlags & ~kWindowDirectDraw);
  bool specialFullScreen = (m_windowFlags & kWindowSpecialFullScreen) != 0;
  GetBool("Engine", "SpecialFullScreen", &specialFullScreen, specialFullScreen);
  m_windowFlags = specialFullScreen ? (m_windowFlags | kWindowSpecialFullScreen) : (m_windowFlags & ~kWindowSpecialFullScreen);
  bool titleBar = (m_windowFlags & kWindowTitleBar) != 0;
  GetBool("Engine", "TitleBar", &titleBar, titleBar);
  m_windowFlags = titleBar ? (m_windowFlags | kWindowTitleBar) : (m_windowFlags & ~kWindowTitleBar);
  if (!g_windowPort) {
    ReportError(kErrUnknown, "No window backend is installed");
    return false;
  }
  CxWindowDesc desc;
  desc.title = GetName().str();
  desc.clientRect = rect;
  desc.depth = m_depth;
  desc.flags = m_windowFlags;
  // A failed creation leaves m_hasWindow false, so every later window call returns without
  // touching the port.
  if (!g_windowPort->Create(desc)) {
    ReportError(kErrUnknown, "Unable to CreateWindow(%s)", GetName().c_str());
    return false;
  }
  m_hasWindow = true;
  // GetAppWidth and GetAppHeight come from the client rectangle read here; they keep their old
  // values until the next refresh.
  RefreshRects();
  return true;
}

void CxWindowApp::DestroyAppWindow() {
  if (!m_hasWindow) return;
  // m_hasWindow is set only after a port created the window, so the port is used here without a
  // null check.
  g_windowPort->Destroy();
  m_hasWindow = false;
  // Clears the active and minimised bits; mouse-allowed and the screen bits stay.
  m_state &= ~(kStateActive | kStateMinimized);
}

void CxWindowApp::RefreshRects() {
  if (!m_hasWindow) return;
  m_clientRect = g_windowPort->GetClientRect();
  m_windowRect = g_windowPort->GetWindowRect();
}

bool CxWindowApp::IdleStep() {
  // The clock advances once per call, before any message is handled, which a fixed-step clock
  // relies on.
  ElkClock().OnFrame();
  if (m_hasWindow) {
    CxMessage message;
    // At most one message is taken per step; a Quit message ends the loop by returning true and
    // never reaches WindowProc.
    if (g_windowPort->PollOne(&message)) {
      if (message.kind == CxMessage::Quit) return true;
      WindowProc(message);
    }
  }
  // Checked after the message, so a restore handled in this step lets this step's frame run; while
  // minimised, the idle functions and the frame are skipped.
  if (!IsMinimized()) {
    RunIdleFunctions();
    OnFrame();
  }
  return false;
}

int CxWindowApp::WindowProc(const CxMessage& message) {
  switch (message.kind) {
    case CxMessage::Close:
      RequestQuit();
      break;
    case CxMessage::ActivateApp:
      OnActivateApp(message.a != 0);
      break;
    case CxMessage::Activate:
      // b carries the minimised state at the time of the change; a chooses between OnActivate and
      // OnDeActivate.
      m_state = message.b ? (m_state | kStateMinimized) : (m_state & ~kStateMinimized);
      if (message.a != 0) OnActivate();
      else OnDeActivate();
      break;
    case CxMessage::Size:
      // a values 1 (minimised) and 3 (hidden) both set the minimised bit, which stops frames in
      // IdleStep. Any other value clears it and reports the new size only when both sides are
      // positive.
      if (message.a == 1 || message.a == 3) {
        m_state |= kStateMinimized;
      } else {
        m_state &= ~kStateMinimized;
        RefreshRects();
        if (message.x > 0 && message.y > 0) OnSize(CxSize{message.x, message.y});
      }
      break;
    case CxMessage::Move:
      RefreshRects();
      OnMove(CxPoint{message.x, message.y});
      break;
    case CxMessage::Paint:
      // An exposure arrives with x and y 0 and with a and b one less than the size, so the whole
      // client area becomes CxRect{0, 0, width - 1, height - 1}.
      OnPaint(CxRect{message.x, message.y, message.a, message.b});
      break;
    case CxMessage::KeyDown:
      OnKeyHit(message.a, message.b);
      break;
    case CxMessage::KeyUp:
      OnKeyUp(message.a, message.b);
      break;
    case CxMessage::Char:
      // Characters arrive already mapped to key codes (Alt and Control rules).
      OnKeyHit(message.a, 1);
      break;
    case CxMessage::MouseMove:
    case CxMessage::LDown:
    case CxMessage::LUp:
    case CxMessage::LDbl:
    case CxMessage::MDown:
    case CxMessage::MUp:
    case CxMessage::MDbl:
    case CxMessage::RDown:
    case CxMessage::RUp:
    case CxMessage::RDbl:
    case CxMessage::Wheel:
      // Every mouse message, the wheel included, is dropped while the mouse is not allowed.
      if (IsMouseAllowed()) OnMouseMessage(message);
      break;
    case CxMessage::DropFiles:
      OnDropFiles(message.files);
      break;
    case CxMessage::Timer:
    // Quit is taken in IdleStep before dispatch; both kinds are ignored here.
    case CxMessage::Quit:
      break;
  }
  return 0;
}

void CxWindowApp::OnActivateApp(bool active) {
  m_state = active ? (m_state | kStateActive) : (m_state & ~kStateActive);
  // The screen is made on the first activation, not in Create.
  if (active && !m_screen && m_hasWindow) {
    m_screen = CreateScreen(GetAppWidth(), GetAppHeight(), m_depth);
    if (m_screen) OnScreenCreated();
  }
}

void CxWindowApp::ShowAppWindow() {
  // Each window command does nothing once an error is recorded or when there is no window.
  if (m_error == 0 && m_hasWindow) g_windowPort->Show(CxWindowPort::kShow);
}
void CxWindowApp::HideAppWindow() {
  if (m_error == 0 && m_hasWindow) g_windowPort->Show(CxWindowPort::kHide);
}
void CxWindowApp::MinimizeAppWindow() {
  if (m_error == 0 && m_hasWindow) g_windowPort->Show(CxWindowPort::kMinimize);
}
void CxWindowApp::MaximizeAppWindow() {
  if (m_error == 0 && m_hasWindow) g_windowPort->Show(CxWindowPort::kMaximize);
}
void CxWindowApp::RestoreAppWindow() {
  if (m_error == 0 && m_hasWindow) g_windowPort->Show(CxWindowPort::kRestore);
}

void CxWindowApp::CenterAppWindow() {
  // Centres the client size on the desktop: a 640x480 window on a 1920x1080 desktop moves to 640,
  // 300.
  MoveAppWindow((m_desktopWidth - GetAppWidth()) / 2, (m_desktopHeight - GetAppHeight()) / 2);
}

void CxWindowApp::MoveAppWindow(int x, int y) {
  if (!m_hasWindow) return;
  // Keeps the current client size and only moves it.
  g_windowPort->SetClientRect(CxRect::FromSize(x, y, GetAppWidth(), GetAppHeight()));
  RefreshRects();
}

void CxWindowApp::SetAppWindowRect(const CxRect& rect, int depth) {
  if (!m_hasWindow) return;
  // The depth is only stored; the port receives just the rectangle.
  m_depth = depth;
  g_windowPort->SetClientRect(rect);
  RefreshRects();
}

void CxWindowApp::FlushPaintMessages() {
  if (m_hasWindow) g_windowPort->FlushMessages();
}

void CxWindowApp::SetMouseAllowed(bool allowed) {
  // Mouse input starts allowed, because of the initial m_state.
  m_state = allowed ? (m_state | kStateMouseAllowed) : (m_state & ~kStateMouseAllowed);
}
