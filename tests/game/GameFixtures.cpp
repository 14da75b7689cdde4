/*
 * Helpers that write the small media files a game run needs and drive the app frame by frame from
 * a test. Tga32 and Png32 make single-colour images from one ARGB value. WriteGameData writes
 * cursors, menu buttons, a blink sprite, short kiss sounds and a font, but only where the file is
 * missing and its top folder is not a link. RunGameFrames writes that data and switches the
 * working directory to the harness folder for the run. It then builds the app on an options file
 * and installs a main-loop hook that calls the test's work once per iteration, until work returns
 * false and the hook asks the app to quit.
 */
#include "game/GameFixtures.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "base/CxMainLoopHook.h"
#include "game/CHeartlineApp.h"
#include "media/CxWavInfo.h"
#include "support/AppHarness.h"
#include "support/PngWriter.h"

// The 18-byte header holds the image type, width and height as little-endian 16-bit values, and 32
// bits per pixel. Each pixel is then written from argb's lowest byte to its highest, so 0xff102030
// gives 0x30, 0x20, 0x10, 0xff: blue, green, red, alpha.
std::string Tga32(int width, int height, uint32_t argb) {
  std::string bytes(18, '\0');
  bytes[2] = 2;  // true colour, uncompressed
  bytes[12] = static_cast<char>(width & 0xff);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xff);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // top row first, 8 alpha bits
  for (int i = 0; i < width * height; ++i) {
    bytes += static_cast<char>(argb & 0xff);
    bytes += static_cast<char>((argb >> 8) & 0xff);
    bytes += static_cast<char>((argb >> 16) & 0xff);
    bytes += static_cast<char>((argb >> 24) & 0xff);
  }
  return bytes;
}

std::string Png32(int width, int height, uint32_t argb) {
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // PNG rows take red, green, blue, alpha, so argb's bytes are reordered: 0xff708090 becomes 0x70,
  // 0x80, 0x90, 0xff.
  for (int i = 0; i < width * height; ++i) {
    picture.rows.push_back(static_cast<uint8_t>((argb >> 16) & 0xff));
    picture.rows.push_back(static_cast<uint8_t>((argb >> 8) & 0xff));
    picture.rows.push_back(static_cast<uint8_t>(argb & 0xff));
    picture.rows.push_back(static_cast<uint8_t>((argb >> 24) & 0xff));
  }
  return WritePng(picture);
}

void WriteCursors(const TempDir& dir) {
  dir.Write("common/arrow.tga", Tga32(8, 8, 0xff102030u));
  dir.Write("common/arrow_highlight.tga", Tga32(8, 8, 0xff405060u));
  dir.Write("common/arrow_handPoint.png", Png32(8, 8, 0xff708090u));
}

void WriteGameData(const TempDir& dir) {
  WriteCursors(dir);
  // Each stand-in only where that file is missing, and never into a linked
  // folder: a test may link a pack's folders in, and those keep their files.
  auto standIn = [&dir](const std::string& file, const std::string& bytes) {
    std::error_code ec;
    // Only the part before the first '/' is checked for a link, e.g. "MainMenu" for
    // "MainMenu/blink.png"; a name with no '/' checks the whole name.
    const std::string top = file.substr(0, file.find('/'));
    if (std::filesystem::is_symlink(dir.File(top), ec) || std::filesystem::exists(dir.File(file), ec)) return;
    dir.Write(file, bytes);
  };
  // Each image is 40 pixels wide per unit of its paired number, so Menu_Play is 120 by 20 and the
  // others 80 by 20.
  const std::pair<const char*, int> buttons[] = {{"Menu_Play.png", 3},    {"Menu_Help.png", 2},
                                                 {"Menu_Options.png", 2}, {"Menu_HiScores.png", 2},
                                                 {"Menu_ChgPlyr.png", 2}, {"Menu_Quit.png", 2}};
  for (const auto& button : buttons)
    standIn(std::string("MainMenu/") + button.first, Png32(40 * button.second, 20, 0xffe91e63u));
  standIn("MainMenu/blink.png", Png32(40, 10, 0xff3b1020u));
  standIn("MainMenu/pippa_blink.xni",
          "[ElkSprite]\nNumStates=1\n[State000]\nFileName=MainMenu/blink.png\nNumFrames=4\nFrameRate=12\n");
  // The decoder goes by the bytes: short WAV kisses under the MP3 names.
  for (int i = 1; i <= 5; ++i) standIn("Common/sfx_kiss" + std::to_string(i) + ".mp3", PcmWav(220));
  // Both spellings of the folder are checked, since file names are case-sensitive on this
  // platform; the font is written only when neither holds it.
  std::error_code ec;
  if (!std::filesystem::exists(dir.File("COMMON/Eurostile Bold.ttf"), ec) &&
      !std::filesystem::exists(dir.File("Common/Eurostile Bold.ttf"), ec))
    WriteStatusFont(dir);
}

