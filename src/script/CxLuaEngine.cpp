/*
 * Runs the application's Lua state. It creates the state with the standard libraries and a set of
 * engine globals, runs strings and files under protected calls and logs their errors, and reads
 * values back by evaluating an expression into a temporary global. Each engine closure reaches its
 * engine through the target upvalue, while g_engines and g_current map states to engines for code
 * that has only a state. An exception thrown inside a bound function is parked in g_pending by the
 * trampoline and rethrown by ElkLuaRethrowPending once each protected call returns.
 */
#include "script/CxLuaEngine.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/CxLog.h"
#include "core/CxFileSystem.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaPending.h"
#include "script/CxScriptHost.h"

namespace {

// At most one exception waits here; a second ElkLuaSetPending before a rethrow replaces the first.
std::exception_ptr g_pending;
std::map<lua_State*, CxLuaEngine*> g_engines;
CxLuaEngine* g_current = nullptr;

// All of the state's memory goes through one place, so it can be accounted
// for and replaced like the rest of the engine's allocations.
void* Allocate(void*, void* block, size_t, size_t size) {
  // Lua's allocator contract: a new size of 0 frees the block and must return nullptr; otherwise
  // realloc grows or shrinks the block, or allocates one when it is null.
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

CxLuaEngine* Engine(lua_State* L) { return ElkTarget<CxLuaEngine>(L); }

void LogTopError(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  ElkLog("%s", message ? message : "(error object is not a string)");
  lua_pop(L, 1);
}

// print, _ALERT: tostring each value, four spaces between them, one log line.
int Print(lua_State* L) {
  // The arguments sit at 1..count, and tostring is pushed at count + 1; each pass copies tostring
  // and one argument and calls it, leaving the string for luaL_addvalue.
  const int count = lua_gettop(L);
  luaL_Buffer line;
  lua_getglobal(L, "tostring");
  luaL_buffinit(L, &line);
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(L, count + 1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, "`tostring' must return a string to `print'");
    if (i > 1) luaL_addstring(&line, "    ");
    luaL_addvalue(&line);
  }
  luaL_pushresult(&line);
  ElkLog("%s", lua_tostring(L, -1));
  return 0;
}

int DoFile(lua_State* L) {
  const char* name = ElkCheckString(L, 1);
  // base counts the name argument, so the chunk's results are what lies above it: a chunk
  // returning two values leaves the top at 3, and 2 is returned.
  const int base = lua_gettop(L);
  int status;
  {
    std::string contents;
    // An unreadable file is skipped silently and yields no results.
    if (ElkFsReadWholeFile(name, &contents) != 0) return 0;
    const std::string chunkName = std::string("@") + name;
    status = luaL_loadbuffer(L, contents.data(), contents.size(), chunkName.c_str());
  }
  if (status != 0) {
    LogTopError(L);
    return 0;
  }
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
    LogTopError(L);
    // When dofile itself runs inside the trampoline, the rethrown exception is caught there and
    // parked again, so it climbs through nested dofile calls one protected call at a time.
    ElkLuaRethrowPending();
    return 0;
  }
  ElkLuaRethrowPending();
  return lua_gettop(L) - base;
}

int Quit(lua_State* L) {
  if (CxScriptHost* host = Engine(L)->GetHost()) host->ScriptQuit();
  return 0;
}

int Restart(lua_State* L) {
  if (CxScriptHost* host = Engine(L)->GetHost()) host->ScriptRestart();
  return 0;
}

int IsQuiting(lua_State* L) {
  CxScriptHost* host = Engine(L)->GetHost();
  // Without a host the answer is false.
  lua_pushboolean(L, host && host->ScriptIsQuitting());
  return 1;
}

int PushHostText(lua_State* L, const char* (CxScriptHost::*get)()) {
  CxScriptHost* host = Engine(L)->GetHost();
  // Without a host every text query answers an empty string.
  lua_pushstring(L, host ? (host->*get)() : "");
  return 1;
}

int GetBuildDate(lua_State* L) { return PushHostText(L, &CxScriptHost::ScriptBuildDate); }
int GetAppName(lua_State* L) { return PushHostText(L, &CxScriptHost::ScriptAppName); }
int GetLocalPath(lua_State* L) { return PushHostText(L, &CxScriptHost::ScriptLocalPath); }
int GetStartupPath(lua_State* L) { return PushHostText(L, &CxScriptHost::ScriptStartupPath); }

int FileExists(lua_State* L) {
  const char* path = ElkCheckString(L, 1);
  lua_pushboolean(L, ElkFsFileExists(path));
  return 1;
}

void SetField(lua_State* L, const char* name, int value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, name);
}

