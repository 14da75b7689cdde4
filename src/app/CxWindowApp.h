#pragma once
// The application level that owns the platform window: creating it from the
// options, taking its messages one per main-loop iteration and turning them
// into the application's input operations, activation and minimising.

#include <memory>

#include "app/CxApp.h"
#include "base/CxWindowPort.h"
#include "core/CxRect.h"

class CxScreenSurface;

class CxWindowApp : public CxApp {
public:
  // State bits.
  enum StateBits {
    kStateCaptured = 0x01,
    kStateActive = 0x02,
    kStateWindowedScreen = 0x04,
    kStateDirectDrawScreen = 0x08,
    kStateMouseAllowed = 0x10,
    kStateMinimized = 0x20,
  };

  explicit CxWindowApp(const CxAppDescriptor& descriptor);

  /// The application when it has a window level, else nullptr.
  static CxWindowApp* Get() { return dynamic_cast<CxWindowApp*>(CxApp::Get()); }
  ~CxWindowApp() override;

  bool IdleStep() override;
  void Create() override;
  void Initialize() override;
  void Shutdown() override;
  void Destroy() override;

  /// Desktop width, height and depth; 13 "Call to ::GetDC(NULL) failed" on failure.
  virtual int ReadDesktopMetrics();
  virtual void ShowAppWindow();
  virtual void HideAppWindow();
  virtual void MinimizeAppWindow();
  virtual void MaximizeAppWindow();
  virtual void RestoreAppWindow();
  virtual void CenterAppWindow();
  virtual void MoveAppWindow(int x, int y);
  virtual void SetAppWindowRect(const CxRect& rect, int depth);
  virtual void FlushPaintMessages();
  /// The pending paint and input messages, as FlushPaintMessages.
  void DiscardPendingMessages() override { FlushPaintMessages(); }
  virtual int WindowProc(const CxMessage& message);
  virtual void OnMove(const CxPoint& point) {}
  virtual void OnSize(const CxSize& size) {}
  virtual void OnKeyHit(int key, int repeat) {}
  virtual void OnKeyUp(int key, int repeat) {}
  virtual void OnMouseMessage(const CxMessage& message) {}
  virtual void OnPaint(const CxRect& rect) {}
  virtual void OnActivate() {}
  virtual void OnDeActivate() {}
  virtual void OnActivateApp(bool active);
  virtual void OnDropFiles(const std::vector<std::string>& files) {}
  virtual bool CreateAppWindow(const CxRect& rect);
  virtual void DestroyAppWindow();
  /// A windowed screen of the client size; nullptr when it cannot be made.
  virtual std::unique_ptr<CxScreenSurface> CreateScreen(int width, int height, int depth);
  virtual void DestroyScreen();
  CxScreenSurface* GetScreen() const { return m_screen.get(); }
  /// Called once a new screen exists (the display level adopts it).
  virtual void OnScreenCreated() {}

  CxRect GetWindowRect() const { return m_windowRect; }
  CxRect GetClientRect() const { return m_clientRect; }
  int GetAppWidth() const { return m_clientRect.Width(); }
  int GetAppHeight() const { return m_clientRect.Height(); }
  int GetAppDepth() const { return m_depth; }
  int GetDesktopWidth() const { return m_desktopWidth; }
  int GetDesktopHeight() const { return m_desktopHeight; }
  int GetDesktopDepth() const { return m_desktopDepth; }
  int GetWindowFlags() const { return m_windowFlags; }
  int GetState() const { return m_state; }
  bool IsMinimized() const { return (m_state & kStateMinimized) != 0; }
  void SetMouseAllowed(bool allowed);
  bool IsMouseAllowed() const { return (m_state & kStateMouseAllowed) != 0; }

  /// The window backend in use (borrowed; main() or a test owns it).
  static void SetWindowPort(CxWindowPort* port);
  static CxWindowPort* GetWindowPort();

protected:
  bool HasWindow() const { return m_hasWindow; }

  CxRect m_creationRect;
  CxRect m_windowRect;
  CxRect m_clientRect;
  int m_depth = 32;
  int m_desktopWidth = 0;
  int m_desktopHeight = 0;
  int m_desktopDepth = 0;
  int m_windowFlags = 0;
  int m_state = kStateMouseAllowed;

  std::unique_ptr<CxScreenSurface> m_screen;

private:
  void RefreshRects();
  /// Until the display can show errors in its own box (and again after it
  /// is gone), errors also go to the system's message box.
  void InstallSystemErrorBox();
  void RemoveSystemErrorBox();

  bool m_hasWindow = false;
  bool m_systemErrorBoxInstalled = false;
};
