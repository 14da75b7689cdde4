// The program's entry: choose the platform from the command line, build the
// application object, and run it. The exit code is the application's error
// code (0 on success; 0 also for a second instance, which ends at once).

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/CxClock.h"
#include "base/CxPrinterPort.h"
#include "base/CxSystemPort.h"
#include "game/CHeartlineApp.h"
#include "game/CommandLine.h"
#include "game/InputSession.h"
#include "graphics/CxScreenPort.h"
#include "media/CxAudioDevice.h"
#include "media/CxSound.h"
#include "platform/ffmpeg/FfmpegMovie.h"
#include "platform/null/NullAudio.h"
#include "platform/null/NullClock.h"
#include "platform/null/NullScreen.h"
#include "platform/null/NullWindow.h"
#include "platform/posix/CupsPrinter.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixSystem.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlScreen.h"
#include "platform/sdl/SdlWindow.h"

namespace {

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().generic_string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv, argv + argc);
  CommandLine options;
  std::string error;
  if (!ParseCommandLine(words, &options, &error)) {
    std::fprintf(stderr, "heartline: %s\n%s", error.c_str(), CommandLineUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(CommandLineUsage(), stdout);
    return 0;
  }

  // --record, --replay and --screenshot stand in front of the ports chosen below.
  InputSession session;
  if (!session.Open(options, &error)) {
    std::fprintf(stderr, "heartline: %s\n", error.c_str());
    return 2;
  }

  PosixSystem system("Heartline");
  ElkSetSystem(&system);
  PosixClock realClock;
  NullClock steppedClock(0x00100000u, static_cast<uint32_t>(options.fixedStepMs));
  ElkSetClock(session.WrapClock(options.fixedStepMs > 0 ? static_cast<CxClock*>(&steppedClock) : &realClock));

  // Headless runs (tests, scripts) use a window that exists only as a
  // message queue; a player's run opens a real one.
  NullWindow nullWindow;
  std::unique_ptr<SdlWindow> sdlWindow;
  if (!options.headless) sdlWindow = std::make_unique<SdlWindow>();
  CxWindowApp::SetWindowPort(session.WrapWindow(sdlWindow ? static_cast<CxWindowPort*>(sdlWindow.get()) : &nullWindow));
  NullScreen nullScreen;
  std::unique_ptr<SdlScreen> sdlScreen;
  if (sdlWindow) sdlScreen = std::make_unique<SdlScreen>(sdlWindow.get());
  ElkSetScreenPort(session.WrapScreen(sdlScreen ? static_cast<CxScreenPort*>(sdlScreen.get()) : &nullScreen));
  // Headless runs keep the built-in port, which has no printer.
  CupsPrinter cupsPrinter;
  if (!options.headless) ElkSetPrinterPort(&cupsPrinter);
  // The clipboard and the key state are SDL's in a player's run; headless
  // runs keep the built-in ones (text in memory, no key held).
  SdlClipboard sdlClipboard;
  SdlKeyState sdlKeyState;
  if (!options.headless) {
    ElkSetClipboard(&sdlClipboard);
    ElkSetKeyState(&sdlKeyState);
  }
  // The device is only installed here; the sound system opens it when the
  // application sets sound up. Headless runs mix by the clock, unheard.
  NullAudio nullAudio;
  std::unique_ptr<SdlAudio> sdlAudio;
  if (!options.headless) sdlAudio = std::make_unique<SdlAudio>();
  ElkSetAudioDevice(sdlAudio ? static_cast<CxAudioDevice*>(sdlAudio.get()) : &nullAudio);
  const std::string optionsFile = options.optionsFile.empty() ? std::string() : Absolute(options.optionsFile);
  CHeartlineApp app(optionsFile.c_str());
  // Movies (Bink 1, Smacker and the project's animated PNGs) decode through FFmpeg.
  app.SetMovieDriverInstaller(&ElkRegisterFfmpegMovieDrivers);
  if (options.version) {
    std::printf("%s\n%s\n", app.GetVersionText().c_str(), app.GetBuildDate().c_str());
    return 0;
  }
  for (const auto& [name, value] : options.settings) {
    std::string section, key;
    SplitSettingName(name, &section, &key);
    app.SetString(section.c_str(), key.c_str(), value.c_str());
  }
  if (!options.dataDir.empty()) app.SetString("Startup", "InstallPath", Absolute(options.dataDir).c_str());
  // Command-line values hold for this run only; they are never written back.
  app.MarkClean();
  app.SetFrameLimit(options.frames);
  session.Prepare(app, options);

  const int code = session.Finish(app.Main(words));
  // The mixer borrows the device: close it while the device still exists,
  // since static sound objects let go of their voices only after main ends.
  CxSound::Shutdown();
  ElkSetAudioDevice(nullptr);
  CxWindowApp::SetWindowPort(nullptr);
  ElkSetScreenPort(nullptr);
  ElkSetPrinterPort(nullptr);
  ElkSetClipboard(nullptr);
  ElkSetKeyState(nullptr);
  ElkSetClock(nullptr);
  ElkSetSystem(nullptr);
  return code;
}
