/*
 * Maps an integer value in a range to a thumb position along the bar and back. The bar owns up to
 * two buttons and a thumb as attached children; their lengths, or the arrow size, bound the track.
 * Button presses arrive as notifications, track and thumb presses as mouse events; each changes
 * the value through SetValue, which clamps, places the thumb and reports. A held press captures
 * the mouse modally and arms a repeating timer whose firings OnTimer turns into further steps or
 * pages.
 */
#include "ui/CxScrollBar.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/CxClock.h"
#include "graphics/CxDrawSurface.h"

// The repeat timer reports to this bar at the repeat interval; it runs only between StartRepeat
// and a stop.
CxScrollBar::CxScrollBar() : m_repeatTimer(this, kRepeatInterval) { m_inputMask = 17; }

CxScrollBar::~CxScrollBar() {
  m_repeatTimer.Stop();
  // The parts are children: they leave before the bar goes.
  for (CxDisplayObject* part : {static_cast<CxDisplayObject*>(m_decrement.get()),
                                static_cast<CxDisplayObject*>(m_increment.get()),
                                static_cast<CxDisplayObject*>(m_thumb.get())})
    if (part) part->Detach();
}

int CxScrollBar::Along(const CxDisplayObject* object) const {
  return object ? (m_vertical ? object->GetHeight() : object->GetWidth()) : 0;
}

int CxScrollBar::Across(const CxDisplayObject* object) const {
  return object ? (m_vertical ? object->GetWidth() : object->GetHeight()) : 0;
}

int CxScrollBar::StartLength() const { return m_decrement ? Along(m_decrement.get()) : m_arrowSize; }

int CxScrollBar::EndLength() const { return m_increment ? Along(m_increment.get()) : m_arrowSize; }

void CxScrollBar::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  // A maximum below the minimum is raised to it; the value is not clamped again until the next
  // SetValue.
  m_maximum = std::max(minimum, maximum);
}

// ---------------------------------------------------------------------------
// Parts

void CxScrollBar::PlaceButton(CxButton* button, bool atEnd) {
  const int across = (AcrossBar() - Across(button)) / 2;
  // At the end a button sits one pixel short of the far edge: a 100-pixel bar with a 16-pixel
  // button places it at 83.
  const int along = atEnd ? AlongBar() - Along(button) - 1 : 0;
  if (m_vertical) button->Show(across, along, kTopLeft);
  else button->Show(along, across, kTopLeft);
}

void CxScrollBar::AdoptButtons(std::unique_ptr<CxButton> decrement, std::unique_ptr<CxButton> increment) {
  for (auto* slot : {&m_decrement, &m_increment})
    if (*slot) (*slot)->Detach();
  m_decrement = std::move(decrement);
  m_increment = std::move(increment);
  for (CxButton* button : {m_decrement.get(), m_increment.get()}) {
    if (!button) continue;
    button->AttachTo(this);
    PlaceButton(button, button == m_increment.get());
  }
}

void CxScrollBar::AdoptThumb(std::unique_ptr<CxSprite> thumb) {
  if (m_thumb) m_thumb->Detach();
  m_thumb = std::move(thumb);
  if (!m_thumb) return;
  m_thumb->AttachTo(this);
  SetValue(m_minimum);
}

int CxScrollBar::LoadButton(std::unique_ptr<CxDrawSurface> surface, bool atEnd, const char* operation) {
  if (!surface) return ReportError(kErrUnknown, "Invalid DisplaySurface passed to CxScrollBar::%s()", operation);
  std::unique_ptr<CxButton> button(new (std::nothrow) CxButton);
  if (!button) return ReportError(kErrOutOfMemory, "Could not allocate a new CxButton");
  button->SetSurface(std::move(surface), CxButton::kStateCount);
  // Passing the kept button in moves it out of its member before the detach loop runs, so only the
  // replaced button is detached; the kept one is attached and placed again.
  if (atEnd)
    AdoptButtons(std::move(m_decrement), std::move(button));
  else
    AdoptButtons(std::move(button), std::move(m_increment));
  return 0;
}

