/*
 * Exposes game functions to Lua. Each C function reads its arguments with the Elk checks, forwards
 * them to the COrbApp registered as the target, to CxSound, or to a sprite or room named by a
 * handle, and returns the number of values it pushed. Handles are turned back into objects with
 * CxSprite::FromHandle, and the table at the end gives each function its script name for
 * registration.
 */
#include "orb/OrbScriptFunctions.h"

#include <memory>

#include "app/CxGameWindow.h"
#include "graphics/CxSprite.h"
#include "media/CxWave.h"
#include "orb/COrbApp.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaEngine.h"

namespace {

// The target passed to ElkRegisterGlobals at registration; every function here dereferences it.
COrbApp* App(lua_State* L) { return ElkTarget<COrbApp>(L); }

// Sprites and rooms travel to scripts as handles; numbers that name no live
// sprite are ignored instead of being followed.
CxSprite* SpriteArgument(lua_State* L, int index) {
  // The number is cast to uint32_t; a handle that names no live sprite gives nullptr, and each
  // caller then skips its work.
  return CxSprite::FromHandle(static_cast<uint32_t>(ElkCheckNumber(L, index)));
}

// Also nullptr when the sprite is not a CxGameWindow.
CxGameWindow* RoomArgument(lua_State* L, int index) { return dynamic_cast<CxGameWindow*>(SpriteArgument(L, index)); }

int StartMusic(lua_State* L) {
  const char* file = ElkCheckString(L, 1);
  // The volume is -1 when the script omits it.
  const int volume = ElkOptInt(L, 2, -1);
  App(L)->StartMusic(file, volume);
  return 0;
}

int StopMusic(lua_State* L) {
  App(L)->StopMusic();
  return 0;
}

int PauseMusic(lua_State* L) {
  App(L)->PauseMusic();
  return 0;
}

int ResumeMusic(lua_State* L) {
  App(L)->ResumeMusic();
  return 0;
}

int IsMusicPlaying(lua_State* L) {
  lua_pushboolean(L, App(L)->IsMusicPlaying());
  return 1;
}

int SetMusicVolume(lua_State* L) {
  const int volume = ElkCheckInt(L, 1);
  App(L)->SetMusicVolume(volume);
  return 0;
}

int GetMusicVolume(lua_State* L) {
  lua_pushnumber(L, App(L)->GetMusicVolume());
  return 1;
}

int SetMasterVolume(lua_State* L) {
  const int volume = ElkCheckInt(L, 1);
  CxSound::SetMasterVolume(volume);
  return 0;
}

int GetMasterVolume(lua_State* L) {
  lua_pushnumber(L, CxSound::GetMasterVolume());
  return 1;
}

int StartModalDialog(lua_State* L) {
  const char* name = ElkCheckString(L, 1);
  App(L)->StartModalDialog(name);
  return 0;
}

int EndModalDialog(lua_State* L) {
  const char* name = ElkCheckString(L, 1);
  App(L)->EndModalDialog(name);
  return 0;
}

int GetCursorIDFromName(lua_State* L) {
  const char* name = ElkCheckString(L, 1);
  lua_pushnumber(L, App(L)->GetCursorIdFromName(name));
  return 1;
}

int PlayMovieWith(lua_State* L, bool mustExist) {
  const char* file = ElkCheckString(L, 1);
  // The position defaults to -1, -1, and the movie is skippable unless argument 4 is false;
  // mustExist is the only difference between the two entry points.
  const int x = ElkOptInt(L, 2, -1);
  const int y = ElkOptInt(L, 3, -1);
  const bool skippable = ElkOptBool(L, 4, true);
  App(L)->PlayMovie(file, x, y, skippable, mustExist);
  return 0;
}

int PlayMovie(lua_State* L) { return PlayMovieWith(L, false); }

int PlayMovieMustExist(lua_State* L) { return PlayMovieWith(L, true); }

int PlaySound(lua_State* L) {
  const char* file = ElkCheckString(L, 1);
  // The lookup's use is never given back: the cache keeps the sound while it
  // plays and for later plays, until the cache is flushed.
  if (const std::shared_ptr<CxWave> sound = App(L)->GetCachedSound(file)) sound->Play();
  return 0;
}

int PreLoadSound(lua_State* L) {
  const char* file = ElkCheckString(L, 1);
  // The result is discarded; the lookup alone fills the cache.
  App(L)->GetCachedSound(file);
  return 0;
}

int FlushSoundCache(lua_State* L) {
  App(L)->FlushSoundCache();
  return 0;
}

int PaintSprite(lua_State* L) {
  CxSprite* sprite = SpriteArgument(L, 1);
  const int x = ElkCheckInt(L, 2);
  const int y = ElkCheckInt(L, 3);
  if (sprite) sprite->Show(x, y, 0);
  return 0;
}

int EraseSprite(lua_State* L) {
  if (CxSprite* sprite = SpriteArgument(L, 1)) sprite->Hide();
  return 0;
}

int GetCurRoomPtr(lua_State* L) {
  CxGameWindow* room = App(L)->GetCurrentRoom();
  // Pushes the room's handle rather than a pointer, or nil when there is no current room; scripts
  // pass it back to the Room:: functions.
  if (room)
    lua_pushnumber(L, room->GetHandle());
  else
    lua_pushnil(L);
  return 1;
}

int RoomLoadSurface(lua_State* L) {
  const char* file = ElkCheckString(L, 1);
  if (CxGameWindow* room = App(L)->GetCurrentRoom()) {
    room->Load(file, 1);
    // The room is attached to the root only when it has no parent, so a room already in the tree
    // is not moved.
    if (!room->GetParent()) room->AttachToRoot();
    room->Show(0, 0, 0);
  }
  return 0;
}

int RoomSetTimer(lua_State* L) {
  CxGameWindow* room = RoomArgument(L, 1);
  const int id = ElkCheckInt(L, 2);
  const int interval = ElkCheckInt(L, 3);
  const int parameter = ElkOptInt(L, 4, 0);
  // The casts wrap negative values: an id of -1 becomes 4294967295.
  if (room)
    room->SetTimer(static_cast<uint32_t>(id), static_cast<uint32_t>(interval), static_cast<uint32_t>(parameter));
  return 0;
}

int RoomKillTimer(lua_State* L) {
  CxGameWindow* room = RoomArgument(L, 1);
  const int id = ElkCheckInt(L, 2);
  if (room) room->KillTimer(static_cast<uint32_t>(id));
  return 0;
}

int RoomPauseTimer(lua_State* L) {
  CxGameWindow* room = RoomArgument(L, 1);
  const int id = ElkCheckInt(L, 2);
  if (room) room->PauseTimer(static_cast<uint32_t>(id));
  return 0;
}

int RoomResumeTimer(lua_State* L) {
  CxGameWindow* room = RoomArgument(L, 1);
  const int id = ElkCheckInt(L, 2);
  if (room) room->ResumeTimer(static_cast<uint32_t>(id));
  return 0;
}

// Maps script names to functions; the Room:: entries are registered under those names as they
// stand, double colon included.
const CxScriptFunction kOrbFunctions[] = {
    {"StartMusic", &StartMusic},
    {"StopMusic", &StopMusic},
    {"PauseMusic", &PauseMusic},
    {"ResumeMusic", &ResumeMusic},
    {"IsMusicPlaying", &IsMusicPlaying},
    {"SetMusicVolume", &SetMusicVolume},
    {"GetMusicVolume", &GetMusicVolume},
    {"SetMasterVolume", &SetMasterVolume},
    {"GetMasterVolume", &GetMasterVolume},
    {"StartModalDialog", &StartModalDialog},
    {"EndModalDialog", &EndModalDialog},
    {"GetCursorIDFromName", &GetCursorIDFromName},
    {"PlayMovie", &PlayMovie},
    {"PlayMovieMustExist", &PlayMovieMustExist},
    {"PlaySound", &PlaySound},
    {"PreLoadSound", &PreLoadSound},
    {"FlushSoundCache", &FlushSoundCache},
    {"PaintSprite", &PaintSprite},
    {"EraseSprite", &EraseSprite},
    {"GetCurRoomPtr", &GetCurRoomPtr},
    {"RoomLoadSurface", &RoomLoadSurface},
    {"Room::SetTimer", &RoomSetTimer},
    {"Room::KillTimer", &RoomKillTimer},
    {"Room::PauseTimer", &RoomPauseTimer},
    {"Room::ResumeTimer", &RoomResumeTimer},
};

}  // namespace

// &app becomes the target that App(L) reads back in every function.
void RegisterOrbScriptFunctions(CxLuaEngine& engine, COrbApp& app) { ElkRegisterGlobals(engine, kOrbFunctions, &app); }
