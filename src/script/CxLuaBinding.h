#pragma once
// The binding kit: how engine operations become script functions.
//
//   static int GotoRoom(lua_State* L) {
//     const char* name = ElkCheckString(L, 1);       // read every argument first
//     ElkTarget<CxGameApp>(L)->GotoRoom(name);       // then call one method
//     return 0;                                      // and push the result
//   }
//   const CxScriptFunction kRoomFunctions[] = {{"GotoRoom", &GotoRoom}, ...};
//   ElkRegisterGlobals(engine, kRoomFunctions, app);
//
// Argument readers raise the script error "bad argument" (Lua unwinds with
// longjmp), so a binding reads all its arguments before it creates any
// object with a destructor. Bindings run inside a trampoline that turns an
// engine exception into a script error and hands it back to the caller of
// the script once Lua has unwound.

#include <cstddef>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

class CxLuaEngine;

struct CxScriptFunction {
  const char* name;
  lua_CFunction function;
};

// The readers are inline: every bound call goes through them.
/// A number (or a string that reads as one); otherwise "bad argument".
inline double ElkCheckNumber(lua_State* L, int index) { return luaL_checknumber(L, index); }
inline int ElkCheckInt(lua_State* L, int index) { return static_cast<int>(luaL_checknumber(L, index)); }
/// A string (numbers convert); otherwise "bad argument".
inline const char* ElkCheckString(lua_State* L, int index) { return luaL_checkstring(L, index); }
/// A boolean, or a number that counts as true when not 0; otherwise "bad argument".
bool ElkCheckBool(lua_State* L, int index);
double ElkOptNumber(lua_State* L, int index, double def);
int ElkOptInt(lua_State* L, int index, int def);
const char* ElkOptString(lua_State* L, int index, const char* def);
bool ElkOptBool(lua_State* L, int index, bool def);

/// The target object carried by the running closure.
inline void* ElkTargetPointer(lua_State* L) { return lua_touserdata(L, lua_upvalueindex(2)); }
template <typename T>
T* ElkTarget(lua_State* L) {
  return static_cast<T*>(ElkTargetPointer(L));
}

/// Registers each function as a global closure carrying target.
void ElkRegisterGlobals(CxLuaEngine& engine, const CxScriptFunction* functions, size_t count, void* target);
template <size_t N>
void ElkRegisterGlobals(CxLuaEngine& engine, const CxScriptFunction (&functions)[N], void* target) {
  ElkRegisterGlobals(engine, functions, N, target);
}

/// Registers each function as a field of the table elk.app, creating the
/// table first when needed.
void ElkRegisterAppFunctions(CxLuaEngine& engine, const CxScriptFunction* functions, size_t count, void* target);
template <size_t N>
void ElkRegisterAppFunctions(CxLuaEngine& engine, const CxScriptFunction (&functions)[N], void* target) {
  ElkRegisterAppFunctions(engine, functions, N, target);
}

/// Pushes the closure (function + target) through the trampoline.
void ElkPushFunction(lua_State* L, lua_CFunction function, void* target);
