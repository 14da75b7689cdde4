/*
 * Turns raw platform input into the application's CxMessage values in a CxMessageQueue. Between
 * events, Translate keeps the focus, minimised, hidden, size and dropped-file state it needs.
 * Window changes become Activate and Size messages whose a values WindowProc reads: 0 restored, 1
 * minimised, 2 maximised, 3 hidden. Key presses give KeyDown messages for the special keys and
 * Char messages for characters the platform sends no text for; text events supply the rest. The
 * queue merges consecutive mouse moves and keeps at most one paint waiting.
 */
#include "base/CxInputTranslator.h"

#include "base/CxKeyCodes.h"

namespace {

// Only kind, a, b, x and y are set here.
CxMessage Make(CxMessage::Kind kind, int32_t a = 0, int32_t b = 0, int32_t x = 0, int32_t y = 0) {
  CxMessage message;
  message.kind = kind;
  message.a = a;
  message.b = b;
  message.x = x;
  message.y = y;
  return message;
}

// Decodes UTF-8 into code points; malformed bytes are skipped.
std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // extra is the count of continuation bytes the lead byte announces; a stray continuation byte
    // or a lead of 0xF8 or above gives -1.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence cut short by the end of the text skips only its lead byte; its remaining bytes
    // then fail one by one as stray continuation bytes.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    uint32_t code = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(code);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// The character the original platform generates for a key pressed with
// Control held (its control characters), or 0 for none.
int32_t ControlCharacter(int32_t virtualKey) {
  // Letters map to 1 through 26: Control+A gives 1 and Control+Z gives 26.
  if (virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + 1;
  switch (virtualKey) {
    case kVkReturn: return 10;
    case kVkBack: return 127;
    case kVkEscape: return 27;
    case 0xDB: return 27;  // [
    case 0xDC: return 28;  // backslash
    case 0xDD: return 29;  // ]
    default: return 0;
  }
}

// The plain character of a key pressed with Alt (letters and digits), or 0.
int32_t AltCharacter(int32_t virtualKey, uint32_t mods) {
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    return (mods & CxRawInput::kShift) ? virtualKey : virtualKey - 'A' + 'a';
  if (virtualKey >= '0' && virtualKey <= '9') return virtualKey;
  if (virtualKey == kVkSpace) return ' ';
  return 0;
}

}  // namespace

// --- queue --------------------------------------------------------------------------

void CxMessageQueue::Push(const CxMessage& message) {
  // Consecutive mouse moves collapse into the newest one, so a run keeps only its last position; a
  // move after any other kind is queued normally.
  if (message.kind == CxMessage::MouseMove && !m_messages.empty() && m_messages.back().kind == CxMessage::MouseMove) {
    m_messages.back() = message;
    return;
  }
  // A new paint is dropped while any paint is waiting, wherever it sits in the queue.
  if (message.kind == CxMessage::Paint) {
    for (const CxMessage& waiting : m_messages)
      if (waiting.kind == CxMessage::Paint) return;
  }
  m_messages.push_back(message);
}

bool CxMessageQueue::PopOne(CxMessage* message) {
  if (m_messages.empty()) return false;
  *message = std::move(m_messages.front());
  m_messages.pop_front();
  return true;
}

void CxMessageQueue::FlushFlushable() {
  // Rebuilt rather than erased in place; the kept messages stay in order.
  std::deque<CxMessage> kept;
  for (CxMessage& message : m_messages)
    if (!message.IsFlushable()) kept.push_back(std::move(message));
  m_messages.swap(kept);
}

// --- translation ------------------------------------------------------------------------

int32_t CxInputTranslator::KeyCode(int32_t virtualKey, uint32_t mods) {
  int32_t code = 0;
  switch (virtualKey) {
    // Control alone reports just kKeyCtrlFlag, without the Alt flag even when Alt is held.
    case kVkControl: return kKeyCtrlFlag;
    case kVkPause: code = kKeyPause; break;
    case kVkPrior: code = kKeyPageUp; break;
    case kVkNext: code = kKeyPageDown; break;
    case kVkEnd: code = kKeyEnd; break;
    case kVkHome: code = kKeyHome; break;
    case kVkLeft: code = kKeyLeft; break;
    case kVkRight: code = kKeyRight; break;
    case kVkUp: code = kKeyUp; break;
    case kVkDown: code = kKeyDown; break;
    case kVkInsert: code = kKeyInsert; break;
    case kVkDelete: code = kKeyDelete; break;
    case kVkScroll: code = kKeyScrollLock; break;
    default:
      // F1 through F12 map in order: F5 gives kKeyF1 + 4.
      if (virtualKey >= kVkF1 && virtualKey <= kVkF12) code = kKeyF1 + (virtualKey - kVkF1);
  }
  // Alt is added only to keys that have a code; unmapped keys stay 0.
  if (code && (mods & CxRawInput::kAlt)) code |= kKeyAltFlag;
  return code;
}

int32_t CxInputTranslator::CharCode(int32_t character, uint32_t mods) {
  if (mods & CxRawInput::kAlt) return character | kKeyAltFlag;
  // Control adds 64 to the control character, so Control+A (character 1) becomes 65 with
  // kKeyCtrlFlag. Alt is tested first and sends the character unchanged with kKeyAltFlag.
  if (mods & CxRawInput::kCtrl) return (character + 64) | kKeyCtrlFlag;
  return character;
}

void CxInputTranslator::Activate(bool active, CxMessageQueue* queue) {
  m_active = active;
  // ActivateApp goes first, so WindowProc has set the active bit, and may have made the screen,
  // before OnActivate or OnDeActivate runs; Activate's b carries the minimised flag.
  queue->Push(Make(CxMessage::ActivateApp, active ? 1 : 0));
  queue->Push(Make(CxMessage::Activate, active ? 1 : 0, m_minimized ? 1 : 0));
}

void CxInputTranslator::KeyDown(const CxRawInput& input, CxMessageQueue* queue) {
  // Keys outside KeyCode's table get no KeyDown message.
  if (const int32_t code = KeyCode(input.key, input.mods)) queue->Push(Make(CxMessage::KeyDown, code, 1));
  // Characters the platform sends no text for: the keys that make control
  // characters, and everything typed with Control or Alt held.
  int32_t character = 0;
  if (input.mods & CxRawInput::kAlt) {
    character = AltCharacter(input.key, input.mods);
  } else if (input.mods & CxRawInput::kCtrl) {
    character = ControlCharacter(input.key);
  } else {
    switch (input.key) {
      case kVkReturn: character = 13; break;
      case kVkEscape: character = 27; break;
      case kVkBack: character = 8; break;
      case kVkTab: character = 9; break;
      default: break;
    }
  }
  // Example: Control+C gives character 3, sent as 67 with kKeyCtrlFlag.
  if (character) queue->Push(Make(CxMessage::Char, CharCode(character, input.mods), 1));
}

void CxInputTranslator::Translate(const CxRawInput& input, CxMessageQueue* queue) {
  // Both flags are read from the window flags on every event.
  const bool rightAsLeft = (m_windowFlags & kWindowRightAsLeft) != 0;
  const bool doubleClicks = (m_windowFlags & kWindowDoubleClicks) != 0;
  switch (input.kind) {
    case CxRawInput::FocusGained:
      if (!m_active) Activate(true, queue);
      break;
    case CxRawInput::FocusLost:
      if (m_active) Activate(false, queue);
      break;
    case CxRawInput::Shown:
      // Showing undoes an earlier hide: frames run again.
      if (m_hidden) queue->Push(Make(CxMessage::Size, 0, 0, m_width, m_height));
      m_hidden = false;
      if (m_activateOnShow && !m_active) Activate(true, queue);
      break;
    case CxRawInput::Hidden:
      m_hidden = true;
      // Hiding is sent as Size 3, which WindowProc treats like minimising, so frames stop while
      // hidden.
      queue->Push(Make(CxMessage::Size, 3));
      break;
    case CxRawInput::Minimized:
      m_minimized = true;
      // Size 1 is queued before the deactivation, so the minimised bit is already set when the
      // Activate message arrives with b 1.
      queue->Push(Make(CxMessage::Size, 1));
      if (m_active) Activate(false, queue);
      break;
    case CxRawInput::Maximized:
      m_minimized = false;
      // Maximized and Restored report the size last seen in a Resized event; only Resized updates
      // it.
      queue->Push(Make(CxMessage::Size, 2, 0, m_width, m_height));
      break;
    case CxRawInput::Restored:
      m_minimized = false;
      queue->Push(Make(CxMessage::Size, 0, 0, m_width, m_height));
      break;
    case CxRawInput::Resized:
      m_width = input.x;
      m_height = input.y;
      queue->Push(Make(CxMessage::Size, 0, 0, m_width, m_height));
      break;
    case CxRawInput::Moved:
      queue->Push(Make(CxMessage::Move, 0, 0, input.x, input.y));
      break;
    case CxRawInput::Exposed: {
      // No rectangle is reported: the whole client area is repainted.
      CxMessage paint = Make(CxMessage::Paint, m_width - 1, m_height - 1, 0, 0);
      queue->Push(paint);
      break;
    }
    case CxRawInput::Close:
      queue->Push(Make(CxMessage::Close));
      break;
    case CxRawInput::Enter:
    case CxRawInput::Leave:
      break;
    case CxRawInput::KeyDown:
      KeyDown(input, queue);
      break;
    case CxRawInput::KeyUp: {
      int32_t code = KeyCode(input.key, input.mods);
      // Keys without a special code still report their release when they are printable ASCII or
      // Escape, coded through CharCode: a plain A releases as 65, and with Alt as 65 with
      // kKeyAltFlag.
      if (!code && ((input.key >= 32 && input.key <= 126) || input.key == kVkEscape))
        code = CharCode(input.key, input.mods);
      if (code) queue->Push(Make(CxMessage::KeyUp, code, 1));
      break;
    }
    case CxRawInput::Text:
      // With Control or Alt held the characters came from the key press.
      if (input.mods & (CxRawInput::kCtrl | CxRawInput::kAlt)) break;
      for (uint32_t code : CodePoints(input.text))
        if (code >= 32 && code <= 255 && code != 127) queue->Push(Make(CxMessage::Char, static_cast<int32_t>(code), 1));
      break;
    case CxRawInput::MouseMotion: {
      CxMessage move = Make(CxMessage::MouseMove, 0, 0, input.x, input.y);
      // The held buttons travel with every mouse message.
      move.buttons = input.buttons;
      queue->Push(move);
      break;
    }
    case CxRawInput::MouseDown:
    case CxRawInput::MouseUp: {
      const bool down = input.kind == CxRawInput::MouseDown;
      // A second click of a double click replaces the down, as the
      // original platform does; only windows that ask for them get them.
      const bool dbl = down && doubleClicks && input.clicks >= 2 && input.clicks % 2 == 0;
      int button = input.button;
      // With kWindowRightAsLeft the right button reports as left, double clicks included.
      if (button == CxRawInput::kRight && rightAsLeft) button = CxRawInput::kLeft;
      CxMessage::Kind kind;
      if (button == CxRawInput::kLeft) kind = dbl ? CxMessage::LDbl : down ? CxMessage::LDown : CxMessage::LUp;
      else if (button == CxRawInput::kMiddle) kind = dbl ? CxMessage::MDbl : down ? CxMessage::MDown : CxMessage::MUp;
      else if (button == CxRawInput::kRight) kind = dbl ? CxMessage::RDbl : down ? CxMessage::RDown : CxMessage::RUp;
      else break;
      // Buttons other than left, middle and right reach this point never, so they queue nothing.
      CxMessage message = Make(kind, 0, 0, input.x, input.y);
      message.buttons = input.buttons;
      queue->Push(message);
      break;
    }
    case CxRawInput::Wheel:
      // The wheel amount travels in a, taken from the input's y.
      queue->Push(Make(CxMessage::Wheel, input.y));
      break;
    case CxRawInput::DropFile:
      // Dropped names collect here until DropComplete.
      m_droppedFiles.push_back(input.text);
      break;
    case CxRawInput::DropComplete:
      // One DropFiles message carries every name of the drop; a drop without names queues nothing,
      // and the list starts empty for the next drop.
      if (!m_droppedFiles.empty()) {
        CxMessage drop = Make(CxMessage::DropFiles);
        drop.files.swap(m_droppedFiles);
        queue->Push(drop);
      }
      m_droppedFiles.clear();
      break;
  }
}
