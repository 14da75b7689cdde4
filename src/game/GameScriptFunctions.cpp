/*
 * Registers HeartlineLog as a script global, then defines the other names in script on top of it.
 */
#include "game/GameScriptFunctions.h"

#include "game/HeartlineLog.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaEngine.h"

namespace {

int LogLine(lua_State* L) {
  const char* text = ElkCheckString(L, 1);
  // The text is passed as an argument, not as a format, so a "%" in script text prints as it is.
  HeartlineLog("%s", text);
  return 0;
}

const CxScriptFunction kGameFunctions[] = {
    {"HeartlineLog", &LogLine},
};

}  // namespace

void RegisterGameScriptFunctions(CxLuaEngine& engine) {
  ElkRegisterGlobals(engine, kGameFunctions, nullptr);
  engine.RunString("function LogInfo(s) HeartlineLog(s) end");
  engine.RunString("function TraceToLog(s) HeartlineLog(s) end");
  engine.RunString("TraceToDebug=SetDebugWindowText");
}