int CxScrollBar::LoadButtonFile(const char* fileName, bool atEnd) {
  std::unique_ptr<CxDrawSurface> surface(new (std::nothrow) CxDrawSurface);
  if (!surface) return ReportError(kErrOutOfMemory, "Could not allocate a new CxDrawSurface");
  if (!fileName || surface->Load(fileName, 0) != 0)
    return ReportError(kErrUnknown, "CxImageLoader::Load(%s) failed", fileName ? fileName : "");
  return LoadButton(std::move(surface), atEnd, atEnd ? "LoadRightButton" : "LoadLeftButton");
}

int CxScrollBar::LoadLeftButton(std::unique_ptr<CxDrawSurface> surface) {
  return LoadButton(std::move(surface), false, "LoadLeftButton");
}
int CxScrollBar::LoadLeftButton(const char* fileName) { return LoadButtonFile(fileName, false); }
int CxScrollBar::LoadRightButton(std::unique_ptr<CxDrawSurface> surface) {
  return LoadButton(std::move(surface), true, "LoadRightButton");
}
int CxScrollBar::LoadRightButton(const char* fileName) { return LoadButtonFile(fileName, true); }

int CxScrollBar::LoadThumb(std::unique_ptr<CxDrawSurface> surface) {
  if (!surface) return ReportError(kErrInvalidArgument, "Invalid CxDrawSurface passed to CxScrollBar::LoadThumb()");
  std::unique_ptr<CxSprite> thumb(new (std::nothrow) CxSprite);
  if (!thumb) return ReportError(kErrOutOfMemory, "Could not allocate a new CxSprite");
  thumb->SetSurface(std::move(surface), 1);
  AdoptThumb(std::move(thumb));
  return 0;
}

int CxScrollBar::LoadThumb(const char* fileName) {
  std::unique_ptr<CxDrawSurface> surface(new (std::nothrow) CxDrawSurface);
  if (!surface) return ReportError(kErrOutOfMemory, "Could not allocate a new CxDrawSurface");
  if (!fileName || surface->Load(fileName, 0) != 0)
    return ReportError(kErrUnknown, "CxImageLoader::Load(%s) failed", fileName ? fileName : "");
  return LoadThumb(std::move(surface));
}

int CxScrollBar::LoadImages(const char* decrementFile, const char* incrementFile, const char* thumbFile) {
  // A part that does not load leaves the bar working with the arrow size.
  int result = 0;
  // Each part loads independently; the result is the error code of the last part that failed, or
  // 0.
  if (decrementFile && *decrementFile && LoadLeftButton(decrementFile) != 0) result = m_error;
  if (incrementFile && *incrementFile && LoadRightButton(incrementFile) != 0) result = m_error;
  if (thumbFile && *thumbFile && LoadThumb(thumbFile) != 0) result = m_error;
  return result;
}

// ---------------------------------------------------------------------------
// Value and tracks

void CxScrollBar::SetValue(int v) {
  // A disabled horizontal bar keeps its value; the vertical one follows.
  if (!m_vertical && !IsEnabled()) return;
  const int old = m_value;
  m_value = std::clamp(v, m_minimum, m_maximum);
  // With 0 positions the value is stored but the thumb does not move and no change is reported.
  if (m_positions == 0) return;
  if (m_thumb) {
    const int start = StartLength(), end = EndLength(), thumb = Along(m_thumb.get());
    const int room = AlongBar() - end - start - thumb;
    int at = start;
    // The thumb travels over the room left by the ends and itself: a 100-pixel bar, 16-pixel ends
    // and a 10-pixel thumb leave 58, so with 11 positions value 5 of 0…10 puts it at 16 + 58 × 5 /
    // 10 = 45; the 64-bit product keeps large ranges from overflowing.
    if (m_positions > 1) at = start + static_cast<int>(int64_t{room} * (m_value - m_minimum) / (m_positions - 1));
    // The far limit is one pixel shorter than the room, so in that example value 10 gives 74,
    // clamped to 73.
    at = std::max(start, std::min(at, AlongBar() - end - 1 - thumb));
    const int across = (AcrossBar() - Across(m_thumb.get())) / 2;
    if (m_vertical) m_thumb->Show(across, at, kTopLeft);
    else m_thumb->Show(at, across, kTopLeft);
  }
  if (m_vertical && IsVisible()) Show();
  if (m_value != old) Report();
}

