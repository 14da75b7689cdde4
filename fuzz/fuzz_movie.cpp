// Movie drivers: any bytes opened as a Bink, Smacker or animated PNG movie
// must open or fail with the driver's error, and every frame asked for must
// decode or fail, sound track included, in bounded time and memory.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/CxClock.h"
#include "core/CxError.h"
#include "core/CxLog.h"
#include "core/CxOptions.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxPixelFormat.h"
#include "media/CxAudioDevice.h"
#include "media/CxMovieDriver.h"
#include "media/CxSound.h"
#include "platform/ffmpeg/FfmpegMovie.h"
#include "platform/null/NullAudio.h"
#include "platform/null/NullClock.h"

namespace {

constexpr int kFramesPerInput = 40;

std::string MoviePath(const char* extension) {
  return "/tmp/elk_fuzz_movie_" + std::to_string(::getpid()) + extension;
}

void Exercise(FfmpegMovie::Kind kind, const char* extension, const uint8_t* data, size_t size, NullClock& clock) {
  const std::string path = MoviePath(extension);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  FfmpegMovie movie(kind);
  const int code = movie.Open(path.c_str(), CxMovieDriver::kSound);
  // The driver keeps the file open; the name can go at once, so no run
  // (however it ends) leaves files behind.
  std::remove(path.c_str());
  if (code != 0) {
    if (code != 2) std::abort();  // any failure to open is the driver's error 2
    return;
  }
  CxDrawSurface surface;
  if (movie.SetupSurface(&surface, 32) != 0) return;
  CxDrawSurface small;
  small.Create(17, 9, 16, -1, nullptr, kPixel565);
  movie.Command("Play", nullptr);
  const int count = movie.GetFrameCount();
  for (int i = 0; i < kFramesPerInput; ++i) {
    CxDecodeRequest request;
    request.surface = i % 5 == 4 ? &small : &surface;
    request.x = i % 5 == 4 ? -3 : 0;
    request.flags = i % 7 == 6 ? 0 : CxDecodeRequest::kSequential | CxDecodeRequest::kTimed;
    request.frame = (i * 7919) % (count > 0 ? count : 1);
    CxLinkedList<CxRect> dirty;
    request.dirty = &dirty;
    const int result = movie.DecodeFrame(&request);
    if (result != CxDecodeRequest::kDecoded && result != CxDecodeRequest::kFailed &&
        result != CxDecodeRequest::kNotDue)
      std::abort();
    for (const CxRect& rect : dirty)
      if (rect.left < 0 || rect.top < 0 || rect.right >= movie.GetWidth() || rect.bottom >= movie.GetHeight())
        std::abort();
    clock.Advance(40);
  }
  movie.Command("Stop", nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NullClock clock;
  static NullAudio audio;
  static const bool ready = [] {
    ElkSetErrorCallback(nullptr);
    ElkSetLogToStderr(false);
    ElkSetClock(&clock);
    ElkSetAudioDevice(&audio);
    static CxOptions options;
    CxSound::Setup(options);
    ElkRegisterFfmpegMovieDrivers();
    return true;
  }();
  (void)ready;
  Exercise(FfmpegMovie::kBink, ".bik", data, size, clock);
  Exercise(FfmpegMovie::kSmacker, ".smk", data, size, clock);
  Exercise(FfmpegMovie::kApng, ".apng", data, size, clock);
  return 0;
}
