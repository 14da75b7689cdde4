// Movie decoding: one 800 × 600 frame decoded and converted per iteration,
// played in sequence and looping, for each driver and surface depth. Names
// are movie/<format>/<depth>; items are frames, so items per second is the
// frame rate a movie could reach, and "tick_share" is the part of the game's
// 30 ms room tick one frame costs (0.1: a tenth; shown with a seconds unit).
//   smk   Smacker, a new palette each frame, every block a fill (the simplest
//         frames the format has: a floor for its cost)
//   bik   Bink 1, every 8 × 8 block a fill, in three planes (likewise a floor)
//   apng  animated PNG with alpha, twelve translucent discs moving over a
//         clear background, each frame stored whole (a ceiling: an encoder
//         would store only the changed area)
// movie/dial/apng seeks a 100 × 100, 30-frame dial to random frames, as the
// floor's meters do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/CxError.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxPixelFormat.h"
#include "media/CxMovieDriver.h"
#include "platform/ffmpeg/FfmpegMovie.h"
#include "support/MovieWriter.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 24;
constexpr double kTickMs = 30.0;

std::vector<uint32_t> FlatColours(int count) {
  std::vector<uint32_t> colours;
  for (int i = 0; i < count; ++i)
    colours.push_back(0xFF000000u | static_cast<uint32_t>((i * 0x55) & 0xFF) << 16 |
                      static_cast<uint32_t>((i * 0x2A) & 0xFF) << 8 | static_cast<uint32_t>((255 - i * 10) & 0xFF));
  return colours;
}

// Translucent discs moving over a clear background.
std::vector<std::vector<uint32_t>> Discs(int width, int height, int count) {
  std::vector<std::vector<uint32_t>> frames;
  for (int f = 0; f < count; ++f) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int k = 0; k < 12; ++k) {
      const double t = 2 * M_PI * f / count + k;
      const int cx = static_cast<int>(width / 2 + width * 0.4 * std::cos(t * (1 + k % 3)));
      const int cy = static_cast<int>(height / 2 + height * 0.36 * std::sin(t * (1 + k % 2)));
      const int r = (20 + 10 * k) * width / 800;
      const uint32_t colour = static_cast<uint32_t>(128 + k * 10) << 24 | static_cast<uint32_t>((k * 40) & 0xFF) << 16 |
                              static_cast<uint32_t>((k * 90) & 0xFF) << 8 | 200u;
      for (int y = std::max(0, cy - r); y < std::min(height, cy + r); ++y)
        for (int x = std::max(0, cx - r); x < std::min(width, cx + r); ++x)
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) pixels[static_cast<size_t>(y) * width + x] = colour;
    }
    frames.push_back(std::move(pixels));
  }
  return frames;
}

// A recipe of the bench's frame size: flat colours, or discs for APNG.
template <typename Recipe>
Recipe Sized() {
  Recipe recipe;
  recipe.width = kWidth;
  recipe.height = kHeight;
  if constexpr (std::is_same_v<Recipe, ApngRecipe>) recipe.pixels = Discs(kWidth, kHeight, kFrames);
  else recipe.colours = FlatColours(kFrames);
  return recipe;
}

std::string Bytes(const std::string& format) {
  if (format == "smk") return WriteSmacker(Sized<SmackerRecipe>());
  if (format == "bik") return WriteBink(Sized<BinkRecipe>());
  return WriteApng(Sized<ApngRecipe>());
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = "/tmp/elk_movie_bench_" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

void Decode(benchmark::State& state, const std::string& format, int depth, int pixelFormat) {
  ElkSetErrorCallback(nullptr);
  ElkRegisterFfmpegMovieDrivers();
  const std::string path = WriteTemp("play." + format, Bytes(format));
  std::unique_ptr<CxMovieDriver> driver(ElkOpenMovie(path.c_str(), 0));
  std::remove(path.c_str());
  if (!driver || driver->GetError()) {
    state.SkipWithError("the movie does not open");
    return;
  }
  CxDrawSurface surface;
  surface.Create(kWidth, kHeight, depth, -1, nullptr, pixelFormat);
  for (auto _ : state) {
    CxDecodeRequest request;
    request.flags = CxDecodeRequest::kSequential;
    request.surface = &surface;
    if (driver->DecodeFrame(&request) != CxDecodeRequest::kDecoded) {
      state.SkipWithError("a frame did not decode");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["tick_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTickMs / 1000.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ElkUnregisterMovieDrivers("*");
}

void Dial(benchmark::State& state) {
  ElkSetErrorCallback(nullptr);
  ElkRegisterFfmpegMovieDrivers();
  ApngRecipe recipe;
  recipe.width = 100;
  recipe.height = 100;
  recipe.pixels = Discs(100, 100, 30);
  const std::string path = WriteTemp("dial.apng", WriteApng(recipe));
  std::unique_ptr<CxMovieDriver> driver(ElkOpenMovie(path.c_str(), 0));
  std::remove(path.c_str());
  CxDrawSurface surface;
  surface.Create(100, 100, 32);
  std::mt19937 rng(3);
  for (auto _ : state) {
    CxDecodeRequest request;
    request.surface = &surface;
    request.frame = static_cast<int>(rng() % 30);
    driver->DecodeFrame(&request);
  }
  state.SetItemsProcessed(state.iterations());
  ElkUnregisterMovieDrivers("*");
}

}  // namespace

BENCHMARK_CAPTURE(Decode, movie/smk/32, std::string("smk"), 32, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, movie/smk/16, std::string("smk"), 16, kPixel565)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, movie/bik/32, std::string("bik"), 32, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, movie/bik/16, std::string("bik"), 16, kPixel565)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, movie/apng/32, std::string("apng"), 32, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, movie/apng/16, std::string("apng"), 16, kPixel565)->Unit(benchmark::kMillisecond);
BENCHMARK(Dial)->Name("movie/dial/apng")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
