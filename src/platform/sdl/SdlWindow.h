#pragma once
// The application window over SDL2: creation from the window flags, SDL's
// events turned into window messages by the shared translator, show
// states, capture. SDL's signal handlers are off, so SIGTERM always ends
// the process even when a room refuses to quit.

#include <cstdint>

#include "base/CxInputTranslator.h"
#include "base/CxWindowPort.h"
#include "platform/sdl/IdlePacer.h"

struct SDL_Window;
union SDL_Event;

class SdlWindow final : public CxWindowPort {
public:
  SdlWindow();
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool ReadDesktopMetrics(int* width, int* height, int* bitsPerPixel) override;
  /// Also sets the idle pacing to the display's refresh rate.
  bool Create(const CxWindowDesc& desc) override;
  void Destroy() override;
  /// With nothing pending, waits for input up to the rest of the frame
  /// interval since the last idle iteration (see IdlePacer).
  bool PollOne(CxMessage* message) override;
  void FlushMessages() override;
  void Show(ShowCommand command) override;
  void SetClientRect(const CxRect& rect) override;
  CxRect GetClientRect() override;
  CxRect GetWindowRect() override;
  void SetCapture(bool captured) override;
  void PostQuit() override;
  /// SDL's own message box, only where a desktop is there to show it: never
  /// on the dummy and off-screen drivers or without a display, where it
  /// would fail or block a run nobody watches.
  bool ShowSystemErrorBox(const char* caption, const char* text) override;
  /// SDL's keyboard grab, taken while the window is full screen and focused
  /// and dropped otherwise (a windowed game leaves the system keys alone).
  void InstallKeyboardHook() override;
  void RemoveKeyboardHook() override;
  void WarpMouse(int x, int y) override;

  SDL_Window* GetSdlWindow() const { return m_window; }
  /// Whether SDL video could be started (no display: false).
  bool IsVideoAvailable();
  /// 0 turns idle pacing off; Create sets it from the display.
  void SetIdleInterval(uint32_t ms) { m_pacer.SetInterval(ms); }
  uint32_t GetIdleInterval() const { return m_pacer.GetInterval(); }

private:
  void Pump();
  void TranslateEvent(const SDL_Event& event);
  void UpdateKeyboardGrab();

  SDL_Window* m_window = nullptr;
  bool m_videoStarted = false;
  bool m_keyboardHook = false;
  uint32_t m_keyMods = 0;  // modifiers of the last key event
  CxInputTranslator m_translator;
  CxMessageQueue m_queue;
  IdlePacer m_pacer;
};

/// The original platform's virtual-key code for an SDL key; 0 for none.
int SdlKeyToVirtualKey(int sdlKey);
