// Script binding costs against plain Lua: a bound engine function with
// argument checks, a call into a script, and a value read by path.

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdio>

#include "core/CxLog.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaEngine.h"

namespace {

// Holds the running sum that the bound function adds to, so each call leaves an effect behind.
struct Counter {
  double total = 0;
};

// Engine-side binding: it checks its arguments with the engine's own checks and adds to the
// Counter that ScriptToC registers with it. For F(7, 'x') it adds 7 + 120, the character code of
// 'x'.
int OwnBinding(lua_State* L) {
  const double x = ElkCheckNumber(L, 1);
  const char* text = ElkCheckString(L, 2);
  ElkTarget<Counter>(L)->total += x + static_cast<double>(text[0]);
  return 0;
}

Counter g_checked;
// Plain-Lua baseline for OwnBinding: the same checks and sum, written with luaL_check* into a
// global counter.
int Checked(lua_State* L) {
  const double x = luaL_checknumber(L, 1);
  const char* text = luaL_checkstring(L, 2);
  g_checked.total += x + static_cast<double>(text[0]);
  return 0;
}

// Each benchmark gets a fresh VM in which levelSetting.totalTime is 90 and Add(a, b) is defined;
// CToScript and PathAccess rely on both.
struct Engine {
  Engine() {
    engine.CreateVM();
    engine.RunString("levelSetting = { totalTime = 90 } function Add(a, b) return a + b end");
  }
  CxLuaEngine engine;
};

const char* kLoop = "for i = 1, 1000 do F(i, 'x') end";

void ScriptToC(benchmark::State& state, bool own) {
  Engine e;
  Counter counter;
  lua_State* L = e.engine.GetState();
  if (own) {
    ElkPushFunction(L, &OwnBinding, &counter);
  } else {
    lua_pushcfunction(L, &Checked);
  }
  lua_setglobal(L, "F");
  // The loop is compiled once and kept in the registry, so the timed part is only the 1000 calls
  // to F, which is why items are iterations × 1000.
  luaL_loadstring(L, kLoop);
  const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    // lua_pcall pops the chunk, so it is fetched from the registry again on every pass.
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_pcall(L, 0, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void CToScript(benchmark::State& state, bool own) {
  Engine e;
  lua_State* L = e.engine.GetState();
  double sum = 0;
  for (auto _ : state) {
    lua_getglobal(L, "Add");
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    if (own) {
      // What engine code does: a protected call whose failure is logged.
      if (lua_pcall(L, 2, 1, 0) != 0) ElkLog("%s", lua_tostring(L, -1));
    } else {
      lua_pcall(L, 2, 1, 0);
    }
    // Whether the call succeeds or fails, one value (the result 3 or an error message) is left on
    // the stack, and this pop balances it.
    sum += lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void PathAccess(benchmark::State& state, bool own) {
  Engine e;
  lua_State* L = e.engine.GetState();
  double sum = 0;
  for (auto _ : state) {
    if (own) {
      sum += e.engine.GetNumber("levelSetting.totalTime", 0);
    } else {
      // Baseline path: it compiles a chunk on every pass, copies the value into a global, reads
      // that global and then clears it.
      luaL_loadstring(L, "_tmp = levelSetting.totalTime");
      lua_pcall(L, 0, 0, 0);
      lua_getglobal(L, "_tmp");
      sum += lua_tonumber(L, -1);
      lua_pop(L, 1);
      luaL_loadstring(L, "_tmp = nil");
      lua_pcall(L, 0, 0, 0);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// The captured bool picks the engine path (true) or the plain-Lua path (false).
BENCHMARK_CAPTURE(ScriptToC, own_binding, true)->Name("lua5.1/script_to_c/own_binding");
BENCHMARK_CAPTURE(ScriptToC, checked, false)->Name("lua5.1/script_to_c/checked");
BENCHMARK_CAPTURE(CToScript, own_call, true)->Name("lua5.1/c_to_script/own_call");
BENCHMARK_CAPTURE(CToScript, lua_pcall, false)->Name("lua5.1/c_to_script/lua_pcall");
BENCHMARK_CAPTURE(PathAccess, own, true)->Name("lua5.1/path_access/own");
BENCHMARK_CAPTURE(PathAccess, by_hand, false)->Name("lua5.1/path_access/by_hand");
