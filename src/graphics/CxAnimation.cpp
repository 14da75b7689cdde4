/*
 * Plays a list of actions on a display object: an action can place the object, move it toward a
 * target at a speed, run frames at a rate, last for a duration or repeat, and the whole list can
 * loop. Playing animations sit in one engine-wide list, walked by an idle function at most once
 * per update period. Update tests whether the current action has ended, then steps movement and
 * frames; NextAction picks the next action or stops. Listener callbacks may delete the animation,
 * which a flag on Notify's stack detects. SetDisplayObject must come before Start.
 */
#include "graphics/CxAnimation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/CxIdleFunctions.h"
#include "core/CxLinkedList.h"
#include "graphics/CxDisplayObject.h"
#include "graphics/CxSprite.h"

namespace {

// Engine-wide state of all animations: the playing list (made with the first
// animation, deleted with the last), the stopwatch that limits updates, and
// the flag that ends a walk when the list changed under it.
std::unique_ptr<CxLinkedList<CxAnimation*>> g_playing;  // borrowed animations
CxTimer g_updateWatch;
bool g_listChanged = false;

constexpr uint32_t kUpdatePeriod = 1000 / CxAnimation::kUpdatesPerSecond;

int Truncate(float v) { return static_cast<int>(v); }

// Milliseconds per frame, truncated; at least 1 so that rates above 1000
// frames per second cannot divide by zero.
int FramePeriod(float frameRate) {
  const float period = 1000.0f / frameRate;
  // This catches negative and NaN periods: 2000 frames per second gives 0.5, so 1, while 30 gives
  // 33.
  if (!(period >= 1.0f)) return 1;
  return period > 1e9f ? 1000000000 : static_cast<int>(period);
}

}  // namespace

CxAnimation::CxAnimation() = default;

CxAnimation::~CxAnimation() {
  // Tells a Notify in progress that the listener deleted this animation.
  if (m_deleted) *m_deleted = true;
  ClearActions();
  LeavePlayingList();
}

void CxAnimation::LeavePlayingList() {
  // Set even when the animation is not listed, so any stop or deletion ends the current idle walk.
  g_listChanged = true;
  if (!m_inPlayingList) return;
  m_inPlayingList = false;
  g_playing->RemoveValue(this);
  // The last animation out removes the idle function and the list; Start rebuilds both.
  if (g_playing->IsEmpty()) {
    ElkRemoveIdleFunction(&CxAnimation::IdleUpdate);
    g_playing.reset();
    g_updateWatch.Stop();
  }
}

int CxAnimation::PlayingCount() { return g_playing ? g_playing->Count() : 0; }

void CxAnimation::IdleUpdate() {
  // When the watch is not running, the pass happens at once.
  if (g_updateWatch.IsRunning() && g_updateWatch.Elapsed() <= kUpdatePeriod) return;
  g_listChanged = false;
  for (auto* node = g_playing ? g_playing->Head() : nullptr; node;) {
    CxAnimation* animation = node->Value();
    // Advance before Update, which may remove this node.
    node = node->Next();
    animation->Update();
    // A stop or a deletion may have taken the next node with it.
    if (g_listChanged) break;
  }
  // With the list gone the next first animation is updated at once.
  if (g_playing) g_updateWatch.Start(CxTimer::kNoEnd);
}

void CxAnimation::SetDisplayObject(CxDisplayObject* object) {
  m_object = object;
  // Null for objects that are not sprites; frame calls then do nothing and CurrentFrame reads 0.
  m_sprite = dynamic_cast<CxSprite*>(object);
}

int CxAnimation::Start(int action) {
  // Without an object, this only reports the error from SetCurAction; nothing plays.
  if (!m_object) return SetCurAction(action, true);
  while (IsPaused()) Resume();
  m_flags |= kPlaying;
  m_loopsLeft = m_loopCount;
  // A restart does not inherit the lateness of the previous run.
  m_durationTimer.Stop();
  SetCurAction(action, true);
  if (!m_inPlayingList) {
    if (!g_playing) g_playing = std::make_unique<CxLinkedList<CxAnimation*>>();
    if (g_playing->IsEmpty()) ElkAddIdleFunction(&CxAnimation::IdleUpdate);
    g_playing->AddTail(this);
    m_inPlayingList = true;
  }
  return m_error;
}

int CxAnimation::Stop() {
  LeavePlayingList();
  m_flags &= ~kPlaying;
  while (IsPaused()) Resume();
  m_frameTimer.Stop();
  m_moveWatch.Stop();
  m_durationTimer.Stop();
  return m_error;
}

void CxAnimation::InsertActions(int index, const ST_ANIM_ACTION* actions, int count) {
  if (!actions || count <= 0) return;
  // A negative index inserts at the front; an index past the end appends.
  const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), m_actions.size());
  m_actions.insert(m_actions.begin() + static_cast<ptrdiff_t>(at), actions, actions + count);
}

void CxAnimation::RemoveAction(int index) {
  if (index < 0 || index >= GetActionCount()) return;
  m_actions.erase(m_actions.begin() + index);
}

