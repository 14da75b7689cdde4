/*
 * Keeps the field's whole text as code points in m_chars and mirrors it as UTF-8 in m_text, while
 * the CxDrawText base holds only the visible part that is drawn. Every edit path (SetText, keys,
 * paste, caret and selection moves) changes m_chars and the caret and selection indices, then
 * Refresh picks the visible window, hands it to the base with a highlight range and places the
 * caret sprite. Layout and NearestIndex map between character indices and positions for caret
 * drawing, arrow keys and mouse hits. A press captures the mouse through hover mode and a drag
 * flag, and a timer blinks the caret.
 */
#include "ui/CxEditText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/CxClipboard.h"
#include "base/CxClock.h"
#include "base/CxKeyCodes.h"
#include "base/CxKeyState.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFontUtf8.h"

namespace {

constexpr int kCaretKey = 10;  // raw value of the caret's transparent frame

// Converts code points back to UTF-8, both for storing the text and for checking its byte length
// against CxString::kMaxLength.
std::string Encode(const std::vector<uint32_t>& chars) {
  std::string out;
  ElkUtf8Encode(chars, &out);
  return out;
}

// Takes 64-bit values so the squared pixel distances in NearestIndex cannot overflow int.
int64_t Squared(int64_t v) { return v * v; }

}  // namespace

// The allowed set starts as every printable ASCII code, 32 through 126, because the loop stops
// before 127.
CxEditText::CxEditText() : m_caretTimer(this, kCaretInterval) {
  m_inputMask = 97;
  std::string printable;
  for (char c = 32; c < 127; ++c) printable += c;
  m_allowed = printable;
}

// Stops the blink and releases any hover capture, restoring the cursor, before the field is
// destroyed.
CxEditText::~CxEditText() {
  m_caretTimer.Stop();
  if (m_hover) LeaveHover();
  // The caret is a child: detached before the sprite goes.
  if (m_caret) m_caret->Detach();
}

// Falls back to the default font when the named one is not found; the result may still be null,
// which callers treat as having nothing to measure.
CxFont* CxEditText::TextFont() const {
  CxFont* font = ElkFindFont(GetFont());
  return font ? font : ElkDefaultFont();
}

// kDefaultSize is handed to the font as size 0.
int CxEditText::TextPointSize() const { return GetPointSize() == kDefaultSize ? 0 : GetPointSize(); }

// The line advance in pixels is the font's line height plus its vertical spacing, or 12 when there
// is no font.
int CxEditText::LineHeight() {
  CxFont* font = TextFont();
  if (!font) return 12;
  return font->LineHeight(TextPointSize()) + font->GetSpacing().height;
}

// A negative value gives 0, and then Insert refuses every insertion.
void CxEditText::SetMaxLength(int characters) { m_maxLength = std::clamp(characters, 0, 0x7FFF); }

// Refreshes at once, because flags such as kPassword, kTailMode and kMultiLine change what is
// shown.
void CxEditText::SetEditFlags(uint8_t flags) {
  m_editFlags = flags;
  Refresh();
}

// ---------------------------------------------------------------------------
// Text, selection and caret

int CxEditText::SetText(const char* text) {
  // On a decoding failure the error is reported, but the decoded characters are still stored.
  if (!text) text = "";
  std::vector<uint32_t> chars;
  size_t bad = 0;
  int result = 0;
  if (!ElkUtf8Decode(text, std::strlen(text), &chars, &bad))
    result = ElkReportError(kErrInvalidArgument, "Text is not well-formed UTF-8 (byte %d)", static_cast<int>(bad));
  // The string type holds at most kMaxLength bytes; cut at a whole character.
  while (Encode(chars).size() > static_cast<size_t>(CxString::kMaxLength)) chars.pop_back();
  m_chars = std::move(chars);
  SyncText();
  // The caret is set to 0 before ClearSelection, so the anchor also becomes 0.
  m_caretIndex = 0;
  m_firstVisible = 0;
  ClearSelection();
  Refresh();
  // Key 0 marks a change that did not come from a key.
  Notify(0);
  if (IsVisible()) Show();
  return result;
}

void CxEditText::SyncText() { m_text = Encode(m_chars); }

