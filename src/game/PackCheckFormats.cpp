// The pack checker's readers: each kind of file the manifest lists (or a
// listed file names) read by the engine's own reader under an error
// recorder, with the rules the game relies on.

#include "game/PackChecker.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/CxDirectoryFileSystem.h"
#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "core/CxOptions.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFreeTypeFont.h"
#include "graphics/CxImageFilters.h"
#include "media/CxMovieDriver.h"
#include "media/CxMp3Decoder.h"
#include "media/CxWavInfo.h"
#include "orb/COrbApp.h"
#include "orb/COrbDialogDefinition.h"
#include "orb/COrbRoomDefinition.h"
#include "orb/COrbSpriteDefinition.h"

namespace packcheck {

// -------------------------------------------------------------------------
// Pictures

void Checker::CheckPngHeader(const std::string& name, const std::string& bytes, const Context& context) {
  // 33 bytes are the 8-byte signature plus a whole IHDR chunk: 8 of length and type, 13 of data, 4
  // of CRC.
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return;  // the decoder says what is wrong
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // IHDR data begins at offset 16: width, height, then bit depth at 24 and colour type at 25.
  const int depth = p[24];
  const int colour = p[25];
  bool transparency = false;
  // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, hence the
  // step of 12 plus length: IHDR's length 13 moves the walk from 8 to 33.
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const size_t length = size_t(p[at]) << 24 | size_t(p[at + 1]) << 16 | size_t(p[at + 2]) << 8 | size_t(p[at + 3]);
    if (bytes.compare(at + 4, 4, "tRNS") == 0) transparency = true;
    // tRNS must precede the image data, so the walk ends at the first IDAT, or at a length larger
    // than the file.
    if (bytes.compare(at + 4, 4, "IDAT") == 0 || length > bytes.size()) break;
    at += 12 + length;
  }
  const std::string fix = "; save it as 8-bit RGB or RGBA" + context.Describe();
  // Colour types 0 and 4 are greyscale, 3 palette, 2 RGB and 6 RGBA; only 8-bit RGB or RGBA
  // passes, so 16-bit RGBA gets "16-bit channels".
  if (colour == 0 || colour == 4)
    Add(name, "png",
        std::string(colour == 0 ? "greyscale" : "greyscale with alpha") +
            " (the game shows grey pictures on its default palette)" + fix);
  else if (colour == 3)
    Add(name, "png",
        std::string(transparency ? "palette with transparency (tRNS), which the game drops"
                                 : "palette colours (the game keeps no palette transparency)") +
            fix);
  else if (depth != 8)
    Add(name, "png", std::to_string(depth) + "-bit channels" + fix);
}

// A still picture (or a strip of frames side by side); an animation name
// goes to the animation check.
void Checker::CheckPicture(const std::string& name, const Context& context, int frames, const CxPoint* hot) {
  // A frames value of 1 becomes 0, which leaves the animation's frame count unchecked.
  if (IsMovieName(name)) {
    CheckAnimation(name, context, frames > 1 ? frames : 0);
    return;
  }
  const std::string found = Find(name, context);
  // The visit key holds frame count and hot spot, so the same file under other expectations is
  // checked again.
  std::string what = "picture " + std::to_string(frames);
  if (hot) what += " " + std::to_string(hot->x) + "," + std::to_string(hot->y);
  if (!FirstVisit(found, what)) return;
  std::string bytes;
  // The raw bytes come first so the PNG header rules apply even when decoding later fails.
  if (!ReadBytes(name, context, &bytes)) return;
  if (EndsWithNoCase(name, ".png")) CheckPngHeader(name, bytes, context);
  if (CxImageFilters::Find(name.c_str()) < 0) {
    Add(name, "read", "no picture reader for this name (.png or .tga)" + context.Describe());
    return;
  }
  CxDrawSurface surface;
  int code = 0;
  bool reported = false;
  {
    // The recorder catches what the reader reports during the load; reported keeps the generic
    // "does not decode" finding for loads that explained nothing.
    ReportRecorder recorder;
    code = surface.Load(name.c_str(), 0);
    const std::vector<std::string> reports = recorder.Take();
    for (const std::string& text : reports) Add(name, "read", text + context.Describe());
    reported = !reports.empty();
  }
  if (code != 0) {
    if (!reported) Add(name, "read", std::string("does not decode: ") + ElkErrorName(code) + context.Describe());
    return;
  }
  const int width = surface.GetWidth(), height = surface.GetHeight();
  // Example: a 200-pixel strip of 4 frames passes; of 3 frames it leaves 2 pixels over and is
  // reported.
  if (frames > 1 && width % frames != 0)
    Add(name, "strip",
        "width " + std::to_string(width) + " does not divide into " + std::to_string(frames) + " frames" +
            context.Describe());
  // The hot spot must be a pixel of the picture: in 32 x 32, x and y run 0 to 31, so (32, 0) is
  // reported.
  if (hot && (hot->x < 0 || hot->y < 0 || hot->x >= width || hot->y >= height))
    Add(name, "cursor",
        "hot spot (" + std::to_string(hot->x) + ", " + std::to_string(hot->y) + ") lies outside the " +
            std::to_string(width) + " x " + std::to_string(height) + " picture" + context.Describe());
}