void CxAnimation::ClearActions() {
  m_actions.clear();
  m_curAction = 0;
}

void CxAnimation::AppendActions(const ST_ANIM_ACTION* actions, int count) {
  InsertActions(GetActionCount(), actions, count);
}

const ST_ANIM_ACTION* CxAnimation::GetAction(int index) const {
  if (index == -1) index = m_curAction;
  if (index < 0 || index >= GetActionCount()) return nullptr;
  return &m_actions[static_cast<size_t>(index)];
}

int CxAnimation::CurrentAnchor() const {
  const ST_ANIM_ACTION* action = GetAction(-1);
  return action && (action->flags & kAnimAnchor) ? action->anchor : 0;
}

int CxAnimation::CurrentFrame() const { return m_sprite ? m_sprite->GetFrame() : 0; }

void CxAnimation::ShowFrame(int frame) {
  if (m_sprite) m_sprite->SetFrame(frame);
}

int CxAnimation::SetCurAction(int index, bool reset) {
  if (!m_object) return ReportError(kErrUnknown, "No DisplayObject available for CxAnimation::SetCurAction()");
  const int count = GetActionCount();
  if (count == 0) return m_error;
  // Wraps both ways: with 3 actions, −1 gives 2 and 4 gives 1.
  m_curAction = ((index % count) + count) % count;
  ST_ANIM_ACTION& action = m_actions[static_cast<size_t>(m_curAction)];
  // A repeat passes false and keeps the repeats left.
  if (reset) m_repeatsLeft = (action.flags & kAnimRepeats) ? action.repeats : 1;

  const int anchor = (action.flags & kAnimAnchor) ? action.anchor : 0;
  const CxPoint before = m_object->GetPosition(anchor);
  CxPoint position = before;
  if (!IgnoresPositions() && (action.flags & kAnimPosition)) {
    position = IsRelative() ? CxPoint{before.x + action.x, before.y + action.y} : CxPoint{action.x, action.y};
  }
  // A relative target counts from where the object stood when the action began.
  m_target[0] = IsRelative() ? before.x + action.targetX : action.targetX;
  m_target[1] = IsRelative() ? before.y + action.targetY : action.targetY;

  if (action.flags & kAnimZOrder) m_object->SetZOrder(static_cast<uint32_t>(action.zOrder));
  m_object->Show(position, anchor);

  if (action.flags & kAnimDuration) {
    // Lateness of the previous action shortens this one; time it had left
    // when something else ended it is not handed on.
    int64_t duration = action.duration;
    // Remaining is negative when the previous action ran late: 30 ms late and a duration of 200
    // give 170.
    if (m_durationTimer.IsRunning()) duration += std::min<int32_t>(m_durationTimer.Remaining(), 0);
    // At least 1 ms, so the timer still runs and ends the action on a later update even when
    // lateness used up the whole duration.
    m_durationTimer.Start(static_cast<uint32_t>(std::clamp<int64_t>(duration, 1, 0x7FFFFFFF)));
  } else {
    // An expired timer left running would end the next action at once.
    m_durationTimer.Stop();
  }
  if ((action.flags & kAnimFrameRate) && action.frameRate > 0.0f)
    m_frameTimer.Start(static_cast<uint32_t>(FramePeriod(action.frameRate)));
  m_moveWatch.Start(CxTimer::kNoEnd);
  // Speed is in units per second (see the step below); the default is written into the stored
  // action.
  if (!(action.flags & kAnimSpeed)) action.speed = 1.0f;
  m_framesDone = 0;
  if (action.flags & kAnimStartFrame) ShowFrame(action.startFrame);

  m_pos[0] = static_cast<float>(position.x);
  m_pos[1] = static_cast<float>(position.y);
  m_pos[2] = 0.0f;
  return m_error;
}

bool CxAnimation::Notify() {
  if (!m_listener) return true;
  bool deleted = false;
  bool* outer = m_deleted;
  // The destructor sets this stack flag; a nested Notify passes the deletion on to the outer one.
  m_deleted = &deleted;
  m_listener->OnAnimationEvent(this);
  if (deleted) {
    if (outer) *outer = true;
    // The animation is gone, so callers must return without touching members.
    return false;
  }
  m_deleted = outer;
  return true;
}