void CxScrollBar::Report() {
  if (m_listener) m_listener->OnScrollBarValue(this, m_value);
  else if (CxDisplayObject* parent = GetParent())
    parent->OnNotify(kNotifyCode, static_cast<int>(GetHandle()), m_value, 0);
}

CxRect CxScrollBar::GetLowerTrack() const {
  const int start = StartLength();
  const int thumbAt = m_thumb ? (m_vertical ? m_thumb->GetPosition().y : m_thumb->GetPosition().x) : start;
  if (m_vertical) return CxRect{0, start, GetWidth() - 1, thumbAt - 1};
  return CxRect{start, 0, thumbAt - 1, GetHeight() - 1};
}

CxRect CxScrollBar::GetUpperTrack() const {
  const int thumbEnd = m_thumb ? (m_vertical ? m_thumb->GetPosition().y : m_thumb->GetPosition().x) +
                                     Along(m_thumb.get())
                               : StartLength();
  const int last = AlongBar() - EndLength() - 1;
  if (m_vertical) return CxRect{0, thumbEnd, GetWidth() - 1, last};
  return CxRect{thumbEnd, 0, last, GetHeight() - 1};
}

int CxScrollBar::ValueFromPoint(const CxPoint& point) const {
  const bool inBar = CxRect::FromSize(0, 0, GetWidth(), GetHeight()).Contains(point);
  // A point outside the bar counts only while the bar holds the mouse, as during a drag.
  if (!inBar && !m_captured) return m_value;
  const int start = StartLength();
  const int room = AlongBar() - EndLength() - start;
  if (room <= 0) return m_value;
  const int along = (m_vertical ? point.y : point.x) - start;
  // The point maps over the whole track between the ends, thumb included: with 68 pixels of room
  // and 11 positions, x 50 with a 16-pixel start gives 34 × 11 / 68 = 5.
  const int64_t v = m_minimum + int64_t{along} * m_positions / room;
  return static_cast<int>(std::clamp<int64_t>(v, m_minimum, m_maximum));
}

// ---------------------------------------------------------------------------
// Input

void CxScrollBar::Enable() {
  CxSprite::Enable();
  if (m_decrement) m_decrement->Enable();
  if (m_increment) m_increment->Enable();
  // Re-running SetValue after the sprite is enabled places and shows the thumb Disable hid, when
  // positions are set.
  if (m_thumb) SetValue(m_value);
}

void CxScrollBar::Disable() {
  // A press in progress is ended first: the repeat stops and the modal capture is released.
  StopRepeat();
  if (m_captured) {
    m_captured = false;
    EndModal();
  }
  if (m_decrement) m_decrement->Disable();
  if (m_increment) m_increment->Disable();
  if (m_thumb) m_thumb->Hide();
  CxSprite::Disable();
}

CxDisplayObject* CxScrollBar::HitTest(const CxPoint& screenPoint, uint32_t mask) {
  if (m_captured) return this;
  return CxSprite::HitTest(screenPoint, mask);
}

void CxScrollBar::StartRepeat(int mode) {
  m_repeatMode = mode;
  m_countdown = m_repeatDelay;
  m_repeatTimer.SetInterval(kRepeatInterval);
  m_repeatTimer.Start(CxTimer::kNoEnd);
  m_repeatTimer.SetLastFire(ElkClock().Ticks());  // the first firing one interval from now
}