// The picture's size, for checks of rectangles laid over it; false when it does not load.
bool Checker::PictureSize(const std::string& name, int* width, int* height) {
  // Movies, names with no picture reader and names not found return false without loading, leaving
  // width and height untouched.
  if (IsMovieName(name) || CxImageFilters::Find(name.c_str()) < 0 || !ElkFsFileExists(name.c_str())) return false;
  ReportRecorder recorder;  // the picture's own check reports its faults
  CxDrawSurface surface;
  if (surface.Load(name.c_str(), 0) != 0) return false;
  *width = surface.GetWidth();
  *height = surface.GetHeight();
  return true;
}

// -------------------------------------------------------------------------
// Animations

void Checker::CheckAnimation(const std::string& name, const Context& context, int frames) {
  // Find and the visit key use the resolved movie name; findings keep the name as written, and
  // frames 0 accepts any frame count.
  const CxString resolved = ElkResolveMovieFileName(name.c_str());
  const std::string found = Find(resolved.str(), context);
  if (!FirstVisit(found, "animation " + std::to_string(frames))) return;
  if (!ElkHasMovieDriver(resolved.c_str())) {
    Add(name, "read", "no animation reader for this name" + context.Describe());
    return;
  }
  // One recorder spans the whole check; AddReports passes on its contents at each failure and at
  // the end, so reports sit beside the finding they explain.
  ReportRecorder recorder;
  std::unique_ptr<CxMovieDriver> driver(ElkOpenMovie(resolved.c_str(), 0));
  const std::vector<std::string> reports = recorder.Take();
  for (const std::string& text : reports) Add(name, "read", text + context.Describe());
  if (!driver || driver->GetError() != 0) {
    if (reports.empty()) Add(name, "animation", "does not open as an animation" + context.Describe());
    return;
  }
  const int count = driver->GetFrameCount();
  if (frames > 0 && count != frames)
    Add(name, "animation",
        std::to_string(count) + " frames where " + std::to_string(frames) + " are expected" + context.Describe());
  CxDrawSurface surface;
  if (driver->SetupSurface(&surface, 32) != 0) {
    AddReports(name, recorder, context);
    Add(name, "animation", "no surface for its frames" + context.Describe());
    return;
  }
  // Every frame is decoded in order even after a count mismatch; the first frame whose result
  // lacks kDecoded ends the loop.
  for (int frame = 0; frame < count; ++frame) {
    CxDecodeRequest request;
    request.flags = CxDecodeRequest::kSequential;
    request.surface = &surface;
    if (!(driver->DecodeFrame(&request) & CxDecodeRequest::kDecoded)) {
      AddReports(name, recorder, context);
      Add(name, "animation", "frame " + std::to_string(frame) + " does not decode" + context.Describe());
      break;
    }
  }
  // Closing comes before the last reports are passed on, so anything reported while closing is
  // included.
  driver->Close();
  AddReports(name, recorder, context);
}

