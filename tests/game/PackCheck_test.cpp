// The pack checker on small packs made here: a clean one passes, and each
// broken copy gives exactly its own finding.

#include "game/PackCheck.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/CxFileSystem.h"
#include "media/CxMovieDriver.h"
#include "game/Sha256.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxTgaCodec.h"
#include "media/CxWavInfo.h"
#include "platform/modules/MovieModule.h"
#include "support/MovieWriter.h"
#include "support/PngWriter.h"
#include "support/TestSupport.h"

namespace {

// The test pack's font bytes are read from this host file, and the provenance list names the same
// path.
constexpr const char* kFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Returns an empty string when the file cannot be opened, and otherwise reads it in 64 KiB pieces.
std::string ReadPlatformFile(const char* path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

// Pixels are filled with 0x80, with 4, 3 or 1 bytes each by colour type; for example, an 8 x 6
// RGBA picture has 192 bytes. A palette picture instead gets two palette entries, a tRNS alpha of
// 0x40 for entry 0 and one index byte of 0 per pixel.
std::string Png(int width, int height, int colorType = PNG_COLOR_TYPE_RGB_ALPHA) {
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colorType = colorType;
  const int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  picture.rows.assign(static_cast<size_t>(width * height * channels), 0x80);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    picture.palette = {0x80, 0x80, 0x80, 0, 0, 0};
    picture.trns = {0x40};
    picture.rows.assign(static_cast<size_t>(width * height), 0);
  }
  return WritePng(picture);
}

std::string Tga(int width, int height) {
  CxDrawSurface surface;
  surface.Create(width, height, 32);
  std::string bytes;
  CxTgaCodec::Encode(&surface, 0, &bytes);
  return bytes;
}

// The samples are 16-bit mono silence at 22050 Hz, so the data is samples * 2 bytes. Wav(500)
// plays about 0.023 s, and Wav(22050 * 4) plays 4.00 s.
std::string Wav(int samples) {
  const std::vector<int16_t> silence(static_cast<size_t>(samples), 0);
  return CxWavInfo::MakePcmImage(22050, 16, 1, silence.data(), silence.size() * 2);
}

// A pack as files in memory; Write adds the lists the content build adds:
// the provenance of every file and the hash list.
struct Pack {
  std::map<std::string, std::string> files;
  // The key is a pack path. Files with no entry here are listed as made from "files/<path>".
  std::map<std::string, std::string> sources;  // provenance other than "files/<path>"
  std::string manifest;