int Date(lua_State* L) {
  CxScriptHost* host = Engine(L)->GetHost();
  // The host's wall time is used when there is a host; otherwise the system clock is used.
  const std::time_t now = host ? host->ScriptWallTime() : std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) {
    lua_pushnil(L);
    return 1;
  }
  lua_createtable(L, 0, 9);
  SetField(L, "sec", local.tm_sec);
  SetField(L, "min", local.tm_min);
  SetField(L, "hour", local.tm_hour);
  SetField(L, "day", local.tm_mday);
  // struct tm counts months, week days and year days from 0 and years from 1900; the table holds
  // 1-based values and the full year, as Lua's os.date("*t") does.
  SetField(L, "month", local.tm_mon + 1);
  SetField(L, "year", local.tm_year + 1900);
  SetField(L, "wday", local.tm_wday + 1);
  SetField(L, "yday", local.tm_yday + 1);
  // tm_isdst is negative when unknown, and that counts as false here.
  lua_pushboolean(L, local.tm_isdst > 0);
  lua_setfield(L, -2, "isdst");
  return 1;
}

int Help(lua_State* L) {
  // Raising columns to at least 1 also keeps the modulo below from dividing by zero.
  int columns = ElkOptInt(L, 1, 1);
  if (columns < 1) columns = 1;
  std::vector<std::string> names;
  lua_pushnil(L);
  // Walks the globals table; only string keys that hold functions are listed.
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) names.emplace_back(lua_tostring(L, -2));
    lua_pop(L, 1);
  }
  std::sort(names.begin(), names.end());
  size_t width = 0;
  for (const std::string& name : names) width = std::max(width, name.size());
  // The extra column keeps a space between the longest name and the next one.
  ++width;
  std::string line;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string cell = names[i];
    // Every cell is padded except the last of a row and the very last one. With names a, bb, ccc
    // and 2 columns the width is 4, giving the lines "a   bb" and "ccc".
    if ((i + 1) % columns != 0 && i + 1 < names.size()) cell.resize(width, ' ');
    line += cell;
    if ((i + 1) % columns == 0 || i + 1 == names.size()) {
      ElkLog("%s", line.c_str());
      line.clear();
    }
  }
  return 0;
}

// What the host answers for, as elk.app fields (the same operations).
const CxScriptFunction kHostFunctions[] = {
    {"Quit", &Quit},
    {"Restart", &Restart},
    {"IsQuiting", &IsQuiting},
    {"GetBuildDate", &GetBuildDate},
    {"GetAppName", &GetAppName},
    {"GetLocalPath", &GetLocalPath},
    {"GetStartupPath", &GetStartupPath},
};

// These are registered as globals on every new state. exit is another name for Quit, and _ALERT
// shares Print. The host functions are listed here too, so they exist as globals and, after
// RegisterHostAppFunctions, also under elk.app.
const CxScriptFunction kEngineFunctions[] = {
    {"print", &Print},
    {"_ALERT", &Print},
    {"dofile", &DoFile},
    {"exit", &Quit},
    {"Quit", &Quit},
    {"Restart", &Restart},
    {"IsQuiting", &IsQuiting},
    {"GetBuildDate", &GetBuildDate},
    {"GetAppName", &GetAppName},
    {"GetLocalPath", &GetLocalPath},
    {"GetStartupPath", &GetStartupPath},
    {"FileExists", &FileExists},
    {"date", &Date},
    {"Help", &Help},
};

}  // namespace

void ElkLuaSetPending(std::exception_ptr exception) { g_pending = std::move(exception); }

void ElkLuaRethrowPending() {
  if (!g_pending) return;
  // The slot is emptied before the rethrow, so the next check does not raise the same exception
  // again.
  std::exception_ptr pending = std::move(g_pending);
  g_pending = nullptr;
  std::rethrow_exception(pending);
}

CxLuaEngine::CxLuaEngine(CxScriptHost* host) : m_host(host) {}

CxLuaEngine::~CxLuaEngine() { CloseVM(); }

CxLuaEngine* CxLuaEngine::FromState(lua_State* state) {
  auto it = g_engines.find(state);
  return it == g_engines.end() ? nullptr : it->second;
}

CxLuaEngine* CxLuaEngine::Current() { return g_current; }

int CxLuaEngine::CreateVM() {
  // Any existing state is closed first, so calling CreateVM again starts from an empty state.
  CloseVM();
  m_state = lua_newstate(&Allocate, nullptr);
  if (!m_state) return ReportError(kErrUnknown, "Could not create Lua Engine");
  // The newest state becomes Current, replacing any engine created before.
  g_engines[m_state] = this;
  g_current = this;
  const lua_CFunction libraries[] = {&luaopen_base,  &luaopen_package, &luaopen_string, &luaopen_table,
                                     &luaopen_math,  &luaopen_io,      &luaopen_os,     &luaopen_debug};
  // Each luaopen function is called through pcall, so a library that fails to open is logged and
  // the rest still load.
  for (lua_CFunction open : libraries) {
    lua_pushcfunction(m_state, open);
    if (lua_pcall(m_state, 0, 0, 0) != 0) LogTopError(m_state);
  }
  ElkRegisterGlobals(*this, kEngineFunctions, this);
  // These globals become functions that do nothing, so scripts that call them still run.
  RunString("LogInfo = function() end");
  RunString("DumpMem = function() end");
  RunString("VerifyMemoryBlocks = function() end");
  RunString("ValidateObjectList = function() end");
  return SetErrorCode(0);
}

