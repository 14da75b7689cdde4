#pragma once
// What the script engine needs from the application that owns it: quit and
// restart requests and its identity. The application implements this, so
// the script layer never reaches up to the application classes.

#include <ctime>

class CxScriptHost {
public:
  virtual ~CxScriptHost() = default;
  virtual void ScriptQuit() = 0;
  virtual void ScriptRestart() = 0;
  virtual bool ScriptIsQuitting() = 0;
  virtual const char* ScriptBuildDate() = 0;
  virtual const char* ScriptAppName() = 0;
  virtual const char* ScriptLocalPath() = 0;
  virtual const char* ScriptStartupPath() = 0;
  /// Local time source for the script function "date".
  virtual std::time_t ScriptWallTime() = 0;
};
