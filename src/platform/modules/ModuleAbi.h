#pragma once
// What the backends loaded on first use export. Each module has one C entry
// point returning a table of its functions; the executable that loads it
// supplies the engine (it exports the engine's symbols), the module brings
// its backend and the outside libraries behind it (FFmpeg, CUPS, SDL2), so
// a run that never plays a movie, prints or opens a window never maps them.

#include <memory>

#include "media/CxMovieDriver.h"

class CxAudioDevice;
class CxClipboard;
class CxKeyState;
class CxPrinterPort;
class CxScreenPort;
class CxWindowPort;

/// Raised whenever a table changes shape; a module of another build is refused.
constexpr int kElkModuleAbi = 1;

/// heartline_ffmpeg.so: Bink 1, Smacker and animated PNG movies.
struct ElkMovieModule {
  int abi;
  CxMovieOpenFn openBink;
  CxMovieOpenFn openSmacker;
  CxMovieOpenFn openApng;
};

/// heartline_cups.so: printing through CUPS.
struct ElkPrinterModule {
  int abi;
  std::unique_ptr<CxPrinterPort> (*create)();
};

/// The SDL backends of one windowed run, made together: the screen
/// presents into the window. The object owns them all.
class ElkWindowBackends {
public:
  virtual ~ElkWindowBackends() = default;
  virtual CxWindowPort* Window() = 0;
  virtual CxScreenPort* Screen() = 0;
  virtual CxAudioDevice* Audio() = 0;
  virtual CxClipboard* Clipboard() = 0;
  virtual CxKeyState* KeyState() = 0;
};

/// heartline_sdl.so: the window, its screen, audio, clipboard and keys.
struct ElkWindowModule {
  int abi;
  std::unique_ptr<ElkWindowBackends> (*create)();
};

// Module files and their entry points.
constexpr const char* kElkMovieModuleFile = "heartline_ffmpeg.so";
constexpr const char* kElkMovieModuleEntry = "ElkFfmpegModule";
constexpr const char* kElkPrinterModuleFile = "heartline_cups.so";
constexpr const char* kElkPrinterModuleEntry = "ElkCupsModule";
constexpr const char* kElkWindowModuleFile = "heartline_sdl.so";
constexpr const char* kElkWindowModuleEntry = "ElkSdlModule";

extern "C" {
const ElkMovieModule* ElkFfmpegModule();
const ElkPrinterModule* ElkCupsModule();
const ElkWindowModule* ElkSdlModule();
}