// Remembers the current directory and changes to folder. If the change fails, the remembered path
// is cleared so the destructor does not change back.
CurrentFolder::CurrentFolder(const std::string& folder) {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) m_previous = buffer;
  if (::chdir(folder.c_str()) != 0) m_previous.clear();
}

CurrentFolder::~CurrentFolder() {
  if (!m_previous.empty() && ::chdir(m_previous.c_str()) != 0) {
  }
}

// Makes frames samples of one value at 22050 Hz, 16-bit mono, so the byte count is twice the
// sample count: PcmWav(220) holds 440 bytes, about 10 ms of sound.
std::string PcmWav(int frames, int16_t level) {
  const std::vector<int16_t> samples(static_cast<size_t>(frames), level);
  return CxWavInfo::MakePcmImage(22050, 16, 1, samples.data(), samples.size() * 2);
}

// Writes the three images under folder and returns INI text for a dialog at 0, 0 with two buttons
// at y 200 and the given x positions. extraOptions is placed inside [Options] just before
// [Button0], so it must end with a newline.
std::string YesNoDialogIni(const TempDir& dir, const std::string& folder, int yesX, int noX,
                           const std::string& extraOptions, const char* yesName) {
  dir.Write(folder + "/dialog_bg.tga", Tga32(400, 300, 0xff203040u));
  dir.Write(folder + "/yes.tga", Tga32(60, 30, 0xff00ff00u));
  dir.Write(folder + "/no.tga", Tga32(60, 30, 0xffff0000u));
  return "[Options]\nBackground=" + folder + "/dialog_bg.tga\nPosition=0, 0\n" + extraOptions +
         "[Button0]\nFileName=" + folder + "/yes.tga\nNumFrames=1\nName=" + yesName +
         "\nPosition=" + std::to_string(yesX) + ", 200\n[Button1]\nFileName=" + folder +
         "/no.tga\nNumFrames=1\nName=No\nPosition=" + std::to_string(noX) + ", 200\n";
}

namespace {

// Keeps a reference to the work function, not a copy, so it must not outlive the call that passed
// it; RunGameFrames keeps both on its stack for the whole run. Frames are counted from 1, and
// after the first false the hook does nothing, so work is not called again while the quit is
// pending.
class FrameWork : public CxMainLoopHook {
public:
  FrameWork(CHeartlineApp& app, const std::function<bool(CHeartlineApp&, int)>& work) : m_app(app), m_work(work) {}
  void OnMainLoop() override {
    if (m_done) return;
    if (!m_work(m_app, ++m_frame)) {
      m_done = true;
      m_app.RequestQuit();
    }
  }

private:
  CHeartlineApp& m_app;
  const std::function<bool(CHeartlineApp&, int)>& m_work;
  int m_frame = 0;
  bool m_done = false;
};

}  // namespace

// An empty options string selects a default file that sets UseDirectDraw=0 and skips the credits.
// here is declared before app, so the working directory is restored only after the app is
// destroyed. Main's return value is the exit code.
int RunGameFrames(AppHarness& harness, const std::function<bool(CHeartlineApp& app, int frame)>& work,
                  const std::string& options) {
  WriteGameData(harness.dir);
  CurrentFolder here(harness.dir.Path());
  CHeartlineApp app(
      harness.WriteOptions(options.empty() ? "[Engine]\nUseDirectDraw=0\n[Startup]\nSkipCredits=1\n" : options)
          .c_str());
  app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
  FrameWork hook(app, work);
  return app.Main({"heartline"});
}

// Reads the golden file as raw bytes; a missing file yields an empty string, not an error.
std::string FirstSaveGolden() {
  std::ifstream in(std::string(HEARTLINE_TEST_FIXTURES) + "/game/first_save_config.ini", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Returns the permission and special bits (mask 07777), e.g. 0600, or -1 when stat fails.
int FileMode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Copies a system font under the name the data expects, replacing any existing file. The result
// reflects only the copy, which fails for example when the font is not installed.
bool WriteStatusFont(const TempDir& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir.File("COMMON"), ec);
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir.File("COMMON/Eurostile Bold.ttf"),
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

// A click is three messages at one point: a move, a press with button mask 1, and a release with
// mask 0.
std::vector<CxMessage> ClickMessages(int x, int y) {
  std::vector<CxMessage> out;
  for (CxMessage::Kind kind : {CxMessage::MouseMove, CxMessage::LDown, CxMessage::LUp}) {
    CxMessage m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    m.buttons = kind == CxMessage::LDown ? 1u : 0u;
    out.push_back(m);
  }
  return out;
}

// Builds a key press only; no key-up message is made.
CxMessage KeyMessage(int key) {
  CxMessage m;
  m.kind = CxMessage::KeyDown;
  m.a = key;
  return m;
}
