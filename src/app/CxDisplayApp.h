#pragma once
// The application level that owns the drawing: the internal size of the
// game's drawing area and, once the graphics exist, the display tree and
// its presentation. It installs the display error handler, which offers
// "Continue" or "Quit" for every reported error.

#include "app/CxWindowApp.h"
#include "core/CxError.h"

class CxDisplayApp : public CxWindowApp {
public:
  explicit CxDisplayApp(const CxAppDescriptor& descriptor);

  void Create() override;
  void Initialize() override;
  void Shutdown() override;
  void OnScreenCreated() override;
  void OnSize(const CxSize& size) override;
  void OnPaint(const CxRect& rect) override;
  void OnKeyHit(int key, int repeat) override;
  void OnKeyUp(int key, int repeat) override;
  void OnMouseMessage(const CxMessage& message) override;

  virtual void Redraw() { DrawFrame(); }
  /// Draws the dirty parts of the display tree and presents them.
  virtual void DrawFrame();
  /// A window point in the display root's coordinates.
  CxPoint ToRootPoint(const CxPoint& windowPoint) const;

  enum ErrorBoxChoice { kContinue, kQuit };
  /// Logs one error and shows it to the player in the engine's message box
  /// with "Continue" and "Quit" (the cursor shown meanwhile). Without a
  /// window the error is only logged and play continues.
  virtual ErrorBoxChoice ShowErrorBox(const char* caption, const char* text);
  /// The "Product Version" box of Alt+V: name, version, build and build date.
  virtual void ShowVersionBox();

  /// "Engine.Window"/"InternalSize"; (−1, −1) when the window size is used.
  CxSize GetInternalSize() const { return m_internalSize; }

private:
  /// Makes the screen when it does not exist yet (a message box may be
  /// needed before the first activation); false without a window.
  bool EnsureDisplay();
  /// The display tree's size: the internal size when one is set.
  CxSize DrawingSize(int screenWidth, int screenHeight) const;
  int OnDisplayError(int code, const char* text);

  CxSize m_internalSize{-1, -1};
  CxErrorCallback m_previousErrorCallback;
  bool m_errorHandlerInstalled = false;
};