// kNoSelectionFirst together with -1 means no selection; the anchor follows the caret so that a
// later Shift move starts from it.
void CxEditText::ClearSelection() {
  m_selFirst = kNoSelectionFirst;
  m_selLast = -1;
  m_anchor = m_caretIndex;
}

// Example: SetSelection(8, 3) on 5 characters clamps to (5, 3), swaps to 3..5, anchors at 3 and
// puts the caret at 5.
void CxEditText::SetSelection(int first, int last) {
  const int n = CharCount();
  first = std::clamp(first, 0, n);
  last = std::clamp(last, 0, n);
  if (first > last) std::swap(first, last);
  m_selFirst = first;
  m_selLast = last;
  m_anchor = first;
  m_caretIndex = last;
  Refresh();
}

void CxEditText::PlaceCaret(int index) {
  m_caretIndex = std::clamp(index, 0, CharCount());
  Refresh();
}

// With extend, the selection runs from the anchor to the new index in either direction; anchor 4
// with the caret moved to 1 selects 1..4. Without extend the selection is dropped. Nothing is
// redrawn here, so callers must Refresh.
void CxEditText::MoveCaret(int index, bool extend) {
  index = std::clamp(index, 0, CharCount());
  if (extend) {
    if (!HasSelection()) m_anchor = m_caretIndex;
    m_caretIndex = index;
    m_selFirst = std::min(m_anchor, index);
    m_selLast = std::max(m_anchor, index);
  } else {
    m_caretIndex = index;
    ClearSelection();
  }
}

// Removes [m_selFirst, m_selLast) and leaves the caret where the selection began.
void CxEditText::DeleteSelection() {
  if (!HasSelection()) return;
  m_chars.erase(m_chars.begin() + m_selFirst, m_chars.begin() + m_selLast);
  m_caretIndex = m_selFirst;
  ClearSelection();
}

// The byte size is checked first. Then, only when a maximum width is set and a font exists, the
// width of the text as shown (asterisks in password mode) must stay strictly below m_maxWidth.
bool CxEditText::WouldFit(const std::vector<uint32_t>& chars) const {
  // The whole text must stay within what a CxString holds, or it would be
  // cut in the middle of a character.
  if (Encode(chars).size() > static_cast<size_t>(CxString::kMaxLength)) return false;
  if (m_maxWidth <= 0) return true;
  CxFont* font = TextFont();
  if (!font) return true;
  std::vector<uint32_t> shown = chars;
  if (m_editFlags & kPassword) std::fill(shown.begin(), shown.end(), '*');
  return ElkLayoutWidth(font, shown.data(), shown.size(), TextPointSize()) < m_maxWidth;
}

// Codes 192–255 depend only on kHighLatin and skip the allowed set. Code 0 is refused before
// strchr, which would otherwise match the terminator. Any other code must appear as a byte in
// m_allowed.
bool CxEditText::Accepts(uint32_t code) const {
  if (code >= 192 && code <= 255) return (m_editFlags & kHighLatin) != 0;
  if (code == 0 || code > 127) return false;
  return std::strchr(m_allowed.c_str(), static_cast<int>(code)) != nullptr;
}

// Replaces the selection, if any, with chars at the caret. The whole insertion is refused when it
// exceeds m_maxLength or fails WouldFit. Uppercasing applies to the whole resulting text, not only
// to the new characters.
void CxEditText::Insert(const std::vector<uint32_t>& chars) {
  // Everything is tried on a copy, so a refused insertion changes nothing.
  std::vector<uint32_t> next = m_chars;
  int caret = m_caretIndex;
  if (HasSelection()) {
    next.erase(next.begin() + m_selFirst, next.begin() + m_selLast);
    caret = m_selFirst;
  }
  // Length is counted in code points after the selection is removed; with a maximum of 10 and 9
  // characters of which 2 are selected, 7 remain, so up to 3 may go in.
  if (static_cast<int>(next.size() + chars.size()) > m_maxLength) return;
  next.insert(next.begin() + caret, chars.begin(), chars.end());
  if (m_editFlags & kUpperCase)
    for (uint32_t& c : next)
      if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (!WouldFit(next)) return;
  m_chars = std::move(next);
  // The caret lands just after the inserted run.
  m_caretIndex = caret + static_cast<int>(chars.size());
  ClearSelection();
}

