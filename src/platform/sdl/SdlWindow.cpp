/*
 * Wraps one SDL2 window and turns SDL's events into the engine's messages. Create starts SDL video
 * when first needed and makes a hidden window. It then configures the translator and sets the idle
 * pacer from the display's refresh rate. TranslateEvent maps each SDL event to a CxRawInput and
 * hands it to m_translator, which fills m_queue. Pump drains SDL's queue this way, and PollOne
 * pops one message or waits for input, paced. The keyboard grab is recomputed from the hook wish,
 * full screen and focus whenever one of them changes.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "core/CxLog.h"

namespace {

// Modifier bits of a key event. SDL's global state is already past the
// whole batch of pumped events, so each key event's own record is used.
uint32_t ModsOf(uint16_t mod) {
  // Each KMOD mask covers both the left and right keys.
  uint32_t mods = 0;
  if (mod & KMOD_SHIFT) mods |= CxRawInput::kShift;
  if (mod & KMOD_CTRL) mods |= CxRawInput::kCtrl;
  if (mod & KMOD_ALT) mods |= CxRawInput::kAlt;
  return mods;
}

// SDL's current modifiers, used for events that carry none of their own.
uint32_t Mods() { return ModsOf(static_cast<uint16_t>(SDL_GetModState())); }

// The original platform's button-state word.
uint32_t ButtonState() {
  // Read from SDL's current mouse and modifier state rather than from the event. For a batch of
  // pumped events it therefore reflects the state after the whole batch.
  const uint32_t sdl = SDL_GetMouseState(nullptr, nullptr);
  const SDL_Keymod mod = SDL_GetModState();
  uint32_t state = 0;
  if (sdl & SDL_BUTTON_LMASK) state |= 0x01;
  if (sdl & SDL_BUTTON_RMASK) state |= 0x02;
  if (mod & KMOD_SHIFT) state |= 0x04;
  if (mod & KMOD_CTRL) state |= 0x08;
  if (sdl & SDL_BUTTON_MMASK) state |= 0x10;
  return state;
}

}  // namespace

// Returns 0 for any key without a mapping, and TranslateEvent then drops the key event. Example:
// SDLK_c gives 'A' + 2 = 'C', and SDLK_KP_3 gives kVkNumpad0 + 3.
int SdlKeyToVirtualKey(int key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  // Digit keys keep their ASCII value.
  if (key >= SDLK_0 && key <= SDLK_9) return key;
  if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return kVkNumpad0 + 1 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT: case SDLK_RALT: return kVkMenu;
    case SDLK_PAUSE: return kVkPause;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_SCROLLLOCK: return kVkScroll;
    case SDLK_KP_0: return kVkNumpad0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    default: return 0;
  }
}

SdlWindow::SdlWindow() {
  // Set before SDL starts: SIGTERM must end the process (a room may refuse
  // a quit request), the screen saver is switched by the application itself,
  // and double clicks use a small box as on the original platform.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
}

// Video is quit only if this window started it, which balances its single SDL_InitSubSystem call.
SdlWindow::~SdlWindow() {
  Destroy();
  if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Starts SDL video once; later calls return true. A failure leaves video unstarted, so the next
// call tries again.
bool SdlWindow::IsVideoAvailable() {
  if (!m_videoStarted) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      ElkLog("SDL video could not start: %s", SDL_GetError());
      return false;
    }
    m_videoStarted = true;
  }
  return true;
}

bool SdlWindow::ReadDesktopMetrics(int* width, int* height, int* bitsPerPixel) {
  if (!IsVideoAvailable()) return false;
  SDL_DisplayMode mode;
  // Reads the desktop mode of display 0 only.
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  *bitsPerPixel = SDL_BITSPERPIXEL(mode.format);
  return true;
}

// Any earlier window is destroyed first. With kWindowSpecialFullScreen, the display's usable area
// replaces the requested rectangle; kWindowCentre overrides only the position.
bool SdlWindow::Create(const CxWindowDesc& desc) {
  Destroy();
  if (!IsVideoAvailable()) return false;
  uint32_t flags = SDL_WINDOW_HIDDEN;  // shown by Show, as the application decides
  if (!(desc.flags & kWindowTitleBar)) flags |= SDL_WINDOW_BORDERLESS;
  if (desc.flags & kWindowSizingFrame) flags |= SDL_WINDOW_RESIZABLE;
  CxRect rect = desc.clientRect;
  if (desc.flags & kWindowSpecialFullScreen) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) rect = CxRect::FromSize(usable.x, usable.y, usable.w, usable.h);
  }
  const int x = (desc.flags & kWindowCentre) ? SDL_WINDOWPOS_CENTERED : rect.left;
  const int y = (desc.flags & kWindowCentre) ? SDL_WINDOWPOS_CENTERED : rect.top;
  m_window = SDL_CreateWindow(desc.title.c_str(), x, y, rect.Width(), rect.Height(), flags);
  if (!m_window) {
    ElkLog("SDL_CreateWindow failed: %s", SDL_GetError());
    return false;
  }
  m_translator.SetWindowFlags(desc.flags);
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(m_window);
  // Example: a 60 Hz display gives 16 ms between idle frames and 144 Hz gives 6 ms; an unknown
  // rate counts as 60 Hz.
  m_pacer.SetInterval(IdlePacer::IntervalForRefresh(
      display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0));
  // These drivers never report focus: showing the window activates it.
  const char* driver = SDL_GetCurrentVideoDriver();
  m_translator.SetActivateOnShow(driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0));
  // Any messages the translator produces for this input are dropped along with the scratch queue.
  CxRawInput size;
  size.kind = CxRawInput::Resized;
  size.x = rect.Width();
  size.y = rect.Height();
  CxMessageQueue scratch;  // tells the translator the client size only
  m_translator.Translate(size, &scratch);
  return true;
}

void SdlWindow::InstallKeyboardHook() {
  m_keyboardHook = true;
  UpdateKeyboardGrab();
}

void SdlWindow::RemoveKeyboardHook() {
  m_keyboardHook = false;
  UpdateKeyboardGrab();
}

// The grab holds only while the hook is wanted, the window is full screen and the window has input
// focus. It is recomputed from the hook setters and from size and focus events.
void SdlWindow::UpdateKeyboardGrab() {
  if (!m_window) return;
  const uint32_t flags = SDL_GetWindowFlags(m_window);
  const bool fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  const bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  SDL_SetWindowKeyboardGrab(m_window, m_keyboardHook && fullScreen && focused ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::WarpMouse(int x, int y) {
  if (m_window) SDL_WarpMouseInWindow(m_window, x, y);
}

// The grab is released before the window goes, and queued messages for the old window are dropped.
void SdlWindow::Destroy() {
  if (!m_window) return;
  SDL_SetWindowKeyboardGrab(m_window, SDL_FALSE);
  SDL_DestroyWindow(m_window);
  m_window = nullptr;
  m_queue.Clear();
}

// Every input starts with SDL's current modifiers; key and text events replace them with their
// own. Events with no mapping return early and never reach the translator.
void SdlWindow::TranslateEvent(const SDL_Event& event) {
  CxRawInput input;
  input.mods = Mods();
  switch (event.type) {
    case SDL_QUIT:
      input.kind = CxRawInput::Close;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN: input.kind = CxRawInput::Shown; break;
        case SDL_WINDOWEVENT_HIDDEN: input.kind = CxRawInput::Hidden; break;
        case SDL_WINDOWEVENT_EXPOSED: input.kind = CxRawInput::Exposed; break;
        case SDL_WINDOWEVENT_MOVED:
          input.kind = CxRawInput::Moved;
          input.x = event.window.data1;
          input.y = event.window.data2;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdateKeyboardGrab();  // full screen came or went
          input.kind = CxRawInput::Resized;
          input.x = event.window.data1;
          input.y = event.window.data2;
          break;
        case SDL_WINDOWEVENT_MINIMIZED: input.kind = CxRawInput::Minimized; break;
        case SDL_WINDOWEVENT_MAXIMIZED: input.kind = CxRawInput::Maximized; break;
        case SDL_WINDOWEVENT_RESTORED: input.kind = CxRawInput::Restored; break;
        case SDL_WINDOWEVENT_ENTER: input.kind = CxRawInput::Enter; break;
        case SDL_WINDOWEVENT_LEAVE: input.kind = CxRawInput::Leave; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          input.kind = CxRawInput::FocusGained;
          UpdateKeyboardGrab();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          input.kind = CxRawInput::FocusLost;
          UpdateKeyboardGrab();
          break;
        case SDL_WINDOWEVENT_CLOSE: input.kind = CxRawInput::Close; break;
        default: return;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      input.kind = event.type == SDL_KEYDOWN ? CxRawInput::KeyDown : CxRawInput::KeyUp;
      input.mods = ModsOf(event.key.keysym.mod);
      m_keyMods = input.mods;  // the text that follows a key press was typed with these
      input.key = SdlKeyToVirtualKey(event.key.keysym.sym);
      input.repeat = event.key.repeat != 0;
      if (!input.key) return;
      break;
    case SDL_TEXTINPUT:
      input.kind = CxRawInput::Text;
      // Text carries the modifiers of the latest key event, the press that typed it.
      input.mods = m_keyMods;
      input.text = event.text.text;
      break;
    case SDL_MOUSEMOTION:
      input.kind = CxRawInput::MouseMotion;
      input.x = event.motion.x;
      input.y = event.motion.y;
      input.buttons = ButtonState();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      input.kind = event.type == SDL_MOUSEBUTTONDOWN ? CxRawInput::MouseDown : CxRawInput::MouseUp;
      input.x = event.button.x;
      input.y = event.button.y;
      input.clicks = event.button.clicks;
      input.buttons = ButtonState();
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: input.button = CxRawInput::kLeft; break;
        case SDL_BUTTON_MIDDLE: input.button = CxRawInput::kMiddle; break;
        case SDL_BUTTON_RIGHT: input.button = CxRawInput::kRight; break;
        default: return;
      }
      break;
    case SDL_MOUSEWHEEL:
      input.kind = CxRawInput::Wheel;
      // A flipped wheel is negated so that a positive y means the same direction either way.
      input.y = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      break;
    case SDL_DROPFILE:
      input.kind = CxRawInput::DropFile;
      if (event.drop.file) input.text = event.drop.file;
      // SDL allocates the dropped path and the receiver frees it; the path has already been copied
      // into input.text.
      SDL_free(event.drop.file);
      break;
    case SDL_DROPCOMPLETE:
      input.kind = CxRawInput::DropComplete;
      break;
    default:
      return;
  }
  m_translator.Translate(input, &m_queue);
}

// Translates every event SDL has pending, without waiting.
void SdlWindow::Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) TranslateEvent(event);
}

// Messages already pumped are served first. Only when none is pending does it wait, at most the
// pacer's remaining time, for one SDL event; that event and any that follow are translated. Ending
// without a message marks the idle tick, which starts the next interval. Example: interval 16,
// last idle at 1000, now 1005 gives a wait of at most 11 ms.
bool SdlWindow::PollOne(CxMessage* message) {
  Pump();
  if (m_queue.PopOne(message)) return true;
  // With no window there is nothing to wait for, and the idle tick is left unchanged.
  if (!m_window) return false;
  const uint32_t wait = m_pacer.WaitAt(SDL_GetTicks());
  SDL_Event event;
  if (wait > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(wait))) {
    TranslateEvent(event);
    Pump();
    if (m_queue.PopOne(message)) return true;
  }
  m_pacer.MarkIdle(SDL_GetTicks());
  return false;
}

// Pumps first, so events already waiting in SDL are in the queue when it is flushed.
void SdlWindow::FlushMessages() {
  Pump();
  m_queue.FlushFlushable();
}

void SdlWindow::Show(ShowCommand command) {
  if (!m_window) return;
  switch (command) {
    case kShow: SDL_ShowWindow(m_window); break;
    case kHide: SDL_HideWindow(m_window); break;
    case kMinimize: SDL_MinimizeWindow(m_window); break;
    case kMaximize: SDL_MaximizeWindow(m_window); break;
    case kRestore: SDL_RestoreWindow(m_window); break;
  }
}

void SdlWindow::SetClientRect(const CxRect& rect) {
  if (!m_window) return;
  SDL_SetWindowPosition(m_window, rect.left, rect.top);
  SDL_SetWindowSize(m_window, rect.Width(), rect.Height());
}

// The rectangle is always at the origin; only the size comes from SDL, and it is 0x0 without a
// window.
CxRect SdlWindow::GetClientRect() {
  int w = 0, h = 0;
  if (m_window) SDL_GetWindowSize(m_window, &w, &h);
  return CxRect::FromSize(0, 0, w, h);
}

CxRect SdlWindow::GetWindowRect() {
  int x = 0, y = 0, w = 0, h = 0;
  if (m_window) {
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &w, &h);
  }
  return CxRect::FromSize(x, y, w, h);
}

void SdlWindow::SetCapture(bool captured) { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); }

// Quit goes straight into the queue, past the translator, and reaches the engine through PollOne.
void SdlWindow::PostQuit() {
  CxMessage quit;
  quit.kind = CxMessage::Quit;
  m_queue.Push(quit);
}

// Returns false without showing anything when the video driver is headless, or when neither
// DISPLAY nor WAYLAND_DISPLAY is set to a non-empty value. The headless check uses the running
// video driver, or SDL_VIDEODRIVER before video starts. Otherwise the result is SDL's message box,
// which has a parent window when one exists and shows null texts as empty.
bool SdlWindow::ShowSystemErrorBox(const char* caption, const char* text) {
  auto isHeadless = [](const char* driver) {
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
  };
  if (m_videoStarted ? isHeadless(SDL_GetCurrentVideoDriver()) : isHeadless(std::getenv("SDL_VIDEODRIVER")))
    return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "", m_window) == 0;
}