  // The manifest is written as one more file. The provenance list covers every file and the
  // manifest, but not itself or the hash list. The provenance is added to `all` before hashing, so
  // the hash list covers every file, the manifest and the provenance. Anything changed on disk
  // after Write therefore no longer matches these lists.
  void Write(const TempDir& dir) const {
    std::map<std::string, std::string> all = files;
    all[kPackManifestName] = manifest;
    std::string provenance = "# made by the test\n";
    std::string hashes;
    for (const auto& [path, bytes] : all) {
      dir.Write(path, bytes);
      const auto source = sources.find(path);
      provenance += path + "\t" + (source != sources.end() ? source->second : "files/" + path) + "\n";
    }
    all[kPackProvenanceName] = provenance;
    dir.Write(kPackProvenanceName, provenance);
    for (const auto& [path, bytes] : all) hashes += ElkSha256Hex(bytes.data(), bytes.size()) + "  " + path + "\n";
    dir.Write(kPackHashListName, hashes);
  }
};

Pack CleanPack() {
  Pack pack;
  // The Lua scripts are run by the checker: the cases with a syntax error or an endless loop each
  // give a lua finding.
  pack.files["startup.lua"] = "-- the first room\nGotoRoom(\"MainMenu\")\nif elk.app.IsQuiting() then elk.app.Quit() end\n";
  pack.files["orb.ini"] = "[Cursors]\nArrow=3, 3, Common/arrow.tga\n";
  pack.files["Common/arrow.tga"] = Tga(32, 32);
  pack.files["MainMenu/MainMenu.ini"] =
      "[Options]\nBackground=MainMenu/Menu_BG.png\n\n[Button0]\nName=Play\nFileName=MainMenu/Menu_Play.png\n"
      "NumFrames=2\nRolloverFile=Common/sfx_click.wav\n";
  pack.files["MainMenu/Menu_BG.png"] = Png(8, 6);
  pack.files["MainMenu/Menu_Play.png"] = Png(20, 5);
  // State 2 names a ".bik" that the pack holds as an animated PNG.
  pack.files["MainMenu/pippa_blink.xni"] =
      "[ElkSprite]\nNumStates=3\n[State000]\nFileName=MainMenu/pippa_stand.png\n[State001]\n"
      "FileName=MainMenu/pippa_blink.png\nNumFrames=4\nWaveFileName=MainMenu/sfx_blink.wav\n[State002]\n"
      "FileName=MainMenu/pippa_wave.bik\nNumFrames=3\n";
  ApngRecipe wave;
  wave.width = 8;
  wave.height = 6;
  wave.colours = {0xFF102030, 0xFF405060, 0x80708090};
  // pippa_wave.apng has three frame colours, which matches the frames=3 the manifest asks of it.
  pack.files["MainMenu/pippa_wave.apng"] = WriteApng(wave);
  pack.files["MainMenu/pippa_stand.png"] = Png(4, 6, PNG_COLOR_TYPE_RGB);
  pack.files["MainMenu/pippa_blink.png"] = Png(16, 6);
  pack.files["MainMenu/sfx_blink.wav"] = Wav(2000);
  pack.files["Common/sfx_click.wav"] = Wav(500);
  pack.files["Common/YesNoDialog.ini"] =
      "[Options]\nBackground=Common/dialog_bg.png\nTextArea=5, 5, 50, 20\n[Button0]\nName=Yes\n"
      "FileName=Common/yes.png\nNumFrames=1\n[Button1]\nName=No\nFileName=Common/no.png\nNumFrames=1\n";
  pack.files["Common/dialog_bg.png"] = Png(60, 40);
  pack.files["Common/yes.png"] = Png(10, 5);
  pack.files["Common/no.png"] = Png(10, 5);
  pack.files["Common/Eurostile Bold.ttf"] = ReadPlatformFile(kFontSource);
  pack.sources["Common/Eurostile Bold.ttf"] = std::string("debian:fonts-dejavu-core ") + kFontSource;
  pack.files["Common/fonts-dejavu-core.copyright"] = "The font's licence.\n";
  pack.sources["Common/fonts-dejavu-core.copyright"] = "debian:fonts-dejavu-core /usr/share/doc/fonts-dejavu-core/copyright";
  pack.files["CREDITS/credits.txt"] = "Made by the project\n\xC3\xA9t\xC3\xA9\n";
  // Spelled as the code spells them: "COMMON/" and "Common\" find "Common/".
  pack.manifest =
      "# path\troom\tkind\tconstraints\n"
      "startup.lua\t-\tlua\n"
      "orb.ini\t-\tini\tsections=Cursors\n"
      "MainMenu/MainMenu.ini\tMainMenu\troom\n"
      "Menu_Play.png\tMainMenu\tbutton\tframes=2\n"
      "pippa_blink.xni\tMainMenu\txni\tstates=2\n"
      "pippa_wave.apng\tMainMenu\tanimation\tframes=3\n"
      "COMMON/YesNoDialog.ini\t-\tdialog\n"
      "COMMON/Eurostile Bold.ttf\t-\tfont\n"
      "common/arrow.tga\t-\tcursor\thot=3,3\n"
      "Common\\sfx_click.wav\t-\twav\tmax=3s\n"
      "credits/Credits.txt\t-\ttext\n"
      "COMMON/FADE0.SMK\t-\tanimation\toptional=1\n";
  return pack;
}

struct CheckRun {
  int exitCode = 0;
  std::string out;
  std::string err;
};

// open_memstream gathers the checker's output in buffers it allocates. They are complete only
// after fclose, so both streams are closed before being copied, and the buffers are freed
// afterwards.
CheckRun RunCheck(const std::string& dir) {
  CheckRun run;
  char* outText = nullptr;
  char* errText = nullptr;
  size_t outSize = 0, errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  run.exitCode = RunPackCheck(dir, &ElkRegisterMovieModule, out, err);
  std::fclose(out);
  std::fclose(err);
  run.out.assign(outText, outSize);
  run.err.assign(errText, errSize);
  std::free(outText);
  std::free(errText);
  return run;
}

}  // namespace

