#pragma once
// How the game's objects report to the room that holds them: a child calls
// Notify (code, data) and its target's OnControlNotify receives (the child's
// control id, code, data). Rooms switch on the sender's id.

#include <cstdint>

class C_HeartlineControl {
public:
  virtual ~C_HeartlineControl() = default;
  virtual int GetControlId() const { return 0; }
  /// Reaches the target's OnControlNotify; nothing without a target.
  void Notify(int code, intptr_t data) {
    if (m_notifyTarget) m_notifyTarget->OnControlNotify(GetControlId(), code, data);
  }
  /// The receiving side; nothing in the base (returns 0).
  virtual int OnControlNotify(int senderId, int code, intptr_t data) { return 0; }
  /// Borrowed: the target (usually the room) outlives its children.
  virtual void SetNotifyTarget(C_HeartlineControl* target) { m_notifyTarget = target; }
  C_HeartlineControl* GetNotifyTarget() const { return m_notifyTarget; }

private:
  C_HeartlineControl* m_notifyTarget = nullptr;
};

/// The usual provider of a control id.
class C_ControlID : public C_HeartlineControl {
public:
  explicit C_ControlID(int id = 0) : m_controlId(id) {}
  int GetControlId() const override { return m_controlId; }
  void SetControlId(int id) { m_controlId = id; }

private:
  int m_controlId;
};
