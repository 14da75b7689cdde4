#pragma once
// Small life behind the people on a screen: a state sprite (state 0 holds
// the animation) that plays all the time (CAmbient), or once at random
// intervals and hidden in between (CRandomRangeAmbient). The venues of the
// floor and every room that shows the host (her blink) are made of them.
// Sprites draw at z-order 1027.

#include <cstdint>

#include "base/CxTimer.h"
#include "core/CxString.h"
#include "graphics/CxAnimation.h"
#include "orb/COrbSprite.h"

class CxDisplayObject;

/// Plays state 0 of its sprite from Start to Stop. Held by value and always
/// destroyed as the type that holds it.
class CAmbient {
public:
  static constexpr uint32_t kZOrder = 1027;

  /// parent is borrowed (the room, which outlives the behaviour); anchor as
  /// for Show.
  CAmbient(CxDisplayObject* parent, const char* file, int x, int y, int anchor);
  CAmbient(const CAmbient&) = delete;
  CAmbient& operator=(const CAmbient&) = delete;

  // Virtual operations, in slot order.
  /// Loads the definition, attaches, shows at the position and loops state 0.
  virtual void Start();
  /// Stops, unloads, hides and detaches the sprite.
  virtual void Stop();
  virtual void Update() {}

  COrbSprite& GetSprite() { return m_sprite; }
  CxPoint GetPoint() const { return CxPoint{m_x, m_y}; }

protected:
  /// Load (all states), attach to the parent, alpha or colour key by the
  /// picture's depth, z-order 1027.
  void SetUpSprite();

  int m_x;
  int m_y;
  int m_anchor;
  CxString m_file;
  COrbSprite m_sprite;
  CxDisplayObject* m_parent;
};

/// Hidden from Start until a random delay has run out; then plays state 0
/// once, visible, and hides at its end. Each delay (minimum to maximum ms,
/// inclusive) runs from the start of a play, so a delay shorter than the
/// animation restarts it.
class CRandomRangeAmbient : public CAmbient, public CxAnimationListener {
public:
  CRandomRangeAmbient(CxDisplayObject* parent, const char* file, int minimumMs, int maximumMs, int x, int y,
                      int anchor);
  ~CRandomRangeAmbient() override;

  void Start() override;
  /// Nothing until the delay has run out; then one play and a new delay.
  void Update() override;
  /// Hides the sprite when its animation reaches its last action.
  void OnAnimationEvent(CxAnimation* animation) override;

  int GetMinimumDelay() const { return m_minimum; }
  int GetMaximumDelay() const { return m_maximum; }
  const CxTimer& GetTimer() const { return m_timer; }

protected:
  /// Starts the timer with a delay drawn from minimum to maximum.
  void Rearm();
  /// Whether the timer was started with an end and that end has passed.
  bool IsDue() const;

  int m_minimum;
  int m_maximum;
  CxTimer m_timer;
};