TEST(PackCheck, ACleanPackHasNoFindings) {
  TempDir dir;
  CleanPack().Write(dir);
  const CheckRun run = RunCheck(dir.Path());
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.err.find("0 findings"), std::string::npos) << run.err;
}

// before changes the pack before Write, so the provenance and hash lists match the change. after
// changes the written folder, so the lists no longer do. Each case needs exit code 1, output
// starting with its line and exactly one newline, which means one finding. Lines ending in ": "
// leave the rest of the message to the decoder.
TEST(PackCheck, EachBrokenPackGivesExactlyItsOwnFinding) {
  struct Case {
    const char* name;
    std::function<void(Pack&)> before;                 // changes the pack before its lists are written
    std::function<void(const TempDir&)> after;         // changes the written pack
    const char* line;                                  // the finding's line starts with this
  };
  const Case cases[] = {
      {"a truly missing file", [](Pack& p) { p.manifest += "COMMON/menu_missing.png\t-\tpicture\n"; }, nullptr,
       "COMMON/menu_missing.png: missing: no such file in the pack"},
      {"two names differing only by case", [](Pack& p) { p.files["Common/Arrow.tga"] = Tga(32, 32); }, nullptr,
       "Common/arrow.tga: case: differs only by case from Common/Arrow.tga"},
      {"a strip width not divisible by its frames", [](Pack& p) { p.files["MainMenu/Menu_Play.png"] = Png(21, 5); },
       nullptr,
       "MainMenu/Menu_Play.png: strip: width 21 does not divide into 2 frames (named by MainMenu/MainMenu.ini "
       "[Button0] FileName, room MainMenu)"},
      {"a 2-state sprite where 5 are required",
       [](Pack& p) {
         // The required count is raised to 5 and the sprite cut to 2 states, so the finding is
         // about states and nothing else.
         const std::string row = "pippa_blink.xni\tMainMenu\txni\tstates=2\n";
         p.manifest.replace(p.manifest.find(row), row.size(), "pippa_blink.xni\tMainMenu\txni\tstates=5\n");
         std::string& xni = p.files["MainMenu/pippa_blink.xni"];
         // "NumStates=3" is 11 characters, all replaced.
         xni.replace(xni.find("NumStates=3"), 11, "NumStates=2");
       },
       nullptr, "pippa_blink.xni: xni: 2 states where 5 are required (room MainMenu)"},
      {"an animation with another frame count",
       [](Pack& p) {
         const std::string row = "pippa_wave.apng\tMainMenu\tanimation\tframes=3\n";
         p.manifest.replace(p.manifest.find(row), row.size(), "pippa_wave.apng\tMainMenu\tanimation\tframes=4\n");
       },
       nullptr, "pippa_wave.apng: animation: 3 frames where 4 are expected (room MainMenu)"},
      {"a state animation that does not decode",
       [](Pack& p) { p.files["MainMenu/pippa_wave.apng"] = "not an animation"; }, nullptr,
       "MainMenu/pippa_wave.bik: read: "},
      {"a state picture missing", [](Pack& p) { p.files.erase("MainMenu/pippa_stand.png"); }, nullptr,
       "MainMenu/pippa_stand.png: missing: no such file in the pack (named by pippa_blink.xni [State000] FileName, "
       "room MainMenu)"},
      {"a yes/no dialog without No",
       [](Pack& p) {
         std::string& ini = p.files["Common/YesNoDialog.ini"];
         // "Name=No" is 7 characters. The dialog then has Yes and Maybe.
         ini.replace(ini.find("Name=No"), 7, "Name=Maybe");
       },
       nullptr, "COMMON/YesNoDialog.ini: dialog: no button named \"No\""},
      {"a greyscale PNG", [](Pack& p) { p.files["MainMenu/Menu_BG.png"] = Png(8, 6, PNG_COLOR_TYPE_GRAY); }, nullptr,
       "MainMenu/Menu_BG.png: png: greyscale"},
      {"an RGBA PNG reduced to palette and tRNS",
       [](Pack& p) { p.files["Common/dialog_bg.png"] = Png(60, 40, PNG_COLOR_TYPE_PALETTE); }, nullptr,
       "Common/dialog_bg.png: png: palette with transparency (tRNS)"},
      {"a cursor hot spot outside its picture",
       [](Pack& p) {
         const std::string row = "common/arrow.tga\t-\tcursor\thot=3,3\n";
         p.manifest.replace(p.manifest.find(row), row.size(), "common/arrow.tga\t-\tcursor\thot=40,3\n");
       },
       nullptr, "common/arrow.tga: cursor: hot spot (40, 3) lies outside the 32 x 32 picture"},
      {"a WAV whose header lies about its size",
       [](Pack& p) {
         std::string& wav = p.files["MainMenu/sfx_blink.wav"];
         // Cutting 1000 bytes removes 500 of the 2000 samples, while the header still gives the
         // full size.
         wav.resize(wav.size() - 1000);  // the data chunk still claims every sample
       },
       nullptr, "MainMenu/sfx_blink.wav: wav: "},
      {"an effect longer than its cap", [](Pack& p) { p.files["Common/sfx_click.wav"] = Wav(22050 * 4); }, nullptr,
       "Common/sfx_click.wav: wav: plays 4.00 s, longer than 3 s (named by MainMenu/MainMenu.ini [Button0] RolloverFile"},
      {"a text file named .mp3",
       [](Pack& p) {
         p.files["Common/sfx_kiss1.mp3"] = "This is no sound at all, only a line of text.\n";
         p.manifest += "Common\\sfx_kiss1.mp3\t-\tmp3\n";
       },
       nullptr, "Common\\sfx_kiss1.mp3: mp3: "},
      {"a Lua file with a syntax error", [](Pack& p) { p.files["startup.lua"] = "GotoRoom(\"MainMenu\"\n"; }, nullptr,
       "startup.lua: lua: startup.lua:"},
      {"a Lua file that never ends", [](Pack& p) { p.files["startup.lua"] = "while true do end\n"; }, nullptr,
       "startup.lua: lua: the script runs too long"},
      {"a font without its licence", [](Pack& p) { p.files.erase("Common/fonts-dejavu-core.copyright"); }, nullptr,
       "COMMON/Eurostile Bold.ttf: licence: no licence text Common/fonts-dejavu-core.copyright beside it"},
      {"a text with a line too long", [](Pack& p) { p.files["CREDITS/credits.txt"] = std::string(254, 'x') + "\n"; },
       nullptr, "credits/Credits.txt: text: line 1 has 254 bytes; at most 253 are shown"},
      {"a text that is not UTF-8", [](Pack& p) { p.files["CREDITS/credits.txt"] = "caf\xE9\n"; }, nullptr,
       "credits/Credits.txt: text: not UTF-8 at byte 3"},
      {"a room definition without Background or Size",
       [](Pack& p) { p.files["MainMenu/MainMenu.ini"] = "[Options]\nIdleTime=100\n"; p.files.erase("MainMenu/Menu_BG.png"); },
       nullptr, "MainMenu/MainMenu.ini: room: [Options] gives neither Background nor Size"},
      {"a TGA of a type the decoder does not read",
       [](Pack& p) {
         std::string& tga = p.files["Common/arrow.tga"];
         // Byte 2 of a TGA header is the image type; 7 is one the decoder rejects.
         tga[2] = 7;
       },
       nullptr, "Common/arrow.tga: read: Unsupported Targa file type!"},
      {"an orphan file", [](Pack& p) { p.files["Common/unused.png"] = Png(4, 4); }, nullptr,
       "Common/unused.png: orphan: nothing names this file"},
      {"a file no recipe made", [](Pack& p) { p.manifest += "Common/extra.wav\t-\twav\n"; },
       [](const TempDir& dir) { dir.Write("Common/extra.wav", Wav(100)); },  // added by hand after the build
       "Common/extra.wav: provenance: no recipe or package made it"},
      {"a file whose bytes differ from the hash list", nullptr,
       [](const TempDir& dir) {
         dir.Write("MainMenu/MainMenu.ini", dir.Read("MainMenu/MainMenu.ini") + "; changed after the build\n");
       },
       "MainMenu/MainMenu.ini: hash: its bytes differ from content.sha256"},
      {"a manifest row of an unknown kind", [](Pack& p) { p.manifest += "MainMenu/Menu_BG.png\t-\tpikture\n"; },
       nullptr, "pack-manifest.tsv: manifest: line 14: unknown kind \"pikture\""},
      {"a cursor row without its hot spot", [](Pack& p) { p.manifest += "Common/arrow.tga\t-\tcursor\n"; }, nullptr,
       "pack-manifest.tsv: manifest: line 14: a cursor needs its hot spot, hot=x,y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Pack pack = CleanPack();
    if (c.before) c.before(pack);
    pack.Write(dir);
    if (c.after) c.after(dir);
    const CheckRun run = RunCheck(dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.rfind(c.line, 0), 0u) << "expected: " << c.line << "\nfound:\n" << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  }
}

TEST(PackCheck, ThePacksOwnListsMustBeThere) {
  struct Case {
    const char* remove;
    const char* line;
  };
  const Case cases[] = {
      {kPackManifestName, "pack-manifest.tsv: missing: the pack has no manifest"},
      {kPackProvenanceName, "pack-provenance.tsv: missing: the pack has no provenance list"},
      {kPackHashListName, "content.sha256: missing: the pack has no hash list"},
  };
  // Each list is removed after a clean Write, and its own missing finding must appear; other
  // findings may appear too.
  for (const Case& c : cases) {
    TempDir dir;
    CleanPack().Write(dir);
    std::remove(dir.File(c.remove).c_str());
    const CheckRun run = RunCheck(dir.Path());
    EXPECT_EQ(run.exitCode, 1) << c.remove;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
  }
}

TEST(PackCheck, AFolderThatIsNotThereIsAUsageError) {
  TempDir dir;
  // A folder that does not exist gives exit code 2, nothing on the findings stream and the usage
  // message on the error stream.
  const CheckRun run = RunCheck(dir.File("nowhere"));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--check-data needs --data DIR"), std::string::npos) << run.err;
}

TEST(PackCheck, TheCheckerLeavesTheFileSystemsAndErrorsAsItFoundThem) {
  TempDir dir;
  Pack pack = CleanPack();
  // The missing state picture makes sure the check finds something, so the state left behind after
  // a run with findings is what is compared.
  pack.files.erase("MainMenu/pippa_stand.png");
  pack.Write(dir);
  // The mount count and error count are taken before the check and must be the same after it, and
  // no movie driver may remain registered.
  const int mounts = ElkFileSystems().Count();
  const int errors = ElkGetErrorCount();
  EXPECT_FALSE(CheckPack(dir.Path(), &ElkRegisterMovieModule).empty());
  EXPECT_EQ(ElkMovieDriverCount(), 0);
  EXPECT_EQ(ElkFileSystems().Count(), mounts);
  EXPECT_EQ(ElkGetErrorCount(), errors);
}

TEST(Sha256, GivesTheStandardDigests) {
  struct Case {
    std::string text;
    const char* digest;
  };
  // The 56-byte string is too long for its padding to fit in one 64-byte block (56 + 9 > 64), and
  // the 1000 'a's span 16 blocks of data, so both cover hashing across blocks.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"}};
  for (const Case& c : cases) EXPECT_EQ(ElkSha256Hex(c.text.data(), c.text.size()), c.digest) << c.text.size();
}
