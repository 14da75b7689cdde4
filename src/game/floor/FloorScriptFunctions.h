#pragma once
// The floor's script functions: "GetFloorInfo", for tests and replays.

class CxLuaEngine;

void RegisterFloorScriptFunctions(CxLuaEngine& engine);