int CxAnimation::Update() {
  if (!m_object || !IsPlaying() || IsPaused()) return m_error;
  const ST_ANIM_ACTION* action = GetAction(-1);
  if (!action) return m_error;
  const uint32_t flags = action->flags;
  const int anchor = CurrentAnchor();

  // 1. Someone else moved the object: continue from where it is.
  const CxPoint where = m_object->GetPosition(anchor);
  // The comparison uses truncated values, so sub-pixel progress is not taken for an outside move.
  if (where.x != Truncate(m_pos[0]) || where.y != Truncate(m_pos[1])) {
    m_pos[0] = static_cast<float>(where.x);
    m_pos[1] = static_cast<float>(where.y);
  }

  // 2–4. The action's end.
  if (m_durationTimer.IsRunning() && m_durationTimer.Remaining() < 1) return NextAction();
  const bool moving = (flags & kAnimMove) && !IgnoresPositions();
  if (moving && where.x == m_target[0] && where.y == m_target[1]) return NextAction();
  if ((flags & kAnimEndFrame) && !(flags & kAnimAbsoluteFrames) && m_sprite && CurrentFrame() == action->endFrame)
    return NextAction();

  // 5. Movement toward the target at speed, measured since the last step.
  bool tellMove = false;
  if (moving && m_moveWatch.IsRunning()) {
    const double dx = m_target[0] - static_cast<double>(m_pos[0]);
    const double dy = m_target[1] - static_cast<double>(m_pos[1]);
    const double distance = std::sqrt(dx * dx + dy * dy);
    // A speed of 120 over 50 ms gives a step of 6 along the direction to the target.
    const double step = static_cast<double>(action->speed) / 1000.0 * m_moveWatch.Elapsed();
    // A step past the target, or a zero distance, lands exactly on the target, and the next update
    // then ends the action.
    if (distance > 0.0 && step <= distance) {
      m_pos[0] = static_cast<float>(m_pos[0] + dx / distance * step);
      m_pos[1] = static_cast<float>(m_pos[1] + dy / distance * step);
    } else {
      m_pos[0] = static_cast<float>(m_target[0]);
      m_pos[1] = static_cast<float>(m_target[1]);
    }
    const CxPoint next{Truncate(m_pos[0]), Truncate(m_pos[1])};
    if (next != where) {
      m_object->Show(next, anchor);
      tellMove = (flags & kAnimNotifyMove) != 0;
    }
    // Restarted so the next step counts only the time since this one.
    m_moveWatch.Start(CxTimer::kNoEnd);
  }

  // 6. Frames due since the frame timer ran out, late ticks catching up.
  if ((flags & kAnimFrameRate) && action->frameRate > 0.0f && m_frameTimer.IsRunning() &&
      m_frameTimer.Remaining() <= 0) {
    // With a period of 33 and Remaining at −70: late is 70, due is 70 / 33 + 1 = 3, and the next
    // timer is 33 − 4 = 29, which keeps the frame grid.
    const int64_t late = -static_cast<int64_t>(m_frameTimer.Remaining());
    const int64_t period = FramePeriod(action->frameRate);
    const int due = static_cast<int>(std::min<int64_t>(late / period + 1, 0x3FFFFFFF));
    m_frameTimer.Start(static_cast<uint32_t>(period - late % period));
    const int frame = CurrentFrame();
    // Backwards only when both frame flags are set and the end frame comes before the start frame.
    const bool backwards = (flags & (kAnimStartFrame | kAnimEndFrame)) == (kAnimStartFrame | kAnimEndFrame) &&
                           action->endFrame < action->startFrame;
    if (flags & kAnimAbsoluteFrames) {
      // Absolute frames count up from startFrame by frames done, not from the frame shown.
      m_framesDone = static_cast<int>(std::min<int64_t>(int64_t{m_framesDone} + due, 0x3FFFFFFF));
      ShowFrame(action->startFrame + m_framesDone);
    } else if (backwards) {
      // Backward and forward runs stop on endFrame instead of passing it.
      ShowFrame(std::max(frame - due, action->endFrame));
    } else if ((flags & kAnimEndFrame) && action->endFrame < int64_t{frame} + due) {
      ShowFrame(action->endFrame);
    } else {
      ShowFrame(frame + due);
    }
    if ((flags & kAnimNotifyFrame) && CurrentFrame() != frame) {
      // Returns at once, whether or not the listener deleted the animation; a pending move notice
      // is dropped.
      Notify();
      return 0;
    }
  }

  // 7.
  if (tellMove && !Notify()) return 0;
  return m_error;
}

int CxAnimation::NextAction() {
  // The listener hears of the end first and may delete, stop or pause the animation.
  if (!Notify()) return 0;
  if (!IsPlaying() || IsPaused() || !m_object) return m_error;
  const ST_ANIM_ACTION* action = GetAction(-1);
  if (!action) return m_error;
  // Repeats replay the same action without resetting the count.
  if (--m_repeatsLeft > 0) return SetCurAction(m_curAction, false);
  if (action->flags & kAnimStopAtEnd) return Stop();
  if (m_curAction + 1 < GetActionCount()) return SetCurAction(m_curAction + 1, true);
  // A loop count of 2 plays the list twice; 1 or less stops after the first pass.
  if (--m_loopsLeft <= 0) return Stop();
  return SetCurAction(0, true);
}

void CxAnimation::OnPause() {
  // All three timers pause together, so duration, frames and movement resume where they were.
  m_frameTimer.Pause();
  m_moveWatch.Pause();
  m_durationTimer.Pause();
}

void CxAnimation::OnResume() {
  m_frameTimer.Resume();
  m_moveWatch.Resume();
  m_durationTimer.Resume();
}
