/*
 * Keeps an ordered vector of owned display objects and shows a window of them, starting at
 * m_firstVisible, stacked down the box. Every change to items, selection, scroll position or style
 * ends in Relayout, which hides all items, then shows the window's items row by row and, when
 * highlighting is on, gives the selected sprite marking blit parameters. Visible works out the
 * window size from the heights when none is set, and clicks map a y coordinate to an index through
 * EffectiveItemHeight.
 */
#include "ui/CxListBox.h"

#include <algorithm>
#include <new>

#include "base/CxKeyCodes.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxDrawText.h"

CxListBox::CxListBox() { m_inputMask = 129; }

// Clearing the vector destroys each unique_ptr, deleting every item the box still owns.
CxListBox::~CxListBox() { m_items.clear(); }

CxDisplayObject* CxListBox::GetItem(int index) const {
  if (index < 0 || index >= m_count) return nullptr;
  return m_items[static_cast<size_t>(index)].item.get();
}

void CxListBox::SetAlignment(int alignment) {
  if (alignment < kAlignLeft || alignment > kAlignRight) alignment = kAlignLeft;
  m_alignment = alignment;
  Relayout();
}

void CxListBox::SetSelection(int index) {
  // Only the stored index and the marking change here; neither the listener nor the parent is
  // told.
  if (index < -1 || index >= m_count) return;
  m_selected = index;
  Relayout();
}

void CxListBox::InsertItem(int index, std::unique_ptr<CxDisplayObject> item) {
  if (!item) return;
  if (index < 0 || index > m_count) index = m_count;
  Entry entry{std::move(item), CxBlitParams{}};
  // A sprite's own blit parameters are saved so Relayout can restore them once the entry is no
  // longer marked.
  if (auto* sprite = dynamic_cast<CxSprite*>(entry.item.get())) sprite->GetBlitParams(&entry.own);
  entry.item->Hide();
  entry.item->AttachTo(this);
  m_items.insert(m_items.begin() + index, std::move(entry));
  ++m_count;
  // The same entry stays selected.
  if (m_selected >= index) ++m_selected;
  Relayout();
}

void CxListBox::RemoveItem(int index) {
  if (index < 0 || index >= m_count) return;
  std::unique_ptr<CxDisplayObject> item = std::move(m_items[static_cast<size_t>(index)].item);
  m_items.erase(m_items.begin() + index);
  --m_count;
  item->Hide();
  item.reset();
  if (m_selected == index) m_selected = -1;
  else if (m_selected > index) --m_selected;
  // Keeps the window start inside the remaining entries; with none left, max turns −1 into 0.
  m_firstVisible = std::max(0, std::min(m_firstVisible, m_count - 1));
  Relayout();
}

void CxListBox::RemoveAll() {
  for (Entry& entry : m_items) {
    entry.item->Hide();
    entry.item.reset();
  }
  m_items.clear();
  m_count = 0;
  m_firstVisible = 0;
  m_selected = -1;
  Relayout();
}

void CxListBox::SetVisibleCount(int count) {
  // Counts below 1 store −1, which makes Visible compute the count from the heights.
  m_visibleCount = count < 1 ? -1 : count;
  Relayout();
}

int CxListBox::EffectiveItemHeight() const {
  if (m_itemHeight > 0) return m_itemHeight;
  CxDisplayObject* first = GetItem(0);
  return first ? first->GetHeight() : 0;
}

int CxListBox::ComputeVisibleCount() {
  const int height = EffectiveItemHeight();
  // Four pixels of the box height are not used for rows: a 100-pixel box with 12-pixel items gives
  // (100 − 4) / 12 = 8.
  m_visibleCount = height > 0 ? (GetHeight() - 4) / height : 0;
  if (m_visibleCount <= 0) m_visibleCount = -1;
  return m_visibleCount;
}

int CxListBox::Visible() {
  if (m_visibleCount < 1) ComputeVisibleCount();
  return m_visibleCount < 1 ? std::max(m_count, 1) : m_visibleCount;
}

void CxListBox::ScrollUpBy(int n) {
  const int visible = Visible();
  if (m_count <= visible) return;
  const int first = std::clamp(m_firstVisible - n, 0, m_count - visible);
  if (first == m_firstVisible) return;
  m_firstVisible = first;
  Relayout();
}

void CxListBox::ScrollDownBy(int n) {
  const int visible = Visible();
  if (m_count <= visible) return;
  // The window start stays within 0 … count − visible: with 20 entries, 8 visible, first at 10 and
  // n = 5 this gives clamp(15, 0, 12) = 12.
  const int first = std::clamp(m_firstVisible + n, 0, m_count - visible);
  if (first == m_firstVisible) return;
  m_firstVisible = first;
  Relayout();
}

void CxListBox::SetItemHeight(int height) {
  m_itemHeight = height < 0 ? 0 : height;
  Relayout();
}

void CxListBox::SetHighlightSelection(bool on) {
  m_highlightSelection = on;
  Relayout();
}

void CxListBox::SetContentOffset(const CxPoint& offset) {
  m_contentOffset = offset;
  Relayout();
}

void CxListBox::SetFirstVisible(int index) {
  // An index past the end shows the last entry rather than an empty box.
  index = std::clamp(index, 0, std::max(m_count - 1, 0));
  if (index == m_firstVisible) return;
  m_firstVisible = index;
  Relayout();
}