void CxEditText::Copy(bool cut) {
  // A password's characters never leave the field.
  if (!HasSelection() || (m_editFlags & kPassword)) return;
  const std::vector<uint32_t> part(m_chars.begin() + m_selFirst, m_chars.begin() + m_selLast);
  // A cut deletes only after the clipboard has taken the text, so a failed copy loses nothing.
  if (!ElkClipboard().SetText(Encode(part))) return;
  if (cut) DeleteSelection();
}

// Clipboard text that is not well-formed UTF-8 is ignored entirely.
void CxEditText::Paste() {
  std::string text;
  if (!ElkClipboard().GetText(&text) || !ElkUtf8IsWellFormed(text.data(), text.size())) return;
  std::vector<uint32_t> pasted;
  ElkUtf8Decode(text.data(), text.size(), &pasted);
  // Pasted text passes the same gate as typed text: only characters the
  // field accepts, and no more than fit.
  std::vector<uint32_t> kept;
  // room is how many characters may still go in once the selection is replaced; a maximum of 20
  // with 15 characters, 5 of them selected, gives 10.
  const int room = m_maxLength - (CharCount() - (HasSelection() ? m_selLast - m_selFirst : 0));
  for (uint32_t c : pasted) {
    if (static_cast<int>(kept.size()) >= room) break;
    const bool lineFeed = c == '\n' && (m_editFlags & kMultiLine);
    if (lineFeed || Accepts(c)) kept.push_back(c);
  }
  // The longest head of it that still fits (the width only grows with it).
  auto fits = [&](size_t count) {
    // The trial text is built the way Insert builds it, with the selection replaced at the caret,
    // using the first count kept characters, and WouldFit judges it.
    std::vector<uint32_t> trial = m_chars;
    int caret = m_caretIndex;
    if (HasSelection()) {
      trial.erase(trial.begin() + m_selFirst, trial.begin() + m_selLast);
      caret = m_selFirst;
    }
    trial.insert(trial.begin() + caret, kept.begin(), kept.begin() + static_cast<long>(count));
    return WouldFit(trial);
  };
  // Binary search for the largest count that fits. mid rounds up so that low = mid always makes
  // progress. With 5 kept and 3 fitting: mid 3 fits, so low = 3; mid 4 fails, so high = 3; the
  // search stops at 3.
  size_t low = 0, high = kept.size();
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (fits(mid)) low = mid;
    else high = mid - 1;
  }
  kept.resize(low);
  // Insert repeats the length and fit checks and applies uppercasing.
  if (!kept.empty()) Insert(kept);
}

// ---------------------------------------------------------------------------
// Keys