void CxScrollBar::StopRepeat() {
  m_repeatTimer.Stop();
  m_repeatMode = kRepeatNone;
}

void CxScrollBar::OnLButtonDown(int flags, const CxPoint& point) {
  if (!IsEnabled()) return;
  m_lastMouse = point;
  int mode = kRepeatNone;
  // The thumb takes precedence over the tracks; a press on the lower track lowers the value by a
  // page at once, on the upper track raises it.
  if (m_thumb && m_thumb->IsVisible() && m_thumb->HitTestPoint(point, true)) {
    mode = kRepeatDrag;
  } else if (GetLowerTrack().Contains(point)) {
    mode = kRepeatPageDown;
    SetValue(m_value - m_page);
  } else if (GetUpperTrack().Contains(point)) {
    mode = kRepeatPageUp;
    SetValue(m_value + m_page);
  }
  m_repeatMode = mode;
  // The mouse is captured for any press, even one that hits no part.
  m_captured = true;
  BeginModal();
  if (mode == kRepeatPageDown || mode == kRepeatPageUp) StartRepeat(mode);
}

void CxScrollBar::OnMouseMove(int flags, const CxPoint& point) {
  if (!m_captured) {
    CxSprite::OnMouseMove(flags, point);
    return;
  }
  m_lastMouse = point;
  // Only a drag follows the mouse; in paging modes the point is just recorded for OnTimer.
  if (m_repeatMode == kRepeatDrag) SetValue(ValueFromPoint(point));
}

void CxScrollBar::OnLButtonUp(int flags, const CxPoint& point) {
  if (!m_captured) {
    CxSprite::OnLButtonUp(flags, point);
    return;
  }
  m_repeatTimer.Stop();
  const bool dragging = m_repeatMode == kRepeatDrag;
  if (dragging) SetValue(ValueFromPoint(point));
  m_captured = false;
  EndModal();
  m_repeatMode = kRepeatNone;
}

void CxScrollBar::OnNotify(int a, int b, int c, int d) {
  // Only button notifications from this bar's own buttons are handled; all others go on.
  CxSprite* from = a == CxButton::kNotifyCode ? CxSprite::FromHandle(static_cast<uint32_t>(b)) : nullptr;
  const bool decrement = from && from == m_decrement.get();
  const bool increment = from && from == m_increment.get();
  if (!decrement && !increment) {
    CxSprite::OnNotify(a, b, c, d);
    return;
  }
  if (c == CxButton::kEventDown) {
    SetValue(m_value + (decrement ? -m_step : m_step));
    StartRepeat(decrement ? kRepeatStepDown : kRepeatStepUp);
  } else if (c == CxButton::kEventUp && m_repeatMode == (decrement ? kRepeatStepDown : kRepeatStepUp)) {
    StopRepeat();
  }
}

void CxScrollBar::OnTimer(CxTimerCallBack* timer) {
  if (timer != &m_repeatTimer) return;
  // With the delay of 4, firings one to four count 4 down to 0 and the fifth, about 500 ms after
  // the press, is the first to repeat.
  if (m_countdown <= 0) {
    switch (m_repeatMode) {
      case kRepeatStepDown: SetValue(m_value - m_step); break;
      case kRepeatStepUp: SetValue(m_value + m_step); break;
      case kRepeatPageDown:
        // Paging repeats only while the last mouse point is still on the track, so the thumb stops
        // once it reaches the pointer.
        if (GetLowerTrack().Contains(m_lastMouse)) SetValue(m_value - m_page);
        break;
      case kRepeatPageUp:
        if (GetUpperTrack().Contains(m_lastMouse)) SetValue(m_value + m_page);
        break;
      default: break;
    }
  }
  --m_countdown;
}