// -------------------------------------------------------------------------
// Definitions

void Checker::CheckSprite(const std::string& name, const Context& context, int minimumStates) {
  const std::string found = Find(name, context);
  // Keyed by the required state count, so a stricter row checks the same file again.
  if (!FirstVisit(found, "xni " + std::to_string(minimumStates))) return;
  COrbSpriteDefinition definition;
  {
    // Load's reports are passed on before its code is judged, so a failed load shows the reader's
    // reasons ahead of "cannot read it".
    ReportRecorder recorder;
    const int code = definition.Load(name.c_str());
    AddReports(name, recorder, context);
    if (code != 0) {
      Add(name, "read", std::string("cannot read it: ") + ElkErrorName(code) + context.Describe());
      return;
    }
  }
  for (const CxString& problem : definition.TakeProblems()) Add(name, "xni", problem.str());
  const int states = definition.Sprite().numStates;
  if (states == 0) {
    Add(name, "xni", "[ElkSprite] NumStates is missing or below 1" + context.Describe());
    return;
  }
  // A shortfall is reported, but the states present are still checked.
  if (states < minimumStates)
    Add(name, "xni",
        std::to_string(states) + " states where " + std::to_string(minimumStates) + " are required" +
            context.Describe());
  for (int number = 0; number < states; ++number) {
    ST_ORB_STATE_DEF state;
    char section[32];
    // The section name only feeds messages: state 7 is "[State007]"; a missing state is reported
    // and the walk goes on.
    std::snprintf(section, sizeof section, "State%03d", number);
    if (!definition.ReadState(number, &state)) {
      Add(name, "xni", "[" + std::string(section) + "] is missing" + context.Describe());
      continue;
    }
    for (const CxString& problem : definition.TakeProblems()) Add(name, "xni", problem.str());
    // Files a definition names are never optional, even when its own row is, and namedBy records
    // the naming key.
    Context inner = context;
    inner.optional = false;
    inner.namedBy = name + " [" + section + "] FileName";
    if (state.fileName.IsEmpty()) {
      Add(name, "xni", "[" + std::string(section) + "] names no FileName" + context.Describe());
    } else if (IsMovieName(state.fileName.str())) {
      // A movie state with no NumFrames accepts any count; a picture state defaults to one frame.
      CheckAnimation(state.fileName.str(), inner, state.numFrames.value_or(0));
    } else {
      CheckPicture(state.fileName.str(), inner, state.numFrames.value_or(1), nullptr);
    }
    // A state's sound is checked only when named, with the default length limit.
    if (!state.waveFileName.IsEmpty()) {
      inner.namedBy = name + " [" + section + "] WaveFileName";
      CheckWav(state.waveFileName.str(), inner, kDefaultMaxWavSeconds);
    }
  }
}

// Returns true once the bytes are read, even when parsing reported problems, so callers check
// whatever parsed.
bool Checker::ReadOptions(const std::string& name, const Context& context, CxOptions* options) {
  std::string bytes;
  if (!ReadBytes(name, context, &bytes)) return false;
  ReportRecorder recorder;
  options->LoadFromText(bytes.data(), bytes.size());
  AddReports(name, recorder, context);
  return true;
}

void Checker::CheckButtons(const std::string& name, const Context& context,
                           const std::vector<COrbButtonDefinition>& buttons) {
  // Each button's picture is checked with its frame count, and a rollover sound, when named, as a
  // wave file with the default limit.
  for (const COrbButtonDefinition& button : buttons) {
    Context inner = context;
    inner.optional = false;
    inner.namedBy = name + " [" + button.section.str() + "] FileName";
    CheckPicture(button.fileName.str(), inner, button.numFrames, nullptr);
    if (!button.rolloverFile.IsEmpty()) {
      inner.namedBy = name + " [" + button.section.str() + "] RolloverFile";
      CheckWav(button.rolloverFile.str(), inner, kDefaultMaxWavSeconds);
    }
  }
}

