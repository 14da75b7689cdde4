#pragma once
// The engine's button: a sprite with five states (up, pressed, hover,
// pressed with hover, disabled) shown as frames, working as a push button,
// radio button or check box. While the mouse is over it the button is the
// display tree's modal object, so it sees every mouse event until it lets
// go. Its events go to a listener or, without one, to the parent.

#include <memory>

#include "graphics/CxSprite.h"

class CxButton;

/// Told of every event of the buttons it listens to.
class CxButtonListener {
public:
  virtual void OnButtonEvent(CxButton* button, int event) = 0;
  virtual ~CxButtonListener() = default;
};

class CxButton : public CxSprite {
public:
  enum Kind { kPushButton = 0, kRadioButton = 1, kCheckBox = 2 };
  /// Push button: up / pressed, mouse outside or over it. Radio button and
  /// check box: unchecked / checked, mouse outside or over it.
  enum State { kStateUp = 0, kStateDown = 1, kStateOver = 2, kStateDownOver = 3, kStateDisabled = 4 };
  enum Event {
    kEventUp = 0,         // left a checked or pressed state
    kEventDown = 1,       // entered a checked or pressed state
    kEventEnter = 2,      // the mouse came over the button
    kEventDisabled = 4,
    kEventClick = 10,     // a pressed push button was released inside
    kEventLeave = 11,     // the mouse left the button
  };
  static constexpr int kStateCount = 5;
  /// OnNotify's first argument for a button's event.
  static constexpr int kNotifyCode = 0;

  CxButton();
  ~CxButton() override;

  void Enable() override;
  void Disable() override;
  /// Lets go of the mouse first.
  void Hide() override;
  void OnMouseMove(int flags, const CxPoint& point) override;
  void OnLButtonDown(int flags, const CxPoint& point) override;
  void OnLButtonUp(int flags, const CxPoint& point) override;

  // Virtual operations added to the sprite's, in slot order.
  /// Shows the state's frame and, when the state changed and the button has
  /// a parent, sends the events of the change. 16 for a state outside 0–4.
  virtual int SetButtonState(int state);
  virtual int GetButtonState() const { return m_state; }
  /// To the listener, else to the parent as OnNotify (kNotifyCode, handle, event, 0):
  /// the button's GetHandle (), which CxSprite::FromHandle turns back into it.
  virtual void NotifyButton(int event);
  virtual void SetChecked(bool checked) { SetButtonState(checked ? kStateDown : kStateUp); }
  virtual bool IsChecked() const { return m_state == kStateDown || m_state == kStateDownOver; }

  /// Borrowed; nullptr sends the events to the parent.
  void SetListener(CxButtonListener* listener) { m_listener = listener; }
  CxButtonListener* GetListener() const { return m_listener; }
  void SetKind(int kind) { m_kind = kind; }
  int GetKind() const { return m_kind; }
  /// The frame shown in a state (0–4); initially the state's own number.
  void SetStateFrame(int state, int frame);
  int GetStateFrame(int state) const;
  int GetSavedState() const { return m_savedState; }

protected:
  /// Whether a point local to the button counts as over it.
  bool IsInside(const CxPoint& point);

  /// False once the button is deleted: listeners and scripts told of an
  /// event may delete it (a click that closes its room), after which the
  /// caller must not touch it.
  std::shared_ptr<const bool> AliveToken() const { return m_alive; }

private:
  void PushButtonMouseMove(const CxPoint& point);
  void PushButtonUp(int flags, const CxPoint& point);
  void ReleaseInside(int flags, const CxPoint& point, int pressed, const bool& alive);

  CxButtonListener* m_listener = nullptr;
  int m_kind = kPushButton;
  int m_stateFrames[kStateCount] = {0, 1, 2, 3, 4};
  int m_state = kStateUp;
  int m_savedState = -1;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
