#pragma once
// An editable text field: a CxDrawText that shows the visible part of its
// text and edits the whole of it with the keyboard (caret, selection,
// clipboard) and the mouse. Indices count characters of the UTF-8 text.
// After every key the parent is told OnNotify(3, field handle, key, 0);
// SetText tells it with key 0. The field handle is the sprite's GetHandle().

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CxTimer.h"
#include "core/CxString.h"
#include "graphics/CxDrawText.h"

class CxEditText : public CxDrawText, public CxTimerListener {
public:
  enum EditFlags : uint8_t {
    kMultiLine = 0x01,    // Enter inserts a line feed
    kPassKeys = 0x02,     // every key also goes on to the parent
    kEditable = 0x04,     // keys edit the text and the caret is shown
    kTailMode = 0x08,     // the visible part is the end of the text that fits
    kUpperCase = 0x10,    // a–z become A–Z after each typed character
    kPassword = 0x20,     // every character is shown as "*"
    kHighLatin = 0x40,    // character codes 192–255 are accepted too
    kClipboard = 0x80,    // Ctrl+C, Ctrl+X and Ctrl+V work
  };
  static constexpr int kNotifyCode = 3;
  static constexpr int kNoSelectionFirst = 999999999;
  static constexpr int kCaretInterval = 250;  // ms per blink
  static constexpr int kTextBeamCursor = 2;

  CxEditText();
  ~CxEditText() override;

  int Draw(CxRenderTarget* target, const CxRect& clip) override;
  void OnKeyHit(int key, int flags) override;
  void OnMouseMove(int flags, const CxPoint& point) override;
  void OnLButtonDown(int flags, const CxPoint& point) override;
  /// Ends the mouse capture that a press began.
  void OnLButtonUp(int flags, const CxPoint& point) override;
  void Show(int x, int y, int anchor) override;
  using CxDrawText::Show;
  void Hide() override;
  void OnResize(const CxSize& size) override;
  /// Stores the whole text (ill-formed bytes become U+FFFD, reported as
  /// 16), puts the caret at 0, clears the selection, notifies the parent
  /// with key 0 and shows the field.
  int SetText(const char* text) override;
  /// The whole text (the drawn text is only its visible part).
  CxString GetText() const override { return m_text; }

  void OnTimer(CxTimerCallBack* timer) override;

  /// A blinking caret of 4 × height pixels: frame 0 in colour (ARGB), frame
  /// 1 transparent. Error 1 when the surface or sprite cannot be made.
  int MakeCaret(int height, uint32_t argb);
  /// Attaches caret (nullptr removes the caret) and starts the blink timer.
  void SetCaret(std::unique_ptr<CxSprite> caret);
  CxSprite* GetCaret() const { return m_caret.get(); }
  /// Moves the caret to character index (clamped) and redraws it.
  void PlaceCaret(int index);
  int GetCaretIndex() const { return m_caretIndex; }
  void SetCaretOffset(const CxPoint& offset) { m_caretOffset = offset; }
  /// Characters a key may insert, as bytes (initially codes 32–126).
  void SetAllowedChars(const char* characters) { m_allowed = characters ? characters : ""; }
  const CxString& GetAllowedChars() const { return m_allowed; }
  /// In characters; at most 0x7FFF.
  void SetMaxLength(int characters);
  int GetMaxLength() const { return m_maxLength; }
  /// In pixels; 0 for no limit.
  void SetMaxWidth(int pixels) { m_maxWidth = pixels < 0 ? 0 : pixels; }
  void SetEditFlags(uint8_t flags);
  uint8_t GetEditFlags() const { return m_editFlags; }

  /// Selects characters [first, last) (clamped); the caret goes to last.
  void SetSelection(int first, int last);
  bool HasSelection() const { return m_selFirst != kNoSelectionFirst && m_selLast != -1 && m_selFirst < m_selLast; }
  int GetSelectionFirst() const { return m_selFirst; }
  int GetSelectionLast() const { return m_selLast; }
  void ClearSelection();
  int GetFirstVisible() const { return m_firstVisible; }
  /// What is drawn: the visible part, "*" per character in password mode.
  CxString GetVisibleText() const { return CxDrawText::GetText(); }
  int CharCount() const { return static_cast<int>(m_chars.size()); }

protected:
  /// The caret's position for character index, in the field's coordinates.
  CxPoint CaretPoint(int index);

private:
  struct Place {
    int line = 0;
    int x = 0;
  };
  /// The visible part laid out: one place per visible index (first visible
  /// to the end of the visible part, inclusive).
  std::vector<Place> Layout();
  int NearestIndex(const CxPoint& point);
  int LineHeight();
  CxFont* TextFont() const;
  int TextPointSize() const;

  /// Whether one more typed code may go in (allowed set, length, width).
  bool Accepts(uint32_t code) const;
  bool WouldFit(const std::vector<uint32_t>& chars) const;
  void Insert(const std::vector<uint32_t>& chars);
  void DeleteSelection();
  void MoveCaret(int index, bool extend);
  void Copy(bool cut);
  void Paste();
  /// The steps after every key: the visible part, the caret, the selection.
  void Refresh();
  void SyncText();
  /// Shows the caret where the caret index is, or hides it when it is out of view.
  void UpdateCaret();
  void Notify(int key);
  bool IsUnderMouse(const CxPoint& point) const;
  void EnterHover();
  void LeaveHover();

  CxTimerCallBack m_caretTimer;
  CxString m_text;
  std::vector<uint32_t> m_chars;
  CxString m_allowed;
  CxPoint m_caretOffset{3, 3};
  std::unique_ptr<CxSprite> m_caret;
  int m_maxLength = 0x7FFF;
  int m_visibleCount = -1;
  int m_caretIndex = 0;
  int m_firstVisible = 0;
  int m_maxWidth = 0;
  uint8_t m_editFlags = 0xC4;
  int m_selFirst = kNoSelectionFirst;
  int m_selLast = -1;
  int m_anchor = 0;  // the end of the selection the caret does not move
  int m_savedCursor = -1;
  bool m_hover = false;     // the mouse is over the field (it holds the mouse)
  bool m_dragging = false;  // a press extends the selection until released
};