void Checker::CheckRoom(const std::string& name, const Context& context) {
  const std::string found = Find(name, context);
  if (!FirstVisit(found, "room")) return;
  CxOptions options;
  if (!ReadOptions(name, context, &options)) return;
  COrbRoomDefinition definition;
  ElkReadRoomDefinition(options, &definition);
  Context inner = context;
  inner.optional = false;
  // A room needs a Background or a Size with both sides nonzero; with a background, Size is not
  // looked at.
  if (!definition.background.IsEmpty()) {
    inner.namedBy = name + " [Options] Background";
    CheckPicture(definition.background.str(), inner, 1, nullptr);
  } else if (definition.size.x == 0 || definition.size.y == 0) {
    Add(name, "room", "[Options] gives neither Background nor Size" + context.Describe());
  }
  CheckButtons(name, context, definition.buttons);
  // Messages name AmbientMovie0, AmbientMovie1 and so on; any frame count is accepted.
  for (size_t i = 0; i < definition.ambientMovies.size(); ++i) {
    inner.namedBy = name + " [AmbientMovie" + std::to_string(i) + "] FileName";
    CheckAnimation(definition.ambientMovies[i].fileName.str(), inner, 0);
  }
  if (definition.score.IsMade()) {
    inner.namedBy = name + " [Score] Font";
    CheckFont(definition.score.font.str(), inner);
  }
}

void Checker::CheckDialog(const std::string& name, const Context& context, bool yesNo) {
  const std::string found = Find(name, context);
  // A file used both as a yes/no and as a plain dialog is checked once as each.
  if (!FirstVisit(found, yesNo ? "yes/no dialog" : "dialog")) return;
  CxOptions options;
  if (!ReadOptions(name, context, &options)) return;
  COrbDialogDefinition definition;
  ElkReadDialogDefinition(options, &definition);
  Context inner = context;
  inner.optional = false;
  int width = definition.size.x, height = definition.size.y;
  // Size gives the area unless a background is named; then the picture's real size counts, and if
  // it does not load the TextArea bounds test is skipped.
  bool sized = width > 0 && height > 0;
  if (!definition.background.IsEmpty()) {
    inner.namedBy = name + " [Options] Background";
    CheckPicture(definition.background.str(), inner, 1, nullptr);
    sized = PictureSize(definition.background.str(), &width, &height);
  }
  CheckButtons(name, context, definition.buttons);
  if (!yesNo) return;
  // The game's yes/no dialogs answer only through these two buttons.
  for (const char* answer : {"Yes", "No"}) {
    // Button names match regardless of case, so "yes" counts as "Yes".
    const bool present = std::any_of(definition.buttons.begin(), definition.buttons.end(),
                                     [&](const COrbButtonDefinition& b) { return b.name.EqualsNoCase(answer); });
    if (!present)
      Add(name, "dialog",
          std::string("no button named \"") + answer + "\", so the dialog cannot be answered" + context.Describe());
  }
  if (!options.FindVariable("Options", "TextArea")) {
    Add(name, "dialog", "[Options] has no TextArea for the message" + context.Describe());
    return;
  }
  CxRect area;
  options.GetRect("Options", "TextArea", &area, CxRect{});
  // The text area must be non-empty with right and bottom strictly below width and height: in a
  // 400 x 300 dialog, right 399 passes and right 400 is reported.
  if (sized && (area.IsEmpty() || area.left < 0 || area.top < 0 || area.right >= width || area.bottom >= height))
    Add(name, "dialog",
        "TextArea " + std::to_string(area.left) + ", " + std::to_string(area.top) + ", " + std::to_string(area.right) +
            ", " + std::to_string(area.bottom) + " does not lie inside the " + std::to_string(width) + " x " +
            std::to_string(height) + " dialog" + context.Describe());
}

