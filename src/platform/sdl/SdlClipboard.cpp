/*
 * Clipboard text and held-key queries over SDL2. Both answer "no" until SDL's video subsystem has
 * been started. SetText and GetText pass strings through SDL's clipboard, and GetText copies SDL's
 * allocated text and then frees it. IsKeyHeld answers the three modifier flags from SDL's modifier
 * state and five named keys from SDL's keyboard array; any other code counts as not held.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

#include "base/CxKeyCodes.h"

bool SdlClipboard::SetText(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

// *text is written only when a non-empty clipboard text exists; on false it keeps its earlier
// value.
bool SdlClipboard::GetText(std::string* text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return false;
  char* copy = SDL_GetClipboardText();
  if (!copy) return false;
  // SDL answers a failure with an empty text, which is as good as none.
  const bool any = copy[0] != '\0';
  if (any) *text = copy;
  SDL_free(copy);
  return any;
}

bool SdlKeyState::IsKeyHeld(int code) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  // Each modifier mask covers the left and right keys, so either Shift, Ctrl or Alt counts.
  const SDL_Keymod mods = SDL_GetModState();
  switch (code) {
    case kKeyShiftFlag: return (mods & KMOD_SHIFT) != 0;
    case kKeyCtrlFlag: return (mods & KMOD_CTRL) != 0;
    case kKeyAltFlag: return (mods & KMOD_ALT) != 0;
    default: break;
  }
  SDL_Scancode scancode;
  switch (code) {
    case kKeyLeft: scancode = SDL_SCANCODE_LEFT; break;
    case kKeyRight: scancode = SDL_SCANCODE_RIGHT; break;
    case kKeyUp: scancode = SDL_SCANCODE_UP; break;
    case kKeyDown: scancode = SDL_SCANCODE_DOWN; break;
    case kKeyEscape: scancode = SDL_SCANCODE_ESCAPE; break;
    default: return false;
  }
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  // The scancode is checked against the array length SDL reports before it is used as an index.
  return keys && scancode < count && keys[scancode] != 0;
}
