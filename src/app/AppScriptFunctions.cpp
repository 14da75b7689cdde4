/*
 * Binds the game application's operations to Lua. Each function reads its arguments off the Lua
 * stack and forwards them to the application object that ElkTarget recovers from the state, or to
 * the cursor manager. Each returns the number of results it pushed. The functions sit in three
 * tables that RegisterGameScriptFunctions installs: the window and game tables as globals,
 * GetInstallPath through ElkRegisterAppFunctions. RegisterAppScriptFunctions only asks the engine
 * to register its host functions, and both do nothing when the application has no script engine.
 */
#include "app/AppScriptFunctions.h"

#include "app/CxGameApp.h"
#include "app/CxGameWindow.h"
#include "app/CxPrinting.h"
#include "graphics/CxCursorManager.h"
#include "core/CxString.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaEngine.h"

namespace {

// One string result: the install path of the game application bound to this state.
int GetInstallPath(lua_State* L) {
  lua_pushstring(L, ElkTarget<CxGameApp>(L)->GetInstallPath());
  return 1;
}

// --- window level ----------------------------------------------------------------

int SetCursor(lua_State* L) {
  const int id = ElkCheckInt(L, 1);
  CxCursorManager::SetCursor(id);
  return 0;
}

int GetCursor(lua_State* L) {
  // Cursor ids go back to Lua as numbers.
  lua_pushnumber(L, CxCursorManager::GetCursor());
  return 1;
}

// These take no arguments and push no results.
int HideCursor(lua_State*) {
  CxCursorManager::HideCursor();
  return 0;
}

int ShowCursor(lua_State*) {
  CxCursorManager::ShowCursor();
  return 0;
}

int SetDefaultCursor(lua_State* L) {
  const int id = ElkCheckInt(L, 1);
  CxCursorManager::SetDefaultCursor(id);
  return 0;
}

int GetDefaultCursor(lua_State* L) {
  lua_pushnumber(L, CxCursorManager::GetDefaultCursor());
  return 1;
}

int IsCursorVisible(lua_State* L) {
  lua_pushboolean(L, CxCursorManager::IsCursorVisible());
  return 1;
}

int SetMouseAllowed(lua_State* L) {
  const bool allowed = ElkCheckBool(L, 1);
  // Window-level functions ask for a CxWindowApp target, matching the pointer registered with
  // their table.
  ElkTarget<CxWindowApp>(L)->SetMouseAllowed(allowed);
  return 0;
}

int IsMouseAllowed(lua_State* L) {
  lua_pushboolean(L, ElkTarget<CxWindowApp>(L)->IsMouseAllowed());
  return 1;
}

int GetAppWidth(lua_State* L) {
  lua_pushnumber(L, ElkTarget<CxWindowApp>(L)->GetAppWidth());
  return 1;
}

int GetAppHeight(lua_State* L) {
  lua_pushnumber(L, ElkTarget<CxWindowApp>(L)->GetAppHeight());
  return 1;
}

int GetAppDepth(lua_State* L) {
  lua_pushnumber(L, ElkTarget<CxWindowApp>(L)->GetAppDepth());
  return 1;
}

const CxScriptFunction kWindowFunctions[] = {
    {"SetCursor", &SetCursor},
    {"GetCursor", &GetCursor},
    {"HideCursor", &HideCursor},
    {"ShowCursor", &ShowCursor},
    {"SetDefaultCursor", &SetDefaultCursor},
    {"GetDefaultCursor", &GetDefaultCursor},
    {"IsCursorVisible", &IsCursorVisible},
    {"SetMouseAllowed", &SetMouseAllowed},
    {"IsMouseAllowed", &IsMouseAllowed},
    {"GetAppWidth", &GetAppWidth},
    {"GetAppHeight", &GetAppHeight},
    {"GetAppDepth", &GetAppDepth},
};

int ScreenCapture(lua_State* L) {
  // With no argument the name passed on is the empty string.
  const char* name = ElkOptString(L, 1, "");
  ElkTarget<CxGameApp>(L)->ScreenCapture(name);
  return 0;
}

int PrintScreen(lua_State* L) {
  // Landscape unless the first argument says otherwise.
  const bool landscape = ElkOptBool(L, 1, true);
  ElkPrintScreen(*ElkTarget<CxGameApp>(L), landscape);
  return 0;
}

int PrintFile(lua_State* L) {
  const char* fileName = ElkCheckString(L, 1);
  const bool landscape = ElkOptBool(L, 2, true);
  ElkPrintFile(fileName, landscape);
  return 0;
}

int SendKeyHit(lua_State* L) {
  const int key = ElkCheckInt(L, 1);
  // Delivered as a single hit, with a repeat count of 1.
  ElkTarget<CxGameApp>(L)->OnKeyHit(key, 1);
  return 0;
}

// The mouse senders act as if the window had reported the event.
int SendMouse(lua_State* L, CxMessage::Kind kind) {
  // For example, SendMouseMove(10, 20) hands OnMouseMessage a MouseMove at (10, 20); fields other
  // than kind, x and y are not set here.
  const int x = ElkCheckInt(L, 1);
  const int y = ElkCheckInt(L, 2);
  CxMessage message;
  message.kind = kind;
  message.x = x;
  message.y = y;
  ElkTarget<CxGameApp>(L)->OnMouseMessage(message);
  return 0;
}

int SendMouseMove(lua_State* L) { return SendMouse(L, CxMessage::MouseMove); }
int SendMouseLButtonDown(lua_State* L) { return SendMouse(L, CxMessage::LDown); }
int SendMouseLButtonUp(lua_State* L) { return SendMouse(L, CxMessage::LUp); }

// Registered apart from the globals, through ElkRegisterAppFunctions.
const CxScriptFunction kGameAppFunctions[] = {
    {"GetInstallPath", &GetInstallPath},
};

int IsLegalUTF8String(lua_State* L) {
  const char* text = ElkCheckString(L, 1);
  // The length comes from lua_objlen rather than the first NUL, so bytes after an embedded NUL are
  // checked too.
  lua_pushboolean(L, ElkIsLegalUTF8(text, lua_objlen(L, 1)));
  return 1;
}

int BindKey(lua_State* L) {
  const char* key = ElkCheckString(L, 1);
  const char* command = ElkCheckString(L, 2);
  // Both key and command are required strings.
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
  // True when the application made the file system, false when it returned nullptr.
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
  // Scripts get nil when there is no current room.
  if (room) lua_pushstring(L, room->GetName());
  else lua_pushnil(L);
  return 1;
}

// The UTF-8 check is exposed under the name ElkIsLegalUTF8String, not IsLegalUTF8String.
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
    {"ScreenCapture", &ScreenCapture},
    {"PrintScreen", &PrintScreen},
    {"PrintFile", &PrintFile},
    {"SendKeyHit", &SendKeyHit},
    {"SendMouseMove", &SendMouseMove},
    {"SendMouseLButtonDown", &SendMouseLButtonDown},
    {"SendMouseLButtonUp", &SendMouseLButtonUp},
    {"BindKey", &BindKey},
    {"UnBindKey", &UnBindKey},
    {"UnBindAllKeys", &UnBindAllKeys},
    {"NewFileSystem", &NewFileSystem},
    {"RemoveFileSystem", &RemoveFileSystem},
};

}  // namespace

void RegisterAppScriptFunctions(CxApp& app) {
  // The application is the engine's host: the host's operations serve elk.app.
  if (CxLuaEngine* engine = app.GetScriptEngine()) engine->RegisterHostAppFunctions();
}

// Nothing is registered when the application has no script engine.
void RegisterGameScriptFunctions(CxGameApp& app) {
  CxLuaEngine* engine = app.GetScriptEngine();
  if (!engine) return;
  // The pointer is converted to the CxWindowApp base so the stored target has the type the window
  // functions ask for.
  ElkRegisterGlobals(*engine, kWindowFunctions, static_cast<CxWindowApp*>(&app));
  ElkRegisterAppFunctions(*engine, kGameAppFunctions, &app);
  ElkRegisterGlobals(*engine, kGameFunctions, &app);
  // These three names are defined as empty functions, so scripts that call them run and nothing
  // happens.
  engine->RunString("SetDebugWindowText = function() end");
  engine->RunString("ShowDebugBar = function() end");
  engine->RunString("HideDebugBar = function() end");
}
