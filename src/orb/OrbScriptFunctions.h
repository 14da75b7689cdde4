#pragma once
// The game layer's script functions: music, sounds, modal dialogs, named
// cursors, movies, sprites and the room timers.

class COrbApp;
class CxLuaEngine;

void RegisterOrbScriptFunctions(CxLuaEngine& engine, COrbApp& app);
