#pragma once
// Frame animation: a list of actions played on one display object (select a
// frame, place or move the object, set its z-order, run frames at a rate up
// to an end frame, last a given time), with repeats and loops. Every playing
// animation is advanced by one shared idle function, at most 100 times a
// second; the object is redrawn only through its own Show and SetFrame.

#include <cstdint>
#include <vector>

#include "base/CxPauseResume.h"
#include "base/CxTimer.h"
#include "core/CxError.h"
#include "core/CxObject.h"

class CxAnimation;
class CxDisplayObject;
class CxSprite;

/// One action. Each field is used only when its flag is set.
struct ST_ANIM_ACTION {
  uint32_t flags = 0;
  int32_t x = 0, y = 0;              // 0x01: place the object here
  int32_t targetX = 0, targetY = 0;  // 0x02: move here at speed
  int32_t anchor = 0;                // 0x04: anchor of every position of the action
  int32_t zOrder = 0;                // 0x08: SetZOrder at the start
  float speed = 1.0f;                // 0x10: pixels per second (1.0 without the flag)
  int32_t repeats = 1;               // 0x20: runs before the next action
  int32_t duration = 0;              // 0x40: milliseconds, then the action ends
  float frameRate = 0.0f;            // 0x80: frames per second
  int32_t startFrame = 0;            // 0x100: SetFrame at the start
  int32_t endFrame = 0;              // 0x200: the action ends on this frame
};

enum : uint32_t {
  kAnimPosition = 0x00000001,
  kAnimMove = 0x00000002,
  kAnimAnchor = 0x00000004,
  kAnimZOrder = 0x00000008,
  kAnimSpeed = 0x00000010,
  kAnimRepeats = 0x00000020,
  kAnimDuration = 0x00000040,
  kAnimFrameRate = 0x00000080,
  kAnimStartFrame = 0x00000100,
  kAnimEndFrame = 0x00000200,
  kAnimNotifyFrame = 0x10000000,     // tell the listener after every frame step
  kAnimAbsoluteFrames = 0x20000000,  // frames counted from the start frame; no end-frame test
  kAnimNotifyMove = 0x40000000,      // tell the listener after every movement step
  kAnimStopAtEnd = 0x80000000,       // the animation stops when this action ends
};

/// Told when an action ends and, on request, after frame and movement steps.
/// It may stop or delete the animation from inside the call.
class CxAnimationListener {
public:
  virtual void OnAnimationEvent(CxAnimation* animation) = 0;
  virtual ~CxAnimationListener() = default;
};

class CxAnimation : public CxObject, public CxError, public CxPauseResume {
public:
  static constexpr int kUpdatesPerSecond = 100;

  CxAnimation();
  /// Clears the actions and leaves the playing list.
  ~CxAnimation() override;
  CxAnimation(const CxAnimation&) = delete;
  CxAnimation& operator=(const CxAnimation&) = delete;

  /// Plays from action index (loops counted afresh) and joins the playing
  /// list. 13 without a display object (nothing else changes).
  virtual int Start(int action);
  /// Leaves the playing list, clears the pause count and stops the timers.
  /// The object keeps its last frame and position.
  virtual int Stop();
  virtual bool IsPlaying() const { return (m_flags & kPlaying) != 0; }
  virtual void SetRelative(bool relative) { SetFlag(kRelative, relative); }
  virtual bool IsRelative() const { return (m_flags & kRelative) != 0; }
  virtual void SetIgnorePositions(bool ignore) { SetFlag(kIgnorePositions, ignore); }
  virtual bool IgnoresPositions() const { return (m_flags & kIgnorePositions) != 0; }
  /// Passes over the whole list; 999999999 is practically forever.
  virtual void SetLoopCount(int loops) { m_loopCount = m_loopsLeft = loops; }
  virtual int GetLoopCount() const { return m_loopCount; }
  /// Borrowed; the object's owner stops the animation before deleting it.
  /// Frames are set only when it is a CxSprite.
  virtual void SetDisplayObject(CxDisplayObject* object);
  virtual CxDisplayObject* GetDisplayObject() const { return m_object; }
  /// Borrowed, like the object.
  virtual void SetListener(CxAnimationListener* listener) { m_listener = listener; }
  virtual CxAnimationListener* GetListener() const { return m_listener; }
  /// Copies count records before the action at index (appends past the end).
  virtual void InsertActions(int index, const ST_ANIM_ACTION* actions, int count);
  virtual void RemoveAction(int index);
  virtual void ClearActions();
  virtual void AppendActions(const ST_ANIM_ACTION* actions, int count);
  virtual void PrependActions(const ST_ANIM_ACTION* actions, int count) { InsertActions(0, actions, count); }
  /// Makes action (index modulo the count) current and applies its start:
  /// place, z-order, Show, timers, start frame. reset refills its repeats.
  /// 13 "No DisplayObject available for CxAnimation::SetCurAction()".
  virtual int SetCurAction(int index, bool reset);
  virtual int GetCurAction() const { return m_curAction; }
  virtual int GetActionCount() const { return static_cast<int>(m_actions.size()); }
  /// index −1: the current action. nullptr when out of range.
  virtual const ST_ANIM_ACTION* GetAction(int index) const;
  virtual int GetRepeatsLeft() const { return m_repeatsLeft; }
  /// One tick: ends, moves and steps frames of the current action.
  virtual int Update();
  /// Tells the listener, then repeats the action, moves to the next one,
  /// loops or stops.
  virtual int NextAction();

  void OnPause() override;
  void OnResume() override;

  /// The shared idle function (registered while any animation plays).
  static void IdleUpdate();
  static int PlayingCount();

private:
  enum : uint8_t { kPlaying = 1, kRelative = 2, kIgnorePositions = 4 };
  void SetFlag(uint8_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  /// Tells the listener; false when the animation was deleted meanwhile.
  bool Notify();
  void LeavePlayingList();
  int CurrentAnchor() const;
  int CurrentFrame() const;
  void ShowFrame(int frame);

  std::vector<ST_ANIM_ACTION> m_actions;
  CxTimer m_frameTimer;
  CxTimer m_moveWatch;
  CxTimer m_durationTimer;
  CxAnimationListener* m_listener = nullptr;
  CxDisplayObject* m_object = nullptr;
  CxSprite* m_sprite = nullptr;  // m_object when it is a sprite
  float m_pos[3] = {0.0f, 0.0f, 0.0f};
  int m_target[2] = {0, 0};  // the current action's target, made absolute at its start
  int m_framesDone = 0;      // frame steps of the current action (absolute frames)
  int m_curAction = 0;
  int m_repeatsLeft = 1;
  int m_loopCount = 1;
  int m_loopsLeft = 1;
  uint8_t m_flags = 0;
  bool m_inPlayingList = false;
  bool* m_deleted = nullptr;  // set by the destructor while a listener call runs
};