void Checker::CheckIni(const std::string& name, const Context& context, const std::vector<std::string>& sections) {
  const std::string found = Find(name, context);
  if (!FirstVisit(found, "ini")) return;
  CxOptions options;
  if (!ReadOptions(name, context, &options)) return;
  for (const std::string& section : sections)
    if (!options.FindSection(section.c_str())) Add(name, "ini", "no [" + section + "] section" + context.Describe());
  // Any file whose resolved name is orb.ini, in any case or folder, also gets the orb.ini checks.
  if (Lower(fs::path(found).filename().string()) == "orb.ini") CheckOrbIni(name, context, options);
}

// "orb.ini" names cursors, shared buttons, dialogs, intro movies and the credits.
void Checker::CheckOrbIni(const std::string& name, const Context& context, CxOptions& options) {
  Context inner = context;
  inner.optional = false;
  // Each [Cursors] value must parse as a hot spot and a picture, which is then checked with that
  // hot spot inside it.
  for (CxOptionVariable* v = options.FirstVariable("Cursors"); v; v = options.NextVariable("Cursors")) {
    CxPoint hot;
    CxString file;
    if (!ElkParseCursorLine(v->m_value, &hot.x, &hot.y, &file)) {
      Add(name, "ini", "[Cursors] " + v->m_name.str() + "=" + v->m_value.str() + " is not \"x, y, picture\"");
      continue;
    }
    inner.namedBy = name + " [Cursors] " + v->m_name.str();
    CheckPicture(file.str(), inner, 1, &hot);
  }
  COrbIniDefinition definition;
  ElkReadOrbIni(options, &definition);
  CheckButtons(name, context, definition.buttons);
  // Dialogs listed here are checked as plain dialogs, without the Yes/No rules.
  for (const auto& [key, file] : definition.dialogs) {
    inner.namedBy = name + " [Dialogs] " + key.str();
    CheckDialog(file.str(), inner, false);
  }
  inner.optional = true;  // played only when present
  for (const CxString& movie : definition.introMovies) {
    inner.namedBy = name + " [IntroMovies]";
    CheckAnimation(movie.str(), inner, 0);
  }
  inner.optional = false;
  if (!definition.creditsMusic.IsEmpty()) {
    inner.namedBy = name + " [Credits] Music";
    CheckMp3(definition.creditsMusic.str(), inner);
  }
  // The credits background, font and text file are each checked only when set.
  const CxString background = options.GetString("Credits", "Background", "");
  if (!background.IsEmpty()) {
    inner.namedBy = name + " [Credits] Background";
    CheckPicture(background.str(), inner, 1, nullptr);
  }
  const CxString font = options.GetString("Credits", "Font", "");
  if (!font.IsEmpty()) {
    inner.namedBy = name + " [Credits] Font";
    CheckFont(font.str(), inner);
  }
  const CxString text = options.GetString("Credits", "TextFile", "");
  if (!text.IsEmpty()) {
    inner.namedBy = name + " [Credits] TextFile";
    CheckText(text.str(), inner);
  }
}

// -------------------------------------------------------------------------
// Scripts

int Checker::StubCall(lua_State*) { return 0; }

