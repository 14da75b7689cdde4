/*
 * Wraps native functions as Lua closures that carry the function pointer and a target object as
 * upvalues, all entering through one trampoline, and registers them as globals or as fields of
 * elk.app. It also supplies the boolean and optional argument readers.
 */
#include "script/CxLuaBinding.h"

#include <exception>

extern "C" {
#include <lauxlib.h>
}

#include "script/CxLuaEngine.h"
#include "script/CxLuaPending.h"

namespace {

int Trampoline(lua_State* L) {
  // Upvalue 1 is the function pointer pushed first by ElkPushFunction; upvalue 2 is the target.
  auto function = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
  int results = 0;
  bool failed = false;
  try {
    results = function(L);
  } catch (...) {
    ElkLuaSetPending(std::current_exception());
    failed = true;
  }
  // Raised outside the catch block: Lua unwinds with longjmp, which must
  // not cross a live exception object.
  if (failed) return luaL_error(L, "engine exception");
  return results;
}

}  // namespace

bool ElkCheckBool(lua_State* L, int index) {
  if (lua_isboolean(L, index)) return lua_toboolean(L, index) != 0;
  if (lua_type(L, index) == LUA_TNUMBER) return lua_tonumber(L, index) != 0;
  // luaL_typerror raises a Lua error and does not return, so the return below is not reached after
  // it.
  luaL_typerror(L, index, "boolean");
  return false;
}

// An absent or nil argument takes the default; any other value must pass the matching check or
// raise "bad argument".
double ElkOptNumber(lua_State* L, int index, double def) { return lua_isnoneornil(L, index) ? def : ElkCheckNumber(L, index); }

int ElkOptInt(lua_State* L, int index, int def) { return lua_isnoneornil(L, index) ? def : ElkCheckInt(L, index); }

const char* ElkOptString(lua_State* L, int index, const char* def) {
  return lua_isnoneornil(L, index) ? def : ElkCheckString(L, index);
}

bool ElkOptBool(lua_State* L, int index, bool def) { return lua_isnoneornil(L, index) ? def : ElkCheckBool(L, index); }

void ElkPushFunction(lua_State* L, lua_CFunction function, void* target) {
  lua_pushlightuserdata(L, reinterpret_cast<void*>(function));
  lua_pushlightuserdata(L, target);
  lua_pushcclosure(L, &Trampoline, 2);
}

void ElkRegisterGlobals(CxLuaEngine& engine, const CxScriptFunction* functions, size_t count, void* target) {
  lua_State* L = engine.GetState();
  if (!L) return;
  for (size_t i = 0; i < count; ++i) {
    ElkPushFunction(L, functions[i].function, target);
    lua_setglobal(L, functions[i].name);
  }
}

void ElkRegisterAppFunctions(CxLuaEngine& engine, const CxScriptFunction* functions, size_t count, void* target) {
  lua_State* L = engine.GetState();
  if (!L) return;
  // Creates elk only when it is missing; if elk exists but has no app, the next line starts a new
  // table, and the last line stores it back.
  engine.RunString("if elk == nil then elk = { app = {}, } end");
  engine.RunString("_templib = elk.app or {}");
  lua_getglobal(L, "_templib");
  for (size_t i = 0; i < count; ++i) {
    ElkPushFunction(L, functions[i].function, target);
    // Index -2 is the table, just below the closure that was pushed.
    lua_setfield(L, -2, functions[i].name);
  }
  lua_pop(L, 1);
  engine.RunString("elk.app = _templib _templib = nil");
}