void CxEditText::OnKeyHit(int key, int flags) {
  // A field that is not editable hands every key to the base unchanged.
  if (!(m_editFlags & kEditable)) {
    CxDrawText::OnKeyHit(key, flags);
    return;
  }
  const bool shift = ElkIsKeyHeld(kKeyShiftFlag);
  const bool ctrl = ElkIsKeyHeld(kKeyCtrlFlag);
  const bool multiLine = (m_editFlags & kMultiLine) != 0;
  const bool clipboard = (m_editFlags & kClipboard) != 0;
  // Snapshot restored when the key's edit leaves text that is not well-formed.
  const std::vector<uint32_t> before = m_chars;
  bool passed = false;
  // pass forwards the key and records that it did, so kPassKeys does not send the same key a
  // second time.
  auto pass = [&] {
    passed = true;
    CxDrawText::OnKeyHit(key, flags);
  };

  switch (key) {
    case kKeyBack:
      if (HasSelection()) {
        DeleteSelection();
      } else if (m_caretIndex > 0) {
        m_chars.erase(m_chars.begin() + (m_caretIndex - 1));
        --m_caretIndex;
        ClearSelection();
      }
      break;
    case kKeyEnter:
      // Ctrl+Enter inserts a line feed even in a single-line field.
      if (multiLine || ctrl) {
        if (CharCount() < m_maxLength) Insert({'\n'});
      } else {
        pass();
      }
      break;
    case kKeyEnd:
    case kKeyHome: {
      int target = key == kKeyEnd ? CharCount() : 0;
      // In a word-wrapped multi-line field, Home and End stop at the start or end of the caret's
      // wrapped line; with Ctrl held they go to the start or end of the whole text.
      if (multiLine && (GetTextFlags() & kTextWordWrap) && !ctrl) {
        const std::vector<Place> places = Layout();
        // Layout returns CharCount() + 1 places, so any caret index from 0 to CharCount() has a
        // place.
        const int line = places[static_cast<size_t>(m_caretIndex)].line;
        int i = m_caretIndex;
        if (key == kKeyEnd) {
          while (i + 1 < static_cast<int>(places.size()) && places[static_cast<size_t>(i + 1)].line == line) ++i;
        } else {
          while (i > 0 && places[static_cast<size_t>(i - 1)].line == line) --i;
        }
        target = i;
      }
      MoveCaret(target, shift);
      break;
    }
    case kKeyLeft: MoveCaret(m_caretIndex - 1, shift); break;
    case kKeyRight: MoveCaret(m_caretIndex + 1, shift); break;
    // Up and Down choose, on the line above or below, the index whose x is closest to the caret's
    // x. Ties keep the first such index. When no index lies on that line, the caret does not move.
    case kKeyUp:
    case kKeyDown:
      if (!multiLine) {
        pass();
        break;
      }
      {
        const std::vector<Place> places = Layout();
        const Place from = places[static_cast<size_t>(m_caretIndex)];
        const int line = from.line + (key == kKeyUp ? -1 : 1);
        int best = -1;
        for (size_t i = 0; i < places.size(); ++i) {
          if (places[i].line != line) continue;
          if (best < 0 || std::abs(places[i].x - from.x) < std::abs(places[static_cast<size_t>(best)].x - from.x))
            best = static_cast<int>(i);
        }
        if (best >= 0) MoveCaret(best, shift);
      }
      break;
    case kKeyDelete:
      if (HasSelection()) {
        DeleteSelection();
      } else if (m_caretIndex < CharCount()) {
        m_chars.erase(m_chars.begin() + m_caretIndex);
        ClearSelection();
      }
      break;
    // Ctrl combinations arrive as the key code with kKeyCtrlFlag added, in either letter case.
    case kKeyCtrlFlag | 'C':
    case kKeyCtrlFlag | 'c':
    case kKeyCtrlFlag | 'X':
    case kKeyCtrlFlag | 'x':
      if (clipboard) Copy(key == (kKeyCtrlFlag | 'X') || key == (kKeyCtrlFlag | 'x'));
      else pass();
      break;
    case kKeyCtrlFlag | 'V':
    case kKeyCtrlFlag | 'v':
      if (clipboard) Paste();
      else pass();
      break;
    case kKeyTab:
    case kKeyEscape: pass(); break;
    default:
      // Codes 0–127 and 192–255 are typed characters, and every other code goes to the base. A
      // full field still takes a character when it will replace a selection.
      if ((key >= 0 && key <= 127) || (key >= 192 && key <= 255)) {
        const uint32_t code = static_cast<uint32_t>(key);
        if (Accepts(code) && (CharCount() < m_maxLength || HasSelection())) Insert({code});
      } else {
        pass();
      }
      break;
  }

  // Every edit keeps the text well-formed: the inserted units are checked
  // characters, so a failure here means the key's work is undone.
  const std::string encoded = Encode(m_chars);
  if (!ElkUtf8IsWellFormed(encoded.data(), encoded.size())) {
    m_chars = before;
    // The snapshot may be shorter than the current text, so the caret is clamped into it.
    m_caretIndex = std::min(m_caretIndex, CharCount());
    ClearSelection();
  }
  SyncText();
  // An empty range, such as an extend that ends back on the anchor, is stored as the no-selection
  // pair.
  if (!HasSelection()) {
    m_selFirst = kNoSelectionFirst;
    m_selLast = -1;
  }
  Refresh();
  Notify(key);
  if (IsVisible()) Show();
  // Keys already sent on by pass are not forwarded again.
  if ((m_editFlags & kPassKeys) && !passed) CxDrawText::OnKeyHit(key, flags);
}

// Tells the parent of a change, giving kNotifyCode, the field's handle and the key.
void CxEditText::Notify(int key) {
  if (CxDisplayObject* parent = GetParent())
    parent->OnNotify(kNotifyCode, static_cast<int>(GetHandle()), key, 0);
}

// ---------------------------------------------------------------------------
// Layout and drawing

