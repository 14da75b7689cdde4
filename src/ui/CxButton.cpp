/*
 * Implements the button's state machine. Mouse handlers pick the next state, SetButtonState shows
 * that state's frame and turns the change into button events, and NotifyButton delivers them. A
 * shared alive flag, cleared by the destructor, lets handlers stop when a notified listener
 * deleted the button.
 */
#include "ui/CxButton.h"

#include "core/CxError.h"
#include "graphics/CxDisplayTree.h"

CxButton::CxButton() {
  m_inputMask = 9;
  SetFrameCount(kStateCount);  // takes effect only once a surface exists
}

// Clears the shared flag, so every copy of AliveToken reads false from here on.
CxButton::~CxButton() {
  *m_alive = false;
}

void CxButton::SetStateFrame(int state, int frame) {
  if (state >= 0 && state < kStateCount) m_stateFrames[state] = frame;
}

int CxButton::GetStateFrame(int state) const {
  return state >= 0 && state < kStateCount ? m_stateFrames[state] : -1;
}

int CxButton::SetButtonState(int state) {
  if (state < 0 || state >= kStateCount)
    return ElkReportError(kErrInvalidArgument, "Button state %d is not 0-4 (%s)", state, GetName().c_str());
  const int old = m_state;
  m_state = state;
  SetFrame(m_stateFrames[state]);
  // The frame is set even when the state is unchanged; events need a change and a parent. For
  // example, Over to Up sends kEventLeave, and Down to Over sends kEventUp then kEventEnter.
  if (state == old || !GetParent()) return m_error;

  switch (state) {
    case kStateUp:
      NotifyButton(old == kStateOver ? kEventLeave : kEventUp);
      break;
    case kStateDown:
      NotifyButton(old == kStateDownOver ? kEventLeave : kEventDown);
      break;
    case kStateOver:
      if (old == kStateUp) {
        NotifyButton(kEventEnter);
      } else if (old == kStateDown) {
        NotifyButton(kEventUp);
        NotifyButton(kEventEnter);
      } else if (old == kStateDownOver) {
        NotifyButton(kEventUp);
      }
      break;
    case kStateDownOver:
      if (old == kStateDown) {
        NotifyButton(kEventEnter);
      } else if (old == kStateUp) {
        NotifyButton(kEventDown);
        NotifyButton(kEventEnter);
      } else if (old == kStateOver) {
        NotifyButton(kEventDown);
      }
      break;
    case kStateDisabled:
      NotifyButton(kEventDisabled);
      break;
  }
  return m_error;
}

void CxButton::NotifyButton(int event) {
  if (m_listener) {
    m_listener->OnButtonEvent(this, event);
  } else if (CxDisplayObject* parent = GetParent()) {
    parent->OnNotify(kNotifyCode, static_cast<int>(GetHandle()), event, 0);
  }
}

void CxButton::Disable() {
  if (IsModal()) EndModal();
  // A button that is already disabled keeps the state saved before, so a second Disable does not
  // lose it.
  if (m_state != kStateDisabled) m_savedState = m_state;
  // A push button comes back up, never pressed.
  if (m_kind == kPushButton) m_savedState = -1;
  SetButtonState(kStateDisabled);
  CxSprite::Disable();
}

void CxButton::Enable() {
  CxSprite::Enable();
  if (m_savedState == -1) m_savedState = kStateUp;
  SetButtonState(m_savedState);
}

void CxButton::Hide() {
  // A hidden button stops being the modal object first, so it no longer takes every mouse event.
  EndModal();
  CxSprite::Hide();
}

bool CxButton::IsInside(const CxPoint& point) {
  const bool pixelExact = (GetSpriteFlags() & kPixelExact) != 0;
  // Unless the sprite is pixel-exact, a point in the clipped rectangle counts as inside at once;
  // otherwise the sprite's hit test decides in parent coordinates.
  if (!pixelExact && GetClippedRect().Contains(point)) return true;
  return HitTestPoint(LocalToParent(point), pixelExact);
}

