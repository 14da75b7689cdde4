#pragma once
// The one Lua 5.1 virtual machine of the application: runs script files and
// command strings, exposes engine operations to scripts, and reads values
// out of scripts by path ("levelSetting.totalTime"). Script errors are
// written to the log and never stop the program or count as errors.

#include <string>

#include "core/CxError.h"
#include "core/CxObject.h"
#include "core/CxString.h"

struct lua_State;
class CxScriptHost;

class CxLuaEngine : public CxObject, public CxError {
public:
  /// host is borrowed (the application); may be nullptr in tests.
  explicit CxLuaEngine(CxScriptHost* host = nullptr);
  ~CxLuaEngine() override;
  CxLuaEngine(const CxLuaEngine&) = delete;
  CxLuaEngine& operator=(const CxLuaEngine&) = delete;

  /// A fresh state with the standard libraries and the engine's globals.
  /// 13 "Could not create Lua Engine".
  virtual int CreateVM();
  virtual void CloseVM();
  /// dofile through the virtual file system. 16 without a state or a name.
  virtual int RunFile(const char* name);
  /// Compiles and runs text in protected mode; errors go to the log.
  /// 16 "Lua VM not yet created" / "Invalid command string".
  virtual int RunString(const char* text);

  /// elk.app.Quit, Restart, IsQuiting, GetBuildDate, GetAppName,
  /// GetLocalPath and GetStartupPath, answered by the host.
  void RegisterHostAppFunctions();
  /// Sets a global to a native function. 16 when name or function is missing.
  int RegisterFunction(const char* name, int (*function)(lua_State*));

  // Values read by path (any Lua expression); a failing or mistyped
  // expression yields the default. An integer beyond the int range reads
  // as INT_MAX or INT_MIN.
  float GetNumber(const char* path, float def);
  int GetInteger(const char* path, int def);
  CxString GetString(const char* path, const char* def);

  lua_State* GetState() const { return m_state; }
  CxScriptHost* GetHost() const { return m_host; }

  /// The engine owning a state (set while the state exists).
  static CxLuaEngine* FromState(lua_State* state);
  /// The engine whose state was created last and still exists: the one
  /// event scripts run in.
  static CxLuaEngine* Current();

private:
  /// Runs one chunk under pcall; logs and drops a failure. Rethrows an
  /// engine exception raised inside a bound function once Lua has unwound.
  int CallChunk(int loadStatus, int results);

  lua_State* m_state = nullptr;
  CxScriptHost* m_host;
};