std::vector<CxEditText::Place> CxEditText::Layout() {
  // Only the visible part is laid out; in single-line mode its index 0 is text index
  // m_firstVisible.
  const int first = (m_editFlags & kMultiLine) ? 0 : m_firstVisible;
  std::vector<uint32_t> shown;
  ElkUtf8Decode(GetVisibleText().c_str(), static_cast<size_t>(GetVisibleText().Length()), &shown);
  // The extra place stands for the position after the last visible character.
  std::vector<Place> places(shown.size() + 1);
  CxFont* font = TextFont();
  const int size = TextPointSize();
  const bool wrapped = (m_editFlags & kMultiLine) && (GetTextFlags() & kTextWordWrap);
  std::vector<uint32_t> laid = shown;
  std::vector<int> source(shown.size());
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int>(i);
  // Wrapping may add line breaks to laid; source maps each laid character back to its visible
  // index, and entries below 0 have no visible character, so they get no place.
  if (wrapped && font) ElkWrapText(&laid, GetWidth() - 8, font, size, '\n', &source);
  Place at;
  for (size_t k = 0; k < laid.size(); ++k) {
    if (source[k] >= 0) places[static_cast<size_t>(source[k])] = at;
    if (laid[k] == '\n' && wrapped) {
      ++at.line;
      at.x = 0;
    } else if (font) {
      // x advances by the width of each character measured on its own.
      at.x += ElkLayoutWidth(font, &laid[k], 1, size);
    }
  }
  places.back() = at;
  // Indices of the whole text before the visible part have no place: the
  // caller asks only for visible ones, so they are pinned to the start.
  std::vector<Place> all(static_cast<size_t>(CharCount()) + 1, places.front());
  for (size_t i = 0; i < places.size() && first + i < all.size(); ++i) all[first + i] = places[i];
  // Indices past the visible part share the end place. With 20 characters, first 5 and 10 visible,
  // indices 0–4 get the start place, 5–15 their own places and 16–20 the end place.
  for (size_t i = first + places.size(); i < all.size(); ++i) all[i] = places.back();
  return all;
}

CxPoint CxEditText::CaretPoint(int index) {
  const std::vector<Place> places = Layout();
  const Place p = places[static_cast<size_t>(std::clamp(index, 0, CharCount()))];
  return CxPoint{m_caretOffset.x + p.x, m_caretOffset.y + p.line * LineHeight()};
}

// Picks the candidate index with the smallest squared distance. A single-line field compares x
// only, while a multi-line field also compares y with each line's middle. Ties keep the lower
// index.
int CxEditText::NearestIndex(const CxPoint& point) {
  const std::vector<Place> places = Layout();
  const bool multiLine = (m_editFlags & kMultiLine) != 0;
  const int lineHeight = LineHeight();
  const int from = multiLine ? 0 : m_firstVisible;
  const int to = multiLine ? CharCount() : std::min(CharCount(), m_firstVisible + ElkUtf8CharCount(GetVisibleText()));
  int best = from;
  int64_t bestDistance = INT64_MAX;
  for (int i = from; i <= to && i < static_cast<int>(places.size()); ++i) {
    const Place& p = places[static_cast<size_t>(i)];
    const int64_t dx = point.x - (m_caretOffset.x + p.x);
    int64_t distance = Squared(dx);
    if (multiLine) distance += Squared(point.y - (m_caretOffset.y + p.line * lineHeight + lineHeight / 2));
    if (distance < bestDistance) bestDistance = distance, best = i;
  }
  return best;
}