void CxListBox::Relayout() {
  // All items are hidden first, so entries scrolled out of the window disappear.
  for (Entry& entry : m_items) entry.item->Hide();
  const int visible = Visible();
  const int itemHeight = EffectiveItemHeight();
  int placed = 0;
  // Rows are spaced by the effective item height, but placing stops once the items' real heights
  // add up to the box height.
  for (int i = 0; i < visible && m_firstVisible >= 0 && m_firstVisible + i < m_count && placed < GetHeight(); ++i) {
    Entry& entry = m_items[static_cast<size_t>(m_firstVisible + i)];
    if (auto* sprite = dynamic_cast<CxSprite*>(entry.item.get())) {
      CxBlitParams params = entry.own;
      // The marked sprite gets fresh parameters chosen by its surface: a key fill for 8-bit
      // surfaces, added channel values for unkeyed ones, and a key fill of a made colour for keyed
      // ones.
      if (m_highlightSelection && m_firstVisible + i == m_selected) {
        CxDrawSurface* surface = sprite->GetSurface();
        const bool keyed = sprite->GetColorKey() != -1 || (surface && surface->GetColorKey() != -1);
        params = CxBlitParams{};
        if (surface && surface->GetBitsPerPixel() == 8) {
          params.mode = kBlitKeyFill;
          params.value = 252;
        } else if (!keyed) {
          params.mode = kBlitAddChannels;
          params.value3 = 60;  // blue raised
        } else {
          params.mode = kBlitKeyFill;  // a navy ground behind the keyed pixels
          params.value = surface ? surface->MakeColor(0xFF000080u) : 0x80u;
        }
      }
      sprite->SetBlitParams(&params);
    }
    const int y = m_contentOffset.y + i * itemHeight;
    const int x = m_contentOffset.x;
    switch (m_alignment) {
      // x + (width − 2x) / 2 is the middle between the two insets: width 200 and x 4 give 100,
      // anchored at the item's top middle.
      case kAlignCentre: entry.item->Show(x + (GetWidth() - 2 * x) / 2, y, kTopMiddle); break;
      case kAlignRight: entry.item->Show(GetWidth() - x, y, kTopRight); break;
      default: entry.item->Show(x, y, kTopLeft); break;
    }
    placed += entry.item->GetHeight();
  }
  // Show is called again only when the box is already visible, so a hidden box stays hidden.
  if (IsVisible()) Show();
}

void CxListBox::OnKeyHit(int key, int flags) {
  switch (key) {
    case kKeyEnd: ScrollToBottom(); break;
    case kKeyHome: ScrollToTop(); break;
    case kKeyUp: ScrollUp(); break;
    case kKeyDown: ScrollDown(); break;
    case kKeyPageUp: PageUp(); break;
    case kKeyPageDown: PageDown(); break;
    default: CxSprite::OnKeyHit(key, flags); break;
  }
}

void CxListBox::Select(const CxPoint& point, bool doubleClick) {
  const int itemHeight = EffectiveItemHeight();
  const int y = point.y - m_contentOffset.y;
  if (itemHeight <= 0 || y < 0) return;
  // The row is the y distance below the content offset over the item height: y 30, offset 2 and
  // height 12 give first + 28 / 12 = first + 2.
  const int index = m_firstVisible + y / itemHeight;
  // Clicks below the window or past the last entry change nothing.
  if (index >= m_firstVisible + Visible() || index >= m_count) return;
  m_selected = index;
  // The marking is laid out before the listener or parent is told.
  Relayout();
  if (m_listener) m_listener->OnListBoxSelect(this, index, doubleClick);
  else if (CxDisplayObject* parent = GetParent())
    parent->OnNotify(kNotifyCode, static_cast<int>(GetHandle()), index, doubleClick ? 1 : 0);
}

void CxListBox::OnLButtonDown(int flags, const CxPoint& point) { Select(point, false); }

void CxListBox::OnLButtonDblClk(int flags, const CxPoint& point) { Select(point, true); }

// ---------------------------------------------------------------------------

CxTextListBox::CxTextListBox() { SetItemHeight(12); }

int CxTextListBox::AddText(int index, const char* text) {
  std::unique_ptr<CxDrawText> item(new (std::nothrow) CxDrawText);
  if (!item) return ReportError(kErrOutOfMemory, "Could not allocate a new CxDrawText");
  // Each text starts at (2, 2), as wide as the box less 4 and as tall as the item height, or 12
  // while no height is known.
  item->Create(2, 2, GetWidth() - 4, EffectiveItemHeight() > 0 ? EffectiveItemHeight() : 12, nullptr, 0);
  item->SetPointSize(m_pointSize);
  item->SetTextColor(m_textColor);
  item->SetHighlightColors(m_highlightText, m_highlightFill);
  item->SetFont(m_font);
  // The text's result is returned, and the entry is inserted whatever it is.
  const int result = item->SetText(text);
  InsertItem(index, std::move(item));
  return result;
}

void CxTextListBox::SetTextFont(CxFontHandle font, int pointSize) {
  m_font = font;
  m_pointSize = pointSize;
}

void CxTextListBox::SetTextColors(uint32_t textArgb, uint32_t highlightTextArgb, uint32_t highlightFillArgb) {
  m_textColor = textArgb;
  m_highlightText = highlightTextArgb;
  m_highlightFill = highlightFillArgb;
}

int CxTextListBox::FindText(const char* text, bool ignoreCase) const {
  if (!text) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    auto* item = dynamic_cast<CxDrawText*>(GetItem(i));
    if (!item) continue;
    const CxString own = item->GetText();
    if (ignoreCase ? own.EqualsNoCase(text) : own.Equals(text)) return i;
  }
  return -1;
}

CxString CxTextListBox::GetTextAt(int index) const {
  auto* item = dynamic_cast<CxDrawText*>(GetItem(index));
  return item ? item->GetText() : CxString();
}
