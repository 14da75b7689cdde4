#pragma once
// The game's own script functions: "HeartlineLog", with "LogInfo",
// "TraceToLog" and "TraceToDebug" defined on top of it.

class CxLuaEngine;

void RegisterGameScriptFunctions(CxLuaEngine& engine);
