#include "app/CxDisplayApp.h"

#include "base/CxKeyCodes.h"
#include "core/CxLog.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDisplayObject.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxFont.h"
#include "graphics/CxScreenPort.h"
#include "graphics/CxScreenSurface.h"
#include "ui/CxCommonMessageBox.h"

CxDisplayApp::CxDisplayApp(const CxAppDescriptor& descriptor) : CxWindowApp(descriptor) {}

void CxDisplayApp::Create() {
  CxPoint size;
  GetPoint("Engine.Window", "InternalSize", &size, CxPoint{-1, -1});
  m_internalSize = CxSize{size.x, size.y};
  CxWindowApp::Create();
}

void CxDisplayApp::Initialize() {
  CxWindowApp::Initialize();
  // The font system: loaders by extension and the built-in default font.
  ElkRegisterEngineFontLoaders();
  ElkMakeDefaultFont();
  m_previousErrorCallback =
      ElkSetErrorCallback([this](int code, const char* text) { return OnDisplayError(code, text); });
  m_errorHandlerInstalled = true;
  // The display tree exists from here on; the screen, made at the first
  // activation, is adopted then. Rooms and the console made before it are
  // already in the tree: on some desktops the focus (and so the first
  // activation) arrives only after the first frames have run.
  if (HasWindow() && !CxDisplayTree::Root()) CxDisplayTree::SetUp(DrawingSize(GetAppWidth(), GetAppHeight()), 1);
}

CxSize CxDisplayApp::DrawingSize(int screenWidth, int screenHeight) const {
  const bool internal = m_internalSize.width > 0 && m_internalSize.height > 0;
  return internal ? m_internalSize : CxSize{screenWidth, screenHeight};
}

void CxDisplayApp::OnScreenCreated() {
  CxScreenSurface* screen = GetScreen();
  CxDrawSurface* back = screen->GetSurface();
  CxDisplayTree::SetUp(DrawingSize(back->GetWidth(), back->GetHeight()), screen->GetBufferCount());
}

void CxDisplayApp::DrawFrame() {
  CxScreenSurface* screen = GetScreen();
  if (!screen || !CxDisplayTree::Root()) return;
  const std::vector<CxRect>& rects = CxDisplayTree::RedrawDirty(screen->GetSurface());
  if (!IsMinimized()) screen->Present(&rects);
}

void CxDisplayApp::OnSize(const CxSize& size) {
  CxScreenSurface* screen = GetScreen();
  if (!screen || (m_state & kStateDirectDrawScreen)) return;
  CxDrawSurface* back = screen->GetSurface();
  if (back->GetWidth() == size.width && back->GetHeight() == size.height) return;
  DestroyScreen();
  m_screen = CreateScreen(size.width, size.height, GetAppDepth());
  if (m_screen) OnScreenCreated();
}

void CxDisplayApp::OnPaint(const CxRect& rect) {
  CxDisplayTree::AddDirtyRect(rect);
  Redraw();
}

CxPoint CxDisplayApp::ToRootPoint(const CxPoint& windowPoint) const {
  // The screen port gives the point in the back buffer's pixels (a full
  // screen larger than the buffer is scaled there); from the buffer to the
  // tree only the internal size remains to be applied.
  CxPoint point = ElkScreenPort() ? ElkScreenPort()->WindowToBuffer(windowPoint) : windowPoint;
  const CxDisplayObject* root = CxDisplayTree::Root();
  const CxDrawSurface* back = GetScreen() ? GetScreen()->GetSurface() : nullptr;
  const int bufferWidth = back ? back->GetWidth() : GetAppWidth();
  const int bufferHeight = back ? back->GetHeight() : GetAppHeight();
  if (root && bufferWidth > 0 && bufferHeight > 0 &&
      (root->GetWidth() != bufferWidth || root->GetHeight() != bufferHeight)) {
    point.x = point.x * root->GetWidth() / bufferWidth;
    point.y = point.y * root->GetHeight() / bufferHeight;
  }
  return point;
}

