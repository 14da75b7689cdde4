#pragma once
// A display application on the null platform for widget tests: it runs the
// real main-loop iteration, so scripted window messages reach widgets the
// way a player's input does (window procedure, display tree, focus, modal
// object), and timers run on the manual clock.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CxDisplayApp.h"
#include "base/CxKeyState.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "support/AppHarness.h"
#include "ui/CxCommonMessageBox.h"

/// A container that records what its children report and the keys they pass on.
class RecordingPanel : public CxSprite {
public:
  struct Note {
    int code, widget, value, extra;
  };
  void OnNotify(int a, int b, int c, int d) override { notes.push_back({a, b, c, d}); }
  void OnKeyHit(int key, int flags) override { keys.push_back(key); }
  /// The values of the notes with this code, in order.
  std::vector<int> Values(int code) const {
    std::vector<int> values;
    for (const Note& note : notes)
      if (note.code == code) values.push_back(note.value);
    return values;
  }
  std::vector<Note> notes;
  std::vector<int> keys;
};

/// The display application drawing every frame, with a hook run at every
/// frame, also inside modal loops (so a test can answer a dialog while it runs).
class StageApp : public CxDisplayApp {
public:
  using CxDisplayApp::CxDisplayApp;
  void OnFrame() override {
    Redraw();
    ++frames;
    if (onFrame) onFrame();
  }
  std::function<void()> onFrame;
  int frames = 0;
};

class WidgetStage {
public:
  WidgetStage() : app(harness.Descriptor()) {
    ElkSetMessageBoxResponder(nullptr);  // widget tests see the real boxes
    app.Create();
    app.Initialize();
    // In place of the display's error box, which would wait for a player:
    // an unexpected error fails the test instead.
    errors.emplace();
    Pump();  // the activation pair makes the screen and the display tree
  }
  ~WidgetStage() {
    ElkHeldKeys().ReleaseAll();
    errors.reset();
    app.Shutdown();
    app.Destroy();
  }
  WidgetStage(const WidgetStage&) = delete;
  WidgetStage& operator=(const WidgetStage&) = delete;

  /// Runs iterations until every queued message was taken, then one more.
  void Pump() {
    while (harness.window.Pending() > 0) app.IdleStep();
    app.IdleStep();
  }
  /// Runs iterations for about ms milliseconds of the manual clock.
  void Wait(int ms) {
    for (int t = 0; t < ms; t += m_frameStep) app.IdleStep();
  }
  /// Milliseconds the clock moves per iteration (16 at first).
  void SetFrameStep(int ms) {
    m_frameStep = ms;
    harness.clock.SetFrameStep(static_cast<uint32_t>(ms));
  }
  void Key(int code) {
    harness.window.Push(CxMessage::KeyDown, code, 1);
    Pump();
  }
  /// Keys with Shift held, as the key-state query reports it.
  void ShiftKey(int code) {
    ElkHeldKeys().SetHeld(0x40000000, true);
    Key(code);
    ElkHeldKeys().SetHeld(0x40000000, false);
  }
  void Type(const std::string& text) {
    for (unsigned char c : text) harness.window.Push(CxMessage::Char, c);
    Pump();
  }
  void Move(int x, int y) { Mouse(CxMessage::MouseMove, x, y); }
  void Down(int x, int y) { Mouse(CxMessage::LDown, x, y, 1); }
  void Up(int x, int y) { Mouse(CxMessage::LUp, x, y); }
  void Click(int x, int y) {
    Move(x, y);
    Down(x, y);
    Up(x, y);
  }
  void DoubleClick(int x, int y) {
    Click(x, y);
    Mouse(CxMessage::LDbl, x, y, 1);
    Up(x, y);
  }
  void Wheel(int x, int y, int steps) {
    CxMessage m;
    m.kind = CxMessage::Wheel;
    m.x = x, m.y = y, m.a = steps;
    harness.window.Push(m);
    Pump();
  }
  CxDisplayObject* Root() { return CxDisplayTree::Root(); }

  /// Queues the messages of a click at (x, y), for hooks that must not pump.
  void QueueClick(int x, int y) { harness.window.PushClick(x, y); }

  AppHarness harness;
  StageApp app;
  std::optional<ErrorRecorder> errors;

  /// A strip of frames × (width × height) opaque 32-bit cells, cell i
  /// filled with grey level 40 × (i + 1): a button or thumb picture.
  static std::unique_ptr<CxDrawSurface> Strip(int frames, int width, int height) {
    auto surface = std::make_unique<CxDrawSurface>();
    surface->Create(frames * width, height, 32);
    for (int i = 0; i < frames; ++i) {
      const uint32_t level = static_cast<uint32_t>(40 * (i + 1));
      const CxRect cell = CxRect::FromSize(i * width, 0, width, height);
      surface->FillRect(&cell, 0xFF000000u | level << 16 | level << 8 | level);
    }
    return surface;
  }

private:
  int m_frameStep = 16;

  void Mouse(CxMessage::Kind kind, int x, int y, uint32_t buttons = 0) {
    CxMessage m;
    m.kind = kind;
    m.x = x, m.y = y, m.buttons = buttons;
    harness.window.Push(m);
    Pump();
  }
};
