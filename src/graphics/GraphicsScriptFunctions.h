#pragma once
// The script functions of the graphics folder: loading and unloading fonts.
//
//   local font = ElkLoadFont("COMMON/Eurostile Bold.ttf")  -- a handle, or nil
//   ElkUnLoadFont(font)

class CxLuaEngine;

/// Registers "ElkLoadFont" and "ElkUnLoadFont" as globals.
void RegisterGraphicsScriptFunctions(CxLuaEngine& engine);
