#pragma once
// Script functions that reach state sprites: by the name a sprite registered
// as event creator, or by its handle (the number PaintSprite takes).

class CxLuaEngine;

/// FindStateSprite, SetSpriteState, GetSpriteState, GetSpriteStateCount,
/// PlaySpriteOnce, PlaySpriteInfinite, StopSprite, IsSpritePlaying.
void RegisterOrbSpriteScriptFunctions(CxLuaEngine& engine);