// Picks the visible window by mode: a multi-line field shows everything, tail mode shows the
// longest end that fits in GetWidth() - 8 pixels, and otherwise a window of m_visibleCount
// characters scrolls just enough to keep the caret inside it.
void CxEditText::Refresh() {
  const int n = CharCount();
  m_caretIndex = std::clamp(m_caretIndex, 0, n);
  std::vector<uint32_t> shown = m_chars;
  if (m_editFlags & kPassword) std::fill(shown.begin(), shown.end(), '*');
  CxFont* font = TextFont();
  const int size = TextPointSize();
  int first = 0, count = n;
  if (m_editFlags & kMultiLine) {
    first = 0;
  } else if (m_editFlags & kTailMode) {
    // Characters are counted from the end while the total width stays within room; with room 100
    // and characters 30 wide, three fit, so first = n - 3.
    const int room = GetWidth() - 8;
    int width = 0;
    first = n;
    while (first > 0 && font) {
      const int w = ElkLayoutWidth(font, &shown[static_cast<size_t>(first - 1)], 1, size);
      if (width + w > room) break;
      width += w;
      --first;
    }
  } else {
    // The window length is measured as how many "W"s fit in the width, or 10 when no width can be
    // measured; OnResize sets it back to -1 so it is measured again.
    if (m_visibleCount < 1 && GetWidth() > 0) {
      const int w = font ? font->TextWidth("W", size) : 0;
      m_visibleCount = w > 0 ? GetWidth() / w : 10;
    }
    const int visible = std::max(m_visibleCount, 0);
    first = std::clamp(m_firstVisible, 0, n);
    // Scrolls left when the caret lies before the window and right when it lies past its end; with
    // visible 10, first 0 and caret 14, first becomes 4.
    if (m_caretIndex < first) first = m_caretIndex;
    if (m_caretIndex > first + visible) first = m_caretIndex - visible;
    count = std::min(visible, n - first);
  }
  if (m_editFlags & kTailMode && !(m_editFlags & kMultiLine)) count = n - first;
  m_firstVisible = first;
  const std::vector<uint32_t> part(shown.begin() + first, shown.begin() + first + count);
  // The base gets only the visible part, masked with asterisks in password mode.
  CxDrawText::SetText(Encode(part).c_str());

  // The selection is moved into visible indices and clipped to the window; with first 4, selection
  // 2..7 is highlighted as 0..3.
  if (HasSelection()) {
    const int a = std::max(m_selFirst - first, 0);
    const int b = std::min(m_selLast - first, count);
    if (a < b) SetHighlight(a, b);
    else SetHighlight(kNoSelectionFirst, -1);
  } else {
    SetHighlight(kNoSelectionFirst, -1);
  }

  UpdateCaret();
}

// The caret is shown only in an editable, visible field; in single-line mode its index must also
// lie within the window, the end included.
void CxEditText::UpdateCaret() {
  if (!m_caret) return;
  const int shown = ElkUtf8CharCount(GetVisibleText());
  const bool inView = (m_editFlags & kMultiLine) ||
                      (m_caretIndex >= m_firstVisible && m_caretIndex <= m_firstVisible + shown);
  if ((m_editFlags & kEditable) && IsVisible() && inView) m_caret->Show(CaretPoint(m_caretIndex), kTopLeft);
  else m_caret->Hide();
}

int CxEditText::Draw(CxRenderTarget* target, const CxRect& clip) { return CxDrawText::Draw(target, clip); }

void CxEditText::OnResize(const CxSize& size) {
  m_visibleCount = -1;  // measured again for the new width
  CxDrawText::OnResize(size);
  Refresh();
}

// The caret is placed again after the base has moved the field.
void CxEditText::Show(int x, int y, int anchor) {
  CxDrawText::Show(x, y, anchor);
  UpdateCaret();
}

// Hiding releases the hover capture and ends any drag, so a hidden field keeps no mouse state.
void CxEditText::Hide() {
  if (m_hover) LeaveHover();
  m_dragging = false;
  if (m_caret) m_caret->Hide();
  CxDrawText::Hide();
}

// ---------------------------------------------------------------------------
// Caret

int CxEditText::MakeCaret(int height, uint32_t argb) {
  // Builds an 8-bit surface holding two frames side by side: a left part filled with the colour
  // and a right part filled with kCaretKey, which the colour key makes transparent. Advancing the
  // frame therefore blinks the caret.
  if (height < 1) height = 1;
  std::unique_ptr<CxDrawSurface> surface(new (std::nothrow) CxDrawSurface);
  if (!surface || surface->Create(4, height, 8) != 0)
    return ReportError(kErrOutOfMemory, "Could not allocate a new CxDrawSurface for cursor caret");
  const uint32_t colour = surface->MakeColor(argb);
  const CxRect left{0, 0, 1, height - 1};
  const CxRect right{2, 0, 3, height - 1};
  surface->FillRect(&left, colour);
  surface->FillRect(&right, kCaretKey);
  std::unique_ptr<CxSprite> caret(new (std::nothrow) CxSprite);
  if (!caret) return ReportError(kErrOutOfMemory, "Could not allocate a new CxSprite for cursor caret");
  caret->SetSurface(std::move(surface), 2);
  caret->SetColorKey(kCaretKey);
  SetCaret(std::move(caret));
  return 0;
}

