#include "app/AppScriptFunctions.h"

#include "app/CxGameApp.h"
#include "app/CxGameWindow.h"
#include "core/CxString.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaEngine.h"

namespace {

// --- elk.app, application level ---------------------------------------------

int Quit(lua_State* L) {
  ElkTarget<CxApp>(L)->RequestQuit();
  return 0;
}

int Restart(lua_State* L) {
  ElkTarget<CxApp>(L)->RequestRestart();
  return 0;
}

int IsQuiting(lua_State* L) {
  lua_pushboolean(L, ElkTarget<CxApp>(L)->IsQuitting());
  return 1;
}

int GetBuildDate(lua_State* L) {
  lua_pushstring(L, ElkTarget<CxApp>(L)->GetBuildDate());
  return 1;
}

int GetAppName(lua_State* L) {
  lua_pushstring(L, ElkTarget<CxApp>(L)->GetName());
  return 1;
}

int GetLocalPath(lua_State* L) {
  lua_pushstring(L, ElkTarget<CxApp>(L)->GetLocalPath());
  return 1;
}

int GetStartupPath(lua_State* L) {
  lua_pushstring(L, ElkTarget<CxApp>(L)->GetStartupPath());
  return 1;
}

const CxScriptFunction kAppFunctions[] = {
    {"Quit", &Quit},
    {"Restart", &Restart},
    {"IsQuiting", &IsQuiting},
    {"GetBuildDate", &GetBuildDate},
    {"GetAppName", &GetAppName},
    {"GetLocalPath", &GetLocalPath},
    {"GetStartupPath", &GetStartupPath},
};

// --- game level ----------------------------------------------------------------

int GetInstallPath(lua_State* L) {
  lua_pushstring(L, ElkTarget<CxGameApp>(L)->GetInstallPath());
  return 1;
}

const CxScriptFunction kGameAppFunctions[] = {
    {"GetInstallPath", &GetInstallPath},
};

int IsLegalUTF8String(lua_State* L) {
  const char* text = ElkCheckString(L, 1);
  lua_pushboolean(L, ElkIsLegalUTF8(text, lua_objlen(L, 1)));
  return 1;
}

int BindKey(lua_State* L) {
  const char* key = ElkCheckString(L, 1);
  const char* command = ElkCheckString(L, 2);
  ElkTarget<CxGameApp>(L)->GetKeyBinds().Bind(key, command);
  return 0;
}

int UnBindKey(lua_State* L) {
  const char* key = ElkCheckString(L, 1);
  ElkTarget<CxGameApp>(L)->GetKeyBinds().UnBind(key);
  return 0;
}

int UnBindAllKeys(lua_State* L) {
  ElkTarget<CxGameApp>(L)->GetKeyBinds().UnBindAll();
  return 0;
}

int NewFileSystem(lua_State* L) {
  const char* macro = ElkCheckString(L, 1);
  const char* path = ElkCheckString(L, 2);
  lua_pushboolean(L, ElkTarget<CxGameApp>(L)->NewFileSystem(macro, path) != nullptr);
  return 1;
}

int RemoveFileSystem(lua_State* L) {
  const char* macro = ElkCheckString(L, 1);
  lua_pushboolean(L, ElkTarget<CxGameApp>(L)->RemoveFileSystem(macro));
  return 1;
}

int PauseRoom(lua_State* L) {
  ElkTarget<CxGameApp>(L)->PauseRoom();
  return 0;
}

int ResumeRoom(lua_State* L) {
  ElkTarget<CxGameApp>(L)->ResumeRoom();
  return 0;
}

int PopRoom(lua_State* L) {
  ElkTarget<CxGameApp>(L)->PopRoom();
  return 0;
}

int PushRoom(lua_State* L) {
  const char* name = ElkCheckString(L, 1);
  ElkTarget<CxGameApp>(L)->PushRoom(name);
  return 0;
}

int GotoRoom(lua_State* L) {
  const char* name = ElkCheckString(L, 1);
  ElkTarget<CxGameApp>(L)->GotoRoom(name);
  return 0;
}

int PeekRoom(lua_State* L) {
  lua_pushstring(L, ElkTarget<CxGameApp>(L)->PeekRoom());
  return 1;
}

int PopUntil(lua_State* L) {
  const char* name = ElkCheckString(L, 1);
  ElkTarget<CxGameApp>(L)->PopUntil(name);
  return 0;
}

int IsLeavingRoom(lua_State* L) {
  lua_pushboolean(L, ElkTarget<CxGameApp>(L)->IsLeavingRoom());
  return 1;
}

int ReloadRoom(lua_State* L) {
  ElkTarget<CxGameApp>(L)->ReloadRoom();
  return 0;
}

int GetCurRoomName(lua_State* L) {
  CxGameWindow* room = ElkTarget<CxGameApp>(L)->GetCurrentRoom();
  if (room) lua_pushstring(L, room->GetName());
  else lua_pushnil(L);
  return 1;
}

const CxScriptFunction kGameFunctions[] = {
    {"ElkIsLegalUTF8String", &IsLegalUTF8String},
    {"PauseRoom", &PauseRoom},
    {"ResumeRoom", &ResumeRoom},
    {"PopRoom", &PopRoom},
    {"PushRoom", &PushRoom},
    {"GotoRoom", &GotoRoom},
    {"PeekRoom", &PeekRoom},
    {"PopUntil", &PopUntil},
    {"IsLeavingRoom", &IsLeavingRoom},
    {"ReloadRoom", &ReloadRoom},
    {"GetCurRoomName", &GetCurRoomName},
    {"BindKey", &BindKey},
    {"UnBindKey", &UnBindKey},
    {"UnBindAllKeys", &UnBindAllKeys},
    {"NewFileSystem", &NewFileSystem},
    {"RemoveFileSystem", &RemoveFileSystem},
};

}  // namespace

void RegisterAppScriptFunctions(CxApp& app) {
  if (CxLuaEngine* engine = app.GetScriptEngine()) ElkRegisterAppFunctions(*engine, kAppFunctions, &app);
}

void RegisterGameScriptFunctions(CxGameApp& app) {
  CxLuaEngine* engine = app.GetScriptEngine();
  if (!engine) return;
  ElkRegisterAppFunctions(*engine, kGameAppFunctions, &app);
  ElkRegisterGlobals(*engine, kGameFunctions, &app);
  engine->RunString("SetDebugWindowText = function() end");
  engine->RunString("ShowDebugBar = function() end");
  engine->RunString("HideDebugBar = function() end");
}
