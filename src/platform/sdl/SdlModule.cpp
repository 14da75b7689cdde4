// The entry of heartline_sdl.so: a windowed run's backends over SDL2.
#include "platform/modules/ModuleAbi.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlScreen.h"
#include "platform/sdl/SdlWindow.h"

namespace {

class SdlBackends final : public ElkWindowBackends {
public:
  CxWindowPort* Window() override { return &m_window; }
  CxScreenPort* Screen() override { return &m_screen; }
  CxAudioDevice* Audio() override { return &m_audio; }
  CxClipboard* Clipboard() override { return &m_clipboard; }
  CxKeyState* KeyState() override { return &m_keyState; }

private:
  // The screen presents into the window: made after it, gone before it.
  SdlWindow m_window;
  SdlScreen m_screen{&m_window};
  SdlAudio m_audio;
  SdlClipboard m_clipboard;
  SdlKeyState m_keyState;
};

std::unique_ptr<ElkWindowBackends> CreateSdlBackends() { return std::make_unique<SdlBackends>(); }

}  // namespace

extern "C" const ElkWindowModule* ElkSdlModule() {
  static const ElkWindowModule table{kElkModuleAbi, &CreateSdlBackends};
  return &table;
}
