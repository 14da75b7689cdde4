#pragma once
// A list of display objects shown one under another, a window of them at a
// time, with one selectable entry; and CxTextListBox, whose entries are
// texts. The box owns its items and keeps them attached to itself. A click
// selects and reports to the listener, or else to the parent as
// OnNotify(2, box handle, index, 1 for a double click else 0); the box
// handle is the sprite's GetHandle().

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CxString.h"
#include "graphics/CxBlitParams.h"
#include "graphics/CxFont.h"
#include "graphics/CxSprite.h"

class CxListBox;

/// Told of every click on an entry in place of the parent.
class CxListBoxListener {
public:
  virtual ~CxListBoxListener() = default;
  virtual void OnListBoxSelect(CxListBox* box, int index, bool doubleClick) = 0;
};

class CxListBox : public CxSprite {
public:
  enum Alignment { kAlignLeft = 1, kAlignCentre = 2, kAlignRight = 3 };
  static constexpr int kNotifyCode = 2;

  CxListBox();
  /// Deletes the items.
  ~CxListBox() override;

  void OnKeyHit(int key, int flags) override;
  void OnLButtonDown(int flags, const CxPoint& point) override;
  void OnLButtonDblClk(int flags, const CxPoint& point) override;

  // Operations added, in slot order.
  virtual void SetAlignment(int alignment);
  virtual int GetAlignment() const { return m_alignment; }
  /// −1 clears it; indices beyond the items are refused.
  virtual void SetSelection(int index);
  virtual int GetSelection() const { return m_selected; }
  /// An index outside 0…count appends.
  virtual void InsertItem(int index, std::unique_ptr<CxDisplayObject> item);
  virtual void InsertFirst(std::unique_ptr<CxDisplayObject> item) { InsertItem(0, std::move(item)); }
  virtual void AppendItem(std::unique_ptr<CxDisplayObject> item) { InsertItem(m_count, std::move(item)); }
  /// Deletes the item at index.
  virtual void RemoveItem(int index);
  virtual void RemoveAll();
  virtual int GetCount() const { return m_count; }
  virtual CxDisplayObject* GetItem(int index) const;
  /// −1: computed from the heights at the next layout.
  virtual void SetVisibleCount(int count);
  virtual int GetVisibleCount() const { return m_visibleCount; }
  /// (box height − 4) / item height; −1 when that is 0 or no height is known.
  virtual int ComputeVisibleCount();
  virtual void ScrollUp() { ScrollUpBy(1); }
  virtual void ScrollDown() { ScrollDownBy(1); }
  virtual void PageUp() { ScrollUpBy(Visible()); }
  virtual void PageDown() { ScrollDownBy(Visible()); }
  virtual void ScrollToTop() { ScrollUpBy(m_firstVisible); }
  virtual void ScrollToBottom() { ScrollDownBy(m_count); }
  virtual void SpareSlot() {}
  /// Moves the window up by n entries, within 0 … count − visible; only when
  /// there are more entries than fit.
  virtual void ScrollUpBy(int n);
  virtual void ScrollDownBy(int n);
  /// 0: the first item's height.
  virtual void SetItemHeight(int height);
  virtual int GetItemHeight() const { return m_itemHeight; }
  virtual int GetFirstVisible() const { return m_firstVisible; }
  virtual void ClearSelection() { SetSelection(-1); }
  /// Places the window of visible items and marks the selected one.
  virtual void Relayout();
  virtual void SetHighlightSelection(bool on);
  virtual bool GetHighlightSelection() const { return m_highlightSelection; }
  /// Borrowed; nullptr reports to the parent.
  virtual void SetListener(CxListBoxListener* listener) { m_listener = listener; }
  virtual CxListBoxListener* GetListener() const { return m_listener; }
  /// Clamped to the entries.
  virtual void SetFirstVisible(int index);

  /// The height used for placing and hit testing: the set one, else the
  /// first item's; 0 when neither is known.
  int EffectiveItemHeight() const;
  /// Where the first row starts inside the box (a frame's width, for boxes
  /// that draw one); (0, 0) by default.
  void SetContentOffset(const CxPoint& offset);
  CxPoint GetContentOffset() const { return m_contentOffset; }

protected:
  /// The visible count, computed when unknown; all entries when nothing is known.
  int Visible();
  void Select(const CxPoint& point, bool doubleClick);

private:
  struct Entry {
    std::unique_ptr<CxDisplayObject> item;
    CxBlitParams own;  // the item's parameters when it is not marked
  };

  int m_alignment = kAlignLeft;
  CxPoint m_contentOffset;
  std::vector<Entry> m_items;  // m_count of them
  CxListBoxListener* m_listener = nullptr;
  int m_count = 0;
  int m_firstVisible = 0;
  int m_visibleCount = -1;
  int m_selected = -1;
  int m_itemHeight = 0;
  bool m_highlightSelection = true;
};

/// A list box of texts, each a CxDrawText made by the box.
class CxTextListBox : public CxListBox {
public:
  CxTextListBox();

  /// A new text entry at index (outside 0…count: appended), sized to the
  /// box's width − 4 and the item height, in the box's text style.
  virtual int AddText(int index, const char* text);
  /// Style of the texts added from now on.
  virtual void SetTextFont(CxFontHandle font, int pointSize);
  virtual void SetTextColors(uint32_t textArgb, uint32_t highlightTextArgb, uint32_t highlightFillArgb);
  /// Index of the first entry holding text, −1 when none.
  virtual int FindText(const char* text, bool ignoreCase) const;
  /// The text of the entry at index; empty when there is none.
  CxString GetTextAt(int index) const;

private:
  CxFontHandle m_font = kDefaultFontHandle;
  uint32_t m_textColor = 0xFF000000u;
  int m_pointSize = 12;
  uint32_t m_highlightText = 0xFF000000u;
  uint32_t m_highlightFill = 0xFF000000u;
};