// Serves as __index for both the stub and the globals table; in both, upvalue 1 is the stub table
// and the single result.
int Checker::StubIndex(lua_State* L) {
  // Every field of a stub is the stub again: elk.app.Quit() does nothing.
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

// The error from the count hook unwinds the script and lua_pcall returns this message; the hook
// first fires after kLuaInstructionLimit instructions, so a longer run fails.
void Checker::CountHook(lua_State* L, lua_Debug*) { luaL_error(L, "the script runs too long (an endless loop?)"); }

// Runs the script in a fresh state with the standard libraries that touch
// nothing outside it; every global the libraries lack (the engine's
// functions, "elk.app") is a stub that accepts any call and does nothing.
std::string Checker::RunSandboxed(const std::string& chunkName, const std::string& bytes) {
  lua_State* L = luaL_newstate();
  if (!L) return "no Lua state could be made";
  // Only base, table, string and math are opened, each by calling its open function through
  // lua_call; io, os, package and debug are not.
  const lua_CFunction libraries[] = {&luaopen_base, &luaopen_table, &luaopen_string, &luaopen_math};
  for (lua_CFunction open : libraries) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  // Set to nil, these names are unset, so once the globals' __index is in place a call such as
  // dofile("x") reaches the stub and does nothing.
  for (const char* unsafe : {"dofile", "loadfile", "load", "loadstring", "require", "module", "print"}) {
    lua_pushnil(L);
    lua_setglobal(L, unsafe);
  }
  // The stub: a table whose calls and fields are itself.
  lua_newtable(L);
  lua_newtable(L);
  // The stub is the closure's upvalue, so its __index returns the stub for any key.
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, &StubIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, -2);
  // __call runs StubCall, which returns no values, so elk.app.Quit() yields nothing.
  lua_pushcclosure(L, &StubCall, 1);
  lua_setfield(L, -2, "__call");
  // Pops the metatable onto the stub; the stub stays on the stack for the globals' metatable.
  lua_setmetatable(L, -2);
  // Globals the script has not set fall back to the stub.
  lua_newtable(L);
  // A second closure over the same stub, so an unset name such as elk reads as the stub.
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, &StubIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, LUA_GLOBALSINDEX);
  lua_pop(L, 1);

  std::string failure;
  // With the "@" prefix Lua shows the chunk name as a file name, so errors read like
  // "rooms/a.lua:3: ...".
  const std::string chunk = "@" + chunkName;
  if (luaL_loadbuffer(L, bytes.data(), bytes.size(), chunk.c_str()) != 0) {
    failure = lua_tostring(L, -1) ? lua_tostring(L, -1) : "does not compile";
  } else {
    // The hook is set after compiling, so only the run counts toward the limit.
    lua_sethook(L, &CountHook, LUA_MASKCOUNT, kLuaInstructionLimit);
    // Only top-level code runs; functions the chunk defines but never calls there are compiled,
    // not executed.
    if (lua_pcall(L, 0, 0, 0) != 0) failure = lua_tostring(L, -1) ? lua_tostring(L, -1) : "fails when run";
  }
  lua_close(L);
  return failure;
}

void Checker::CheckLua(const std::string& name, const Context& context) {
  const std::string found = Find(name, context);
  if (!FirstVisit(found, "lua")) return;
  std::string bytes;
  if (!ReadBytes(name, context, &bytes)) return;
  const std::string failure = RunSandboxed(found, bytes);
  if (!failure.empty()) Add(name, "lua", failure + context.Describe());
}

// Sounds, fonts, texts
void Checker::CheckWav(const std::string& name, const Context& context, double maxSeconds) {
  const std::string found = Find(name, context);
  // The length limit is part of the visit key, so the same sound under another limit is checked
  // again.
  if (!FirstVisit(found, "wav " + std::to_string(maxSeconds))) return;
  std::string bytes;
  if (!ReadBytes(name, context, &bytes)) return;
  CxWavInfo info;
  const char* why = "";
  if (!CxWavInfo::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &info, &why)) {
    Add(name, "wav", why + context.Describe());
    return;
  }
  // 16-bit PCM or IMA ADPCM, mono, at 22050 Hz passes; an 8-bit stereo file at 44100 Hz reads
  // "8-bit PCM, 2 channel(s) at 44100 Hz".
  const bool pcm16 = !info.isAdpcm && info.bits == 16;
  if ((!pcm16 && !info.isAdpcm) || info.channels != 1 || info.rate != 22050)
    Add(name, "wav",
        std::to_string(info.isAdpcm ? 4 : info.bits) + "-bit " + (info.isAdpcm ? "IMA ADPCM" : "PCM") + ", " +
            std::to_string(info.channels) + " channel(s) at " + std::to_string(info.rate) +
            " Hz; the game's effects are 16-bit mono PCM (or IMA ADPCM) at 22050 Hz" + context.Describe());
  // Length is samples over rate: 66150 samples at 22050 Hz play 3.00 s, over a 2 s limit; a zero
  // rate or a limit of 0 or less skips this, and the slack lets exactly the limit pass.
  if (info.rate > 0 && maxSeconds > 0) {
    const double seconds = static_cast<double>(info.samples) / info.rate;
    if (seconds > maxSeconds + 1e-9) {
      char text[128];
      std::snprintf(text, sizeof text, "plays %.2f s, longer than %g s", seconds, maxSeconds);
      Add(name, "wav", text + context.Describe());
    }
  }
}