void CxDisplayApp::OnMouseMessage(const CxMessage& message) {
  const CxPoint point = ToRootPoint(CxPoint{message.x, message.y});
  CxCursorManager::SetMousePosition(point);
  const int flags = static_cast<int>(message.buttons);
  using Tree = CxDisplayTree::MouseEvent;
  Tree event;
  switch (message.kind) {
    case CxMessage::MouseMove: event = CxDisplayTree::kMove; break;
    case CxMessage::Wheel: event = CxDisplayTree::kWheel; break;
    case CxMessage::LDown: event = CxDisplayTree::kLDown; break;
    case CxMessage::LUp: event = CxDisplayTree::kLUp; break;
    case CxMessage::LDbl: event = CxDisplayTree::kLDbl; break;
    case CxMessage::MDown: event = CxDisplayTree::kMDown; break;
    case CxMessage::MUp: event = CxDisplayTree::kMUp; break;
    case CxMessage::MDbl: event = CxDisplayTree::kMDbl; break;
    case CxMessage::RDown: event = CxDisplayTree::kRDown; break;
    case CxMessage::RUp: event = CxDisplayTree::kRUp; break;
    case CxMessage::RDbl: event = CxDisplayTree::kRDbl; break;
    default: return;
  }
  CxDisplayTree::DispatchMouse(event, flags, point, message.a);
}

void CxDisplayApp::OnKeyHit(int key, int repeat) {
  CxDisplayTree::DispatchKeyHit(key, repeat);
  const bool altQ = key == (kKeyAltFlag | 'Q') || key == (kKeyAltFlag | 'q');
  const bool altF4 = key == (kKeyAltFlag | (kKeyF1 + 3));
  if (altQ || altF4) RequestQuit();
  if (key == (kKeyAltFlag | 'V') || key == (kKeyAltFlag | 'v')) ShowVersionBox();
}

void CxDisplayApp::ShowVersionBox() {
  if (!EnsureDisplay()) return;
  const CxString text = CxString::Format("%s v%d.%02d build %d\n%s", GetName().c_str(), GetMajorVersion(),
                                         GetMinorVersion(), GetBuildNumber(), GetBuildDate().c_str());
  ElkMessageBox("Product Version", text, "Ok", nullptr);
}

bool CxDisplayApp::EnsureDisplay() {
  // Errors may come before the first activation made the screen (while
  // Initialize runs): the box needs the display, so it is made now.
  if (HasWindow() && !GetScreen()) {
    m_screen = CreateScreen(GetAppWidth(), GetAppHeight(), GetAppDepth());
    if (m_screen) OnScreenCreated();
  }
  return GetScreen() && CxDisplayTree::Root();
}

void CxDisplayApp::OnKeyUp(int key, int repeat) { CxDisplayTree::DispatchKeyUp(key, repeat); }

void CxDisplayApp::Shutdown() {
  CxDisplayTree::TearDown();
  ElkFreeAllFonts();
  ElkFreeDefaultFont();
  if (m_errorHandlerInstalled) {
    ElkSetErrorCallback(std::move(m_previousErrorCallback));
    m_previousErrorCallback = nullptr;
    m_errorHandlerInstalled = false;
  }
  CxWindowApp::Shutdown();
}

CxDisplayApp::ErrorBoxChoice CxDisplayApp::ShowErrorBox(const char* caption, const char* text) {
  ElkLog("%s: %s", caption, text);
  // Without any display (no window) the error stays in the log.
  if (!EnsureDisplay()) return kContinue;
  CxCursorManager::ShowCursor();
  const int choice = ElkMessageBox(caption, text, "Continue", "Quit");
  CxCursorManager::HideCursor();
  return choice == 1 ? kQuit : kContinue;
}

int CxDisplayApp::OnDisplayError(int code, const char* text) {
  if (ShowErrorBox(ElkErrorName(code), text) == kQuit) {
    // Later errors are only counted; the run ends through Run's guard.
    ElkSetErrorCallback(nullptr);
    throw CxTextException("DisplayAppError");
  }
  return 0;
}