// Any previous caret is detached first. A new caret gets z-order 0, becomes a child of this field
// and starts a blink timer that never ends.
void CxEditText::SetCaret(std::unique_ptr<CxSprite> caret) {
  if (m_caret) m_caret->Detach();
  m_caret = std::move(caret);
  if (!m_caret) {
    m_caretTimer.Stop();
    return;
  }
  m_caret->SetZOrder(0);
  m_caret->AttachTo(this);
  m_caretTimer.SetInterval(kCaretInterval);
  m_caretTimer.Start(CxTimer::kNoEnd);
  m_caretTimer.SetLastFire(ElkClock().Ticks());  // the first blink one interval from now
  Refresh();
}

// Each tick moves the caret sprite on by one frame, which switches between the two frames of a
// caret from MakeCaret.
void CxEditText::OnTimer(CxTimerCallBack* timer) {
  if (timer == &m_caretTimer && m_caret) m_caret->NextFrame();
}

// ---------------------------------------------------------------------------
// Mouse

void CxEditText::EnterHover() {
  // Does nothing on repeated calls, so the cursor is saved only once and LeaveHover restores the
  // one in use before the field took the mouse; BeginModal is paired with EndModal in LeaveHover.
  if (m_hover) return;
  m_hover = true;
  m_savedCursor = CxCursorManager::GetCursor();
  CxCursorManager::SetCursor(kTextBeamCursor);
  BeginModal();
}

void CxEditText::LeaveHover() {
  if (!m_hover) return;
  m_hover = false;
  m_dragging = false;
  EndModal();
  CxCursorManager::SetCursor(m_savedCursor);
}

bool CxEditText::IsUnderMouse(const CxPoint& point) const {
  // A field hidden with its parent while it held the mouse lets go at the next event.
  return IsShown() && CxRect::FromSize(0, 0, GetWidth(), GetHeight()).Contains(point);
}

// Order matters: a drag extends the selection even outside the field; otherwise being inside takes
// the mouse, and leaving it passes the move on.
void CxEditText::OnMouseMove(int flags, const CxPoint& point) {
  const bool inside = IsUnderMouse(point);
  if (m_dragging && IsShown()) {
    MoveCaret(NearestIndex(point), true);
    Refresh();
    return;
  }
  if (inside && IsEnabled()) {
    EnterHover();
    return;
  }
  if (m_hover) {
    // The field held the mouse only to see it leave; whatever lies under
    // the pointer now gets the move.
    LeaveHover();
    // The move is dispatched again in screen coordinates after the capture has ended.
    CxDisplayTree::DispatchMouse(CxDisplayTree::kMove, flags, LocalToScreen(point));
    return;
  }
  CxDrawText::OnMouseMove(flags, point);
}

void CxEditText::OnLButtonDown(int flags, const CxPoint& point) {
  const bool inside = IsUnderMouse(point);
  // A press outside while the field holds the mouse releases it and dispatches the press again, so
  // the control under the pointer receives it.
  if (!inside && m_hover) {
    LeaveHover();
    CxDisplayTree::DispatchMouse(CxDisplayTree::kLDown, flags, LocalToScreen(point));
    return;
  }
  if (!IsEnabled()) {
    CxDrawText::OnLButtonDown(flags, point);
    return;
  }
  SetFocus();
  const int index = NearestIndex(point);
  // Shift+click extends from the anchor; a plain click places the caret and drops the selection.
  if (ElkIsKeyHeld(kKeyShiftFlag)) {
    MoveCaret(index, true);
  } else {
    m_caretIndex = index;
    ClearSelection();
  }
  Refresh();
  // Hover mode keeps the mouse, so moves during the drag reach this field even outside it.
  EnterHover();
  m_dragging = true;
}

void CxEditText::OnLButtonUp(int flags, const CxPoint& point) {
  if (!m_dragging) {
    CxDrawText::OnLButtonUp(flags, point);
    return;
  }
  // A release ends the drag, and the mouse stays held only while the pointer is still over the
  // field.
  m_dragging = false;
  if (!IsUnderMouse(point)) LeaveHover();
}
