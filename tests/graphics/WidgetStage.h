#pragma once
// A display application on the null platform for widget tests: it runs the
// real main-loop iteration, so scripted window messages reach widgets the
// way a player's input does (window procedure, display tree, focus, modal
// object), and timers run on the manual clock.

#include <string>

#include "app/CxDisplayApp.h"
#include "app/CxKeyState.h"
#include "graphics/CxDisplayTree.h"
#include "support/AppHarness.h"

class WidgetStage {
public:
  WidgetStage() : app(harness.Descriptor()) {
    app.Create();
    app.Initialize();
    Pump();  // the activation pair makes the screen and the display tree
  }
  ~WidgetStage() {
    ElkHeldKeys().ReleaseAll();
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
    for (int t = 0; t < ms; t += 16) app.IdleStep();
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

  AppHarness harness;
  CxDisplayApp app;

private:
  void Mouse(CxMessage::Kind kind, int x, int y, uint32_t buttons = 0) {
    CxMessage m;
    m.kind = kind;
    m.x = x, m.y = y, m.buttons = buttons;
    harness.window.Push(m);
    Pump();
  }
};
