/*
 * Implements the sprite events: the base stores the sprite's handle and looks the sprite up again
 * on every use. The play-once event starts a state's play on Begin and counts the pauses it puts
 * on the sprite so it can give them back. The command event forwards its command to the sprite's
 * OnCommand on Begin.
 */
#include "orb/COrbSpriteEvent.h"

#include "orb/COrbSprite.h"

COrbSpriteEvent::COrbSpriteEvent(COrbSprite* sprite) : m_sprite(sprite ? sprite->GetHandle() : 0) {}

// dynamic_cast yields nullptr when the handle names no live sprite or a sprite that is not a
// COrbSprite; every caller checks for that.
COrbSprite* COrbSpriteEvent::GetSprite() const { return dynamic_cast<COrbSprite*>(CxSprite::FromHandle(m_sprite)); }

COrbSpritePlayOnceEvent::COrbSpritePlayOnceEvent(COrbSprite* sprite, int state)
    : COrbSpriteEvent(sprite), m_state(state) {}

COrbSpritePlayOnceEvent::~COrbSpritePlayOnceEvent() { GiveBackPauses(); }

// Resumes the sprite once for each pause this event still holds, so a reset or destroyed event
// leaves no pause behind; if the sprite is gone the count still drops to zero.
void COrbSpritePlayOnceEvent::GiveBackPauses() {
  COrbSprite* sprite = GetSprite();
  for (; m_pauses > 0; --m_pauses)
    if (sprite) sprite->Resume();
}

void COrbSpritePlayOnceEvent::Reset() {
  GiveBackPauses();
  m_started = false;
  m_aborted = false;
}

void COrbSpritePlayOnceEvent::Begin() {
  m_started = true;
  if (COrbSprite* sprite = GetSprite()) sprite->PlayOnce(m_state);
}

void COrbSpritePlayOnceEvent::Abort() {
  if (COrbSprite* sprite = GetSprite()) sprite->Stop();
  m_aborted = true;
}

bool COrbSpritePlayOnceEvent::IsDone() {
  if (m_aborted) return true;
  COrbSprite* sprite = GetSprite();
  return !sprite || sprite->IsFinished();
}

void COrbSpritePlayOnceEvent::Pause() {
  if (COrbSprite* sprite = GetSprite()) {
    sprite->Pause();
    ++m_pauses;
  }
}

void COrbSpritePlayOnceEvent::Resume() {
  // Resumes beyond this event's own pauses are ignored, so it never lifts a pause another caller
  // put on the sprite.
  if (m_pauses <= 0) return;
  --m_pauses;
  if (COrbSprite* sprite = GetSprite()) sprite->Resume();
}

bool COrbSpritePlayOnceEvent::IsPaused() const {
  const COrbSprite* sprite = GetSprite();
  return sprite && sprite->GetPauseCount() > 0;
}

COrbSpriteCommandEvent::COrbSpriteCommandEvent(COrbSprite* sprite, const char* command, std::vector<CxString> arguments)
    : COrbSpriteEvent(sprite), m_command(command), m_arguments(std::move(arguments)) {}

void COrbSpriteCommandEvent::Begin() {
  m_started = true;
  if (COrbSprite* sprite = GetSprite()) sprite->OnCommand(m_command.c_str(), m_arguments);
}