void Checker::CheckMp3(const std::string& name, const Context& context) {
  const std::string found = Find(name, context);
  if (!FirstVisit(found, "mp3")) return;
  std::string bytes;
  if (!ReadBytes(name, context, &bytes)) return;
  std::string why;
  std::unique_ptr<CxAudioDecoder> decoder =
      CxMp3Decoder::Open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why);
  if (!decoder) {
    Add(name, "mp3", (why.empty() ? std::string("does not decode as MP3") : why) + context.Describe());
    return;
  }
  std::vector<int16_t> buffer(4096 * 2);
  int64_t frames = 0;
  // Decodes to the end; only a file from which nothing decodes is reported.
  for (int got = 0; (got = decoder->Read(buffer.data(), 4096)) > 0;) frames += got;
  if (frames == 0) Add(name, "mp3", "no sound decodes from it" + context.Describe());
}

void Checker::CheckFont(const std::string& name, const Context& context) {
  const std::string found = Find(name, context);
  if (!FirstVisit(found, "font")) return;
  {
    ReportRecorder recorder;
    CxFreeTypeFont font;
    const int code = font.Load(name.c_str());
    AddReports(name, recorder, context);
    // A font that does not load gets no licence check; the reports above are its only findings.
    if (code != 0 || !font.IsLoaded()) return;
  }
  // Fonts come from Debian packages; the package's copyright file travels beside the font.
  const std::string folder = fs::path(found).parent_path().generic_string();
  const auto row = m_provenance.find(found);
  std::string package;
  // A value "debian:pkg 1.0" names package "pkg", the text after the prefix up to the first space,
  // or to the end when there is none.
  if (row != m_provenance.end() && row->second.compare(0, 7, "debian:") == 0)
    package = row->second.substr(
        7, row->second.find(' ') == std::string::npos ? std::string::npos : row->second.find(' ') - 7);
  // Without a package no licence text can be located; this is a finding only when a provenance
  // list exists.
  if (package.empty()) {
    if (m_haveProvenance)
      Add(name, "licence", "its provenance names no Debian package, so no licence text is known" + context.Describe());
    return;
  }
  const std::string licence = (folder.empty() ? "" : folder + "/") + package + ".copyright";
  std::error_code error;
  if (!fs::is_regular_file(m_root / licence, error))
    Add(name, "licence", "no licence text " + licence + " beside it" + context.Describe());
}

void Checker::CheckText(const std::string& name, const Context& context) {
  const std::string found = Find(name, context);
  if (!FirstVisit(found, "text")) return;
  std::string bytes;
  if (!ReadBytes(name, context, &bytes)) return;
  // The whole file must be UTF-8; the first bad byte's offset is reported and the line check is
  // skipped.
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = Utf8Length(bytes, at);
    if (length == 0) {
      Add(name, "text", "not UTF-8 at byte " + std::to_string(at) + context.Describe());
      return;
    }
    at += length;
  }
  int number = 0;
  for (const std::string& line : SplitLines(bytes)) {
    ++number;
    // The limit counts bytes, so a line of three-byte characters reaches it at a third as many
    // characters.
    if (line.size() > kMaxTextLine)
      Add(name, "text",
          "line " + std::to_string(number) + " has " + std::to_string(line.size()) + " bytes; at most " +
              std::to_string(kMaxTextLine) + " are shown" + context.Describe());
  }
}

}  // namespace packcheck
