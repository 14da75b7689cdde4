// The edit field driven by arbitrary keys and clipboard texts (the clipboard
// is outside data: whatever another program put there). Whatever comes in,
// the field must keep its promises: its text stays well-formed UTF-8 and
// within the maximum length and the string type's size, only characters the
// field accepts get in by typing, and the caret and the selection stay
// inside the text.
//
// Input: the edit flags, the maximum length and the maximum width (one byte
// each), then operations of one byte each: 0xF0 puts the bytes up to the
// next 0xFF on the clipboard, 0xF1 toggles Shift, 0xF2 toggles Control,
// 0xF3 clicks at the next two bytes; other bytes pick a key.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/CxClipboard.h"
#include "base/CxKeyCodes.h"
#include "base/CxKeyState.h"
#include "core/CxError.h"
#include "core/CxLog.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFont.h"
#include "graphics/CxFontUtf8.h"
#include "ui/CxEditText.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Keys the low bytes stand for: the named keys, then characters.
int KeyFor(uint8_t byte) {
  static const int kNamed[] = {kKeyBack,  kKeyEnter, kKeyEnd,    kKeyHome,   kKeyLeft,  kKeyRight,
                               kKeyUp,    kKeyDown,  kKeyDelete, kKeyTab,    kKeyEscape,
                               kKeyCtrlFlag | 'C', kKeyCtrlFlag | 'x', kKeyCtrlFlag | 'V', kKeyF1};
  const int named = static_cast<int>(sizeof kNamed / sizeof kNamed[0]);
  if (byte < named) return kNamed[byte];
  return byte;  // characters 15–239, accented ones included
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    ElkSetErrorCallback(nullptr);
    ElkSetLogToStderr(false);
    ElkMakeDefaultFont();
    CxDisplayTree::SetUp(CxSize{320, 200}, 1);
    return true;
  }();
  (void)ready;
  if (size < 3) return 0;
  ElkMemoryClipboard().Clear();
  ElkHeldKeys().ReleaseAll();

  CxEditText edit;
  edit.Create(10, 10, 160, 40, CxDisplayTree::Root(), 0);
  edit.SetEditFlags(data[0] | CxEditText::kEditable);
  if (data[0] & 0x01) edit.SetTextFlags(0x80);  // multi-line fields wrap
  const int maxLength = data[1] == 0 ? 0x7FFF : data[1];
  edit.SetMaxLength(maxLength);
  edit.SetMaxWidth(data[2] < 16 ? 0 : data[2] * 4);
  edit.MakeCaret(12, 0xFF000000u);
  edit.Show();

  bool shift = false, ctrl = false;
  for (size_t i = 3; i < size; ++i) {
    const uint8_t op = data[i];
    if (op == 0xF0) {
      std::string text;
      while (++i < size && data[i] != 0xFF) text += static_cast<char>(data[i]);
      ElkClipboard().SetText(text);
      continue;
    }
    if (op == 0xF1 || op == 0xF2) {
      bool& held = op == 0xF1 ? shift : ctrl;
      held = !held;
      ElkHeldKeys().SetHeld(op == 0xF1 ? kKeyShiftFlag : kKeyCtrlFlag, held);
      continue;
    }
    if (op == 0xF3 && i + 2 < size) {
      const CxPoint at{data[i + 1] % 170, data[i + 2] % 50};
      i += 2;
      edit.OnLButtonDown(1, at);
      edit.OnMouseMove(1, CxPoint{at.y * 3, at.x % 45});
      edit.OnLButtonUp(0, at);
      continue;
    }
    edit.OnKeyHit(KeyFor(op), 1);

    const CxString text = edit.GetText();
    Check(ElkUtf8IsWellFormed(text.c_str(), static_cast<size_t>(text.Length())));
    Check(text.Length() <= CxString::kMaxLength);
    Check(edit.CharCount() == ElkUtf8CharCount(text.c_str()));
    Check(edit.CharCount() <= maxLength);
    Check(edit.GetCaretIndex() >= 0 && edit.GetCaretIndex() <= edit.CharCount());
    if (edit.HasSelection()) Check(edit.GetSelectionFirst() >= 0 && edit.GetSelectionLast() <= edit.CharCount());
    // Without the accented letters only printable ASCII gets in, and line
    // feeds (Enter in multi-line fields, Ctrl+Enter in any).
    if (!(data[0] & CxEditText::kHighLatin))
      for (const char* c = text.c_str(); *c; ++c) Check((*c >= 32 && *c <= 126) || *c == '\n');
  }
  // Drawn as it ended.
  CxDrawSurface screen;
  screen.Create(320, 200, 32);
  edit.Draw(&screen, CxRect{0, 0, 159, 39});
  ElkHeldKeys().ReleaseAll();
  return 0;
}
