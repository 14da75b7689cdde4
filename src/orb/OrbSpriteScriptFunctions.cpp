/*
 * Lua globals that find state sprites by event-creator name or by handle and set their state or
 * play, stop and query their animation. Each function turns its first argument into a sprite
 * through SpriteArgument, reads any state number it needs, and then acts only when a sprite was
 * found. When no sprite is found, setters do nothing and getters return nil, 0 or false instead of
 * raising an error.
 */
#include "orb/OrbSpriteScriptFunctions.h"

#include "orb/COrbSprite.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaEngine.h"

namespace {

// A sprite argument is a name (the sprite's event name) or a handle.
// Names and numbers that reach no live state sprite give nullptr, and the
// function then does nothing.
COrbSprite* SpriteArgument(lua_State* L, int index) {
  // Only a real string counts as a name; any other argument goes through ElkCheckNumber and is
  // taken as a handle.
  if (lua_type(L, index) == LUA_TSTRING) return dynamic_cast<COrbSprite*>(ElkFindEventCreator(lua_tostring(L, index)));
  return dynamic_cast<COrbSprite*>(CxSprite::FromHandle(static_cast<uint32_t>(ElkCheckNumber(L, index))));
}

int FindStateSprite(lua_State* L) {
  const char* name = ElkCheckString(L, 1);
  // Anything with that name that is not a COrbSprite also gives nil.
  if (auto* sprite = dynamic_cast<COrbSprite*>(ElkFindEventCreator(name)))
    lua_pushnumber(L, sprite->GetHandle());
  else
    lua_pushnil(L);
  return 1;
}

int SetSpriteState(lua_State* L) {
  COrbSprite* sprite = SpriteArgument(L, 1);
  // The state argument is read before the sprite is tested.
  const int state = ElkCheckInt(L, 2);
  if (sprite) sprite->SetState(state);
  return 0;
}

int GetSpriteState(lua_State* L) {
  if (COrbSprite* sprite = SpriteArgument(L, 1))
    lua_pushnumber(L, sprite->GetState());
  else
    lua_pushnil(L);
  return 1;
}

int GetSpriteStateCount(lua_State* L) {
  COrbSprite* sprite = SpriteArgument(L, 1);
  // An unknown sprite reports zero states.
  lua_pushnumber(L, sprite ? sprite->GetStateCount() : 0);
  return 1;
}

int PlaySpriteOnce(lua_State* L) {
  COrbSprite* sprite = SpriteArgument(L, 1);
  const int state = ElkCheckInt(L, 2);
  if (sprite) sprite->PlayOnce(state);
  return 0;
}

int PlaySpriteInfinite(lua_State* L) {
  COrbSprite* sprite = SpriteArgument(L, 1);
  const int state = ElkCheckInt(L, 2);
  if (sprite) sprite->PlayInfinite(state);
  return 0;
}

int StopSprite(lua_State* L) {
  if (COrbSprite* sprite = SpriteArgument(L, 1)) sprite->Stop();
  return 0;
}

int IsSpritePlaying(lua_State* L) {
  COrbSprite* sprite = SpriteArgument(L, 1);
  // An unknown sprite counts as not playing.
  lua_pushboolean(L, sprite && sprite->IsPlaying());
  return 1;
}

const CxScriptFunction kSpriteFunctions[] = {
    {"FindStateSprite", &FindStateSprite}, {"SetSpriteState", &SetSpriteState},
    {"GetSpriteState", &GetSpriteState},   {"GetSpriteStateCount", &GetSpriteStateCount},
    {"PlaySpriteOnce", &PlaySpriteOnce},   {"PlaySpriteInfinite", &PlaySpriteInfinite},
    {"StopSprite", &StopSprite},           {"IsSpritePlaying", &IsSpritePlaying},
};

}  // namespace

void RegisterOrbSpriteScriptFunctions(CxLuaEngine& engine) { ElkRegisterGlobals(engine, kSpriteFunctions, nullptr); }
