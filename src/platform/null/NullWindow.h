#pragma once
// A window that exists only as a queue of scripted messages. Creating it
// queues the activation pair a newly shown foreground window receives.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/CxWindowPort.h"

class NullWindow final : public CxWindowPort {
public:
  NullWindow(int desktopWidth = 1024, int desktopHeight = 768, int desktopDepth = 32);

  bool ReadDesktopMetrics(int* width, int* height, int* bitsPerPixel) override;
  bool Create(const CxWindowDesc& desc) override;
  void Destroy() override;
  bool PollOne(CxMessage* message) override;
  void FlushMessages() override;
  void Show(ShowCommand command) override;
  void SetClientRect(const CxRect& rect) override { m_client = rect; }
  CxRect GetClientRect() override { return CxRect::FromSize(0, 0, m_client.Width(), m_client.Height()); }
  CxRect GetWindowRect() override { return m_client; }
  void SetCapture(bool captured) override { m_captured = captured; }
  void PostQuit() override { Push(CxMessage::Quit); }
  /// Keeps the box (caption, text) as shown and closed at once.
  bool ShowSystemErrorBox(const char* caption, const char* text) override;
  void InstallKeyboardHook() override { m_keyboardHook = true; }
  void RemoveKeyboardHook() override { m_keyboardHook = false; }
  /// Queues the MouseMove the move causes.
  void WarpMouse(int x, int y) override;
  bool IsKeyboardHookInstalled() const { return m_keyboardHook; }
  struct Warp {
    int x, y;
    uint32_t tick;  // the clock when it was asked for
  };
  const std::vector<Warp>& Warps() const { return m_warps; }

  /// Queues a message as if the user or the system had sent it.
  void Push(const CxMessage& message) { m_queue.push_back(message); }
  void Push(CxMessage::Kind kind, int a = 0, int b = 0, int x = 0, int y = 0);
  /// Queues a left click at a client point: move there, press, release.
  void PushClick(int x, int y);
  int Pending() const { return static_cast<int>(m_queue.size()); }
  bool IsCreated() const { return m_created; }
  bool IsVisible() const { return m_visible; }
  int CreateCount() const { return m_createCount; }
  /// Refuse the next Create (window creation failure).
  void FailNextCreate() { m_failNextCreate = true; }
  /// Off: showing the window activates nothing, as on desktops where the
  /// focus comes later; the test pushes the activation itself.
  void SetActivateOnShow(bool on) { m_activateOnShow = on; }
  struct SystemBox {
    std::string caption, text;
  };
  const std::vector<SystemBox>& SystemErrorBoxes() const { return m_systemBoxes; }

private:
  std::deque<CxMessage> m_queue;
  std::vector<SystemBox> m_systemBoxes;
  CxRect m_client;
  int m_desktopWidth, m_desktopHeight, m_desktopDepth;
  int m_createCount = 0;
  bool m_created = false;
  bool m_visible = false;
  bool m_captured = false;
  bool m_failNextCreate = false;
  bool m_activateOnShow = true;
  bool m_keyboardHook = false;
  std::vector<Warp> m_warps;
};
