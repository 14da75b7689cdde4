#pragma once
// Events made by a state sprite from event texts addressed to its name: a
// one-shot play that finishes with the play, and commands handed to the
// sprite when they begin. They hold the sprite by its handle, so an event
// that outlives its sprite finishes at once instead of touching it.

#include <cstdint>
#include <vector>

#include "core/CxString.h"
#include "script/CxEvent.h"

class COrbSprite;

class COrbSpriteEvent : public CxEvent {
public:
  explicit COrbSpriteEvent(COrbSprite* sprite);
  /// The sprite, or nullptr once it is gone.
  COrbSprite* GetSprite() const;

private:
  uint32_t m_sprite;  // the sprite's handle
};

/// Plays a state once; done when the play ends (or the event is aborted).
class COrbSpritePlayOnceEvent : public COrbSpriteEvent {
public:
  COrbSpritePlayOnceEvent(COrbSprite* sprite, int state);
  /// Gives back pauses this event still holds on the sprite.
  ~COrbSpritePlayOnceEvent() override;
  void Reset() override;
  void Begin() override;
  bool IsStarted() const override { return m_started; }
  void Abort() override;
  bool IsDone() override;
  /// The sprite's own pause count: the first pause holds its play.
  void Pause() override;
  void Resume() override;
  bool IsPaused() const override;
  int GetStateNumber() const { return m_state; }

private:
  void GiveBackPauses();

  int m_state;
  bool m_started = false;
  bool m_aborted = false;
  int m_pauses = 0;  // pauses this event put on the sprite
};

/// Hands a command (an event name the sprite makes no event of) and its
/// arguments to the sprite's OnCommand when it begins; finishes at once.
class COrbSpriteCommandEvent : public COrbSpriteEvent {
public:
  COrbSpriteCommandEvent(COrbSprite* sprite, const char* command, std::vector<CxString> arguments);
  void Reset() override { m_started = false; }
  void Begin() override;
  bool IsStarted() const override { return m_started; }
  bool IsDone() override { return m_started; }
  const CxString& GetCommand() const { return m_command; }
  const std::vector<CxString>& GetArguments() const { return m_arguments; }

private:
  CxString m_command;
  std::vector<CxString> m_arguments;
  bool m_started = false;
};
