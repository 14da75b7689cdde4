#include "graphics/GraphicsScriptFunctions.h"

#include "graphics/CxFont.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaEngine.h"

namespace {

// ElkLoadFont(file name) → the font's handle, or nil when it could not be
// loaded (the reason is reported as an engine error).
int LoadFont(lua_State* L) {
  const char* fileName = ElkCheckString(L, 1);
  CxFontHandle handle = kNoFontHandle;
  if (ElkLoadFont(fileName, &handle) != 0 || handle == kNoFontHandle) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushnumber(L, handle);
  return 1;
}

// ElkUnLoadFont(handle): frees a font loaded by ElkLoadFont; the default
// font and unknown handles are left alone.
int UnLoadFont(lua_State* L) {
  const int handle = ElkCheckInt(L, 1);
  if (handle != kDefaultFontHandle) ElkFreeFont(handle);
  return 0;
}

const CxScriptFunction kFontFunctions[] = {
    {"ElkLoadFont", &LoadFont},
    {"ElkUnLoadFont", &UnLoadFont},
};

}  // namespace

void RegisterGraphicsScriptFunctions(CxLuaEngine& engine) { ElkRegisterGlobals(engine, kFontFunctions, nullptr); }
