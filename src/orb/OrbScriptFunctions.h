#pragma once
// The game layer's script functions: music, sounds, named cursors, sprites
// and the room timers.

class COrbApp;
class CxLuaEngine;

void RegisterOrbScriptFunctions(CxLuaEngine& engine, COrbApp& app);