void CxButton::OnMouseMove(int flags, const CxPoint& point) {
  if (m_kind == kPushButton) {
    PushButtonMouseMove(point);
    return;
  }
  if (m_state == kStateDisabled) return;
  // Radio buttons and check boxes keep their checked state and only gain or lose the hover. For
  // example, a checked box in DownOver goes to Down when the mouse leaves.
  if (IsInside(point)) {
    BeginModal();
    SetButtonState(IsChecked() ? kStateDownOver : kStateOver);
  } else {
    EndModal();
    if (m_state == kStateOver) SetButtonState(kStateUp);
    else if (m_state == kStateDownOver) SetButtonState(kStateDown);
  }
}

void CxButton::PushButtonMouseMove(const CxPoint& point) {
  // While pressed the button ignores moves; the release decides between click and leave.
  if (m_state == kStateDown || m_state == kStateDownOver || m_state == kStateDisabled) return;
  if (IsInside(point)) {
    BeginModal();
    if (m_state != kStateOver) SetButtonState(kStateOver);
  } else {
    EndModal();
    SetButtonState(kStateUp);
  }
}

void CxButton::OnLButtonDown(int flags, const CxPoint& point) {
  switch (m_kind) {
    case kPushButton:
      if (!IsEnabled()) {
        CxSprite::OnLButtonDown(flags, point);
        return;
      }
      // A button that is already modal but not hovering is pressed, so a second press is ignored.
      if (IsModal() && m_state != kStateOver) return;
      BeginModal();
      SetButtonState(kStateDownOver);
      return;
    case kRadioButton:
      if (m_state == kStateDown || m_state == kStateDownOver || m_state == kStateDisabled) return;
      SetButtonState(kStateDownOver);
      if (IsModal()) EndModal();
      return;
    default:  // check box
      if (m_state == kStateDisabled) return;
      // The check box toggles: checked goes to hover, unchecked goes to pressed with hover.
      SetButtonState(IsChecked() ? kStateOver : kStateDownOver);
      if (IsModal()) EndModal();
      return;
  }
}

void CxButton::OnLButtonUp(int flags, const CxPoint& point) {
  if (m_kind == kPushButton) PushButtonUp(flags, point);
}

void CxButton::PushButtonUp(int flags, const CxPoint& point) {
  if (!IsModal()) return;
  const int pressed = m_state;
  EndModal();
  const CxRect own = CxRect::FromSize(0, 0, GetWidth(), GetHeight());
  // The point is in the button's own coordinates. Outside, the state change sends its own event,
  // and then kEventLeave follows.
  if (!own.Contains(point)) {
    SetButtonState(kStateUp);
    NotifyButton(kEventLeave);
    return;
  }

  const std::shared_ptr<const bool> alive = AliveToken();
  // The token keeps the flag alive while ReleaseInside reads it by reference after calls that may
  // delete the button.
  ReleaseInside(flags, point, pressed, *alive);
}

void CxButton::ReleaseInside(int flags, const CxPoint& point, int pressed, const bool& alive) {
  SetButtonState(kStateOver);
  if (!alive) return;
  if (pressed == kStateDown || pressed == kStateDownOver) NotifyButton(kEventClick);
  if (!alive) return;
  // Whatever is under the mouse now takes the hover.
  CxDisplayTree::DispatchMouse(CxDisplayTree::kMove, flags, LocalToScreen(point));
  if (!alive || IsModal() || m_state != kStateOver) return;
  // Nothing took the hover (the click hid or moved the button): it lets go.
  // Going from hover to up already tells the mouse left, once.
  const bool wasHidden = !IsVisible();
  SetButtonState(kStateUp);
  // An override of SetButtonState may show the button (the animated button does), so a button the
  // click hid is hidden again.
  if (alive && wasHidden) Hide();
}