void CxLuaEngine::CloseVM() {
  if (!m_state) return;
  // The maps are cleared before lua_close, so during and after it FromState gives nullptr for this
  // state.
  g_engines.erase(m_state);
  if (g_current == this) g_current = nullptr;
  lua_close(m_state);
  m_state = nullptr;
}

int CxLuaEngine::CallChunk(int loadStatus, int results) {
  // A load failure leaves its message on the stack; it is logged and popped, and like a run
  // failure it still returns 0.
  if (loadStatus != 0) {
    LogTopError(m_state);
    return SetErrorCode(0);
  }
  if (lua_pcall(m_state, 0, results, 0) != 0) LogTopError(m_state);
  // This is called after pcall has fully returned, so the C++ exception never crosses Lua's
  // longjmp frames.
  ElkLuaRethrowPending();
  return SetErrorCode(0);
}

int CxLuaEngine::RunString(const char* text) {
  if (!m_state) return ReportError(kErrInvalidArgument, "Lua VM not yet created");
  if (!text || !text[0]) return ReportError(kErrInvalidArgument, "Invalid command string");
  // The command text also serves as the chunk name shown in error messages.
  return CallChunk(luaL_loadbuffer(m_state, text, std::char_traits<char>::length(text), text), 0);
}

int CxLuaEngine::RunFile(const char* name) {
  if (!m_state || !name || !name[0]) return ReportError(kErrInvalidArgument, "Lua VM not yet created");
  // Through the script's own dofile, so files load the same way from
  // everywhere; the name is passed as a value, never pasted into code.
  lua_getglobal(m_state, "dofile");
  // dofile is looked up again on each call, so a script that replaces the global changes how files
  // run.
  lua_pushstring(m_state, name);
  // An engine exception rethrown inside dofile comes back here as the script error "engine
  // exception"; it is logged, and then the parked exception is rethrown.
  if (lua_pcall(m_state, 1, 0, 0) != 0) LogTopError(m_state);
  ElkLuaRethrowPending();
  return SetErrorCode(0);
}

void CxLuaEngine::RegisterHostAppFunctions() { ElkRegisterAppFunctions(*this, kHostFunctions, this); }

int CxLuaEngine::RegisterFunction(const char* name, int (*function)(lua_State*)) {
  if (!m_state || !name || !name[0] || !function) return ReportError(kErrInvalidArgument, "Invalid argument to RegisterFunction");
  // There is no trampoline here: the function gets no upvalues, so ElkTarget cannot be used in it,
  // and an exception it throws is not turned into a script error.
  lua_pushcfunction(m_state, function);
  lua_setglobal(m_state, name);
  return SetErrorCode(0);
}

namespace {

// Evaluates "_tmp = <path>" and leaves _tmp on the stack (or nothing on failure).
bool PushPath(CxLuaEngine& engine, const char* path) {
  lua_State* L = engine.GetState();
  if (!L || !path) return false;
  // The path is any Lua expression assigned to _tmp. If it fails, _tmp keeps its earlier value,
  // normally nil after the last PopPath, and the getters fall back to their defaults.
  const std::string chunk = std::string("_tmp = ") + path;
  engine.RunString(chunk.c_str());
  lua_getglobal(L, "_tmp");
  return true;
}

void PopPath(CxLuaEngine& engine) {
  // Pops the value PushPath left, then clears the global so it holds no reference between reads.
  lua_pop(engine.GetState(), 1);
  engine.RunString("_tmp = nil");
}

}  // namespace

float CxLuaEngine::GetNumber(const char* path, float def) {
  if (!PushPath(*this, path)) return def;
  // Only a real number counts; a numeric string such as "3" gives the default.
  const float value = lua_type(m_state, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(m_state, -1)) : def;
  PopPath(*this);
  return value;
}

int CxLuaEngine::GetInteger(const char* path, int def) {
  if (!PushPath(*this, path)) return def;
  int value = def;
  if (lua_type(m_state, -1) == LUA_TNUMBER) {
    // A number beyond the int range reads as the nearest end of it (a cast
    // would be undefined); not-a-number keeps the default.
    const double number = lua_tonumber(m_state, -1);
    // For example, 3e10 gives INT_MAX, -5.7 gives -5 by truncation, and NaN fails the
    // self-comparison and keeps def.
    if (number >= 2147483647.0) value = INT_MAX;
    else if (number <= -2147483648.0) value = INT_MIN;
    else if (number == number) value = static_cast<int>(number);
  }
  PopPath(*this);
  return value;
}

CxString CxLuaEngine::GetString(const char* path, const char* def) {
  if (!PushPath(*this, path)) return CxString(def);
  // The string is copied into a CxString before PopPath, because the pointer from lua_tostring is
  // only valid while the value stays on the stack.
  const CxString value = lua_type(m_state, -1) == LUA_TSTRING ? CxString(lua_tostring(m_state, -1)) : CxString(def);
  PopPath(*this);
  return value;
}
