// Loading PNG pictures: the engine's path (CxDrawSurface::Load through the
// image filters and the virtual file system, rows decoded by libpng into the
// surface) against plain libpng reading the same file into an RGBA buffer.
// Names are png/<impl>/<content>; items are pixels.
//   painted  800 × 600 RGBA: smooth shading with grain, like a venue background
//   flat     800 × 600 RGBA: large flat areas and hard edges, like a menu page
//   sprites  768 × 160 RGBA: eight 96 × 160 figure frames on transparency
// Both sides allocate their pixel memory on every load, as a game does.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"

namespace {

struct Picture {
  const char* name;
  int width, height;
};
const Picture kPictures[] = {{"painted", 800, 600}, {"flat", 800, 600}, {"sprites", 768, 160}};

/// R, G, B, A bytes of a content.
std::vector<uint8_t> Paint(const std::string& content, int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      if (content == "painted") {
        const double u = x / static_cast<double>(w), v = y / static_cast<double>(h);
        const int grain = static_cast<int>(rng() % 9) - 4;
        p[0] = static_cast<uint8_t>(std::clamp(120 + 100 * std::sin(u * 5 + v * 2) + grain, 0.0, 255.0));
        p[1] = static_cast<uint8_t>(std::clamp(90 + 80 * std::cos(v * 7 - u) + grain, 0.0, 255.0));
        p[2] = static_cast<uint8_t>(std::clamp(60 + 50 * std::sin(u * v * 20) + grain, 0.0, 255.0));
        p[3] = 255;
      } else if (content == "flat") {
        const int cell = (x / 100 + y / 75) % 4;
        const bool frame = x % 100 < 3 || y % 75 < 3;
        const uint8_t colours[4][3] = {{240, 220, 200}, {200, 60, 80}, {60, 80, 160}, {250, 250, 250}};
        p[0] = frame ? 30 : colours[cell][0], p[1] = frame ? 30 : colours[cell][1], p[2] = frame ? 30 : colours[cell][2];
        p[3] = 255;
      } else {  // sprites: an ellipse figure per 96-pixel frame, soft edge, shaded
        const double fx = (x % 96 - 47.5) / 40.0, fy = (y - 79.5) / 75.0;
        const double d = std::sqrt(fx * fx + fy * fy);
        const int alpha = static_cast<int>(std::clamp((1.0 - d) * 40.0 * 255.0 / 4.0, 0.0, 255.0));
        p[0] = static_cast<uint8_t>(150 + (x / 96) * 10), p[1] = static_cast<uint8_t>(100 + y / 4);
        p[2] = static_cast<uint8_t>(80 + (x % 96));
        p[3] = static_cast<uint8_t>(alpha);
        if (alpha == 0) p[0] = p[1] = p[2] = 0;
      }
    }
  return rgba;
}

bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[y] = const_cast<uint8_t*>(&rgba[static_cast<size_t>(y) * w * 4]);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

/// The pictures' folder, written once and mounted as "<Bench>".
const std::string& Folder() {
  static const std::string folder = [] {
    const std::string dir = (std::filesystem::temp_directory_path() / "elk-png-bench").string() + "/";
    std::filesystem::create_directories(dir);
    for (const Picture& p : kPictures)
      if (!WritePngFile(dir + p.name + ".png", Paint(p.name, p.width, p.height), p.width, p.height)) std::abort();
    ElkNewFileSystem("<Bench>", dir.c_str());
    CxImageFilters::RegisterEngineCodecs();
    return dir;
  }();
  return folder;
}

void Own(benchmark::State& state, const Picture& picture) {
  Folder();
  const std::string name = std::string("<Bench>") + picture.name + ".png";
  for (auto _ : state) {
    auto surface = std::make_unique<CxDrawSurface>();
    if (surface->Load(name.c_str(), 0) != 0) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(surface->GetBits());
  }
  state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
}

/// libpng the usual way: stdio, expand everything to 8-bit RGBA, one buffer.
bool ClassicLoad(const std::string& path, std::unique_ptr<uint8_t[]>* pixels) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const size_t pitch = png_get_rowbytes(png, info);
  pixels->reset(new uint8_t[pitch * h]);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels->get() + y * pitch;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return w > 0;
}

void Classic(benchmark::State& state, const Picture& picture) {
  const std::string path = Folder() + picture.name + ".png";
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> pixels;
    if (!ClassicLoad(path, &pixels)) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.get());
  }
  state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
}

const bool kRegistered = [] {
  for (const Picture& p : kPictures) {
    benchmark::RegisterBenchmark((std::string("png/own/") + p.name).c_str(), Own, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("png/libpng_classic/") + p.name).c_str(), Classic, p)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
