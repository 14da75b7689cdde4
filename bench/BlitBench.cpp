// The blitter against SDL2 and pixman on the same 800 × 600 ARGB destination.
// Names are <op>/<impl>/<content>/<size>; items are destination pixels.
// Every "own" benchmark first checks its output against the general routine
// and aborts on a difference, so a fast wrong kernel never gets a figure.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/CxBlit.h"
#include "graphics/CxDrawSurface.h"

namespace {

// Every destination in this file is a kWidth × kHeight surface or buffer filled by Background(),
// so all implementations write into the same area.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The keyed content, the own key benchmark (cast to int) and SDL_SetColorKey all use this key.
// Content compares its low 24 bits with each random colour.
constexpr uint32_t kKey = 0xFFFF00FFu;

struct Size {
  const char* name;
  int w, h;
};
// The "full" size covers the whole destination in one draw. The smaller sizes are drawn many
// times, at the points Positions returns.
const Size kSizes[] = {{"full", kWidth, kHeight}, {"128", 128, 128}, {"64", 64, 64}, {"32", 32, 32}};

/// Random on-screen positions, enough sprites to cover about one frame.
std::vector<SDL_Point> Positions(const Size& size) {
  // A full-size sprite fits only at the origin, where the ranges below would each hold a single
  // value.
  if (size.w == kWidth) return {{0, 0}};
  // The seed is the width, so every implementation at one size draws at the same spots: own, SDL,
  // pixman and memcpy alike.
  std::mt19937 rng(static_cast<uint32_t>(size.w));
  // Ceiling division keeps the sprites' total area at least one frame. For 32 × 32, 480000 / 1024
  // = 468.75 becomes 469 draws; for 128 × 128 it gives 30.
  const int count = (kWidth * kHeight + size.w * size.h - 1) / (size.w * size.h);
  std::vector<SDL_Point> points;
  // Each x lies in 0 … kWidth − w and each y in 0 … kHeight − h, so every sprite lands wholly on
  // the destination.
  for (int i = 0; i < count; ++i)
    points.push_back({static_cast<int>(rng() % (kWidth - size.w + 1)), static_cast<int>(rng() % (kHeight - size.h + 1))});
  return points;
}

/// Source pixels (0xAARRGGBB) of a content at a size.
std::vector<uint32_t> Content(const std::string& content, int w, int h) {
  // The seed depends only on the size and the length of the content name, so runs repeat exactly.
  // Contents whose names have equal lengths share their random colours.
  std::mt19937 rng(static_cast<uint32_t>(w * 31 + h + content.size()));
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  // This is the centre of the pixel grid; for w = 64, cx = 31.5.
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t rgb = rng() & 0x00FFFFFFu;
      // Distance inside the ellipse's edge, in pixels (negative outside).
      const double nx = (x - cx) / (w / 2.0), ny = (y - cy) / (h / 2.0);
      // The normalised radius is 1 at the ellipse's edge. Scaling by half the smaller side turns
      // it into pixels: the centre of a 64 × 64 sprite is about 32 inside, the edge 0.
      const double inside = (1.0 - std::sqrt(nx * nx + ny * ny)) * std::min(w, h) / 2.0;
      // "opaque" and any name not tested below keep this fully opaque random colour.
      uint32_t pixel = 0xFF000000u | rgb;
      if (content == "shape") {
        // A pixel 0.5 inside gets alpha 64. Negative distances outside the edge clamp to 0.
        const int alpha = static_cast<int>(std::clamp(inside * 128.0, 0.0, 255.0));  // a soft edge two pixels wide
        pixel = (static_cast<uint32_t>(alpha) << 24) | rgb;
      } else if (content == "half") {
        // Every pixel gets the same partial alpha, 0x80, whatever its place.
        pixel = 0x80000000u | rgb;
      } else if (content == "keyed") {
        // Inside the ellipse the pixels are opaque, and any colour equal to the key's RGB becomes
        // 0, so only the outside matches the key. The outside is the key itself.
        pixel = inside > 0 ? (0xFF000000u | (rgb == (kKey & 0xFFFFFF) ? 0 : rgb)) : kKey;
      }
      pixels[static_cast<size_t>(y) * w + x] = pixel;
    }
  return pixels;
}

std::vector<uint32_t> Background() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  // The OR with 0xFF000000 keeps every background pixel opaque, even where the sum carries past 24
  // bits, as 799 × 0x10305 does.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | (x * 0x10305u + y * 0x20101u);
  return pixels;
}

// This prints to stderr and aborts, so a failed setup or a mismatch ends the whole run instead of
// producing a figure.
void Fail(const std::string& what) {
  std::fprintf(stderr, "elk_bench: %s\n", what.c_str());
  std::abort();
}

// --- our side ---------------------------------------------------------------

std::unique_ptr<CxDrawSurface> Surface(const std::vector<uint32_t>& pixels, int w, int h) {
  auto s = std::make_unique<CxDrawSurface>();
  // A nonzero result from Create is treated as failure.
  if (s->Create(w, h, 32)) Fail("cannot create a surface");
  // The vector is copied in one block of width × height × 4 bytes.
  std::memcpy(s->GetBits(), pixels.data(), pixels.size() * 4);
  return s;
}

// This is what RunOwn does at each position. The mode numbers are passed through as they are.
struct OwnOp {
  int mode;        // blit mode, or −1 for a fill
  int key;         // −1 none
  bool scaled;     // the source is half the size and drawn doubled
};

void RunOwn(const OwnOp& op, CxDrawSurface& src, CxDrawSurface& dst, const Size& size,
            const std::vector<SDL_Point>& at) {
  CxBlitParams params;
  // The clamp keeps a fill's −1 out of the parameters; blits get their mode unchanged.
  params.mode = std::max(op.mode, 0);
  for (const SDL_Point& p : at) {
    if (op.mode < 0) {
      // A fill paints the constant colour over the sprite's rectangle at each position.
      const CxRect r = CxRect::FromSize(p.x, p.y, size.w, size.h);
      dst.FillRect(&r, 0xFF336699u);
    } else if (op.scaled) {
      // The rectangle has the full sprite size while the source is half of it, so this blit
      // stretches it to double.
      const CxRect r = CxRect::FromSize(p.x, p.y, size.w, size.h);
      src.BlitTo(&dst, &r, nullptr, op.key, &params);
    } else {
      src.BlitTo(&dst, p.x, p.y, nullptr, op.key, &params);
    }
  }
}

/// The fast routines against the general ones, once per benchmark.
void CheckAgainstGeneral(const std::string& name, const OwnOp& op, CxDrawSurface& src, const Size& size,
                         const std::vector<SDL_Point>& at) {
  // Both destinations start from the same background, so any byte difference comes from the
  // routines themselves.
  const std::vector<uint32_t> background = Background();
  auto fast = Surface(background, kWidth, kHeight);
  auto general = Surface(background, kWidth, kHeight);
  // The ISA is restored before the fast run. The fast run then uses the active selection, and
  // later benchmarks are not left on the general routine.
  const CxBlitIsa saved = ElkGetBlitIsa();
  ElkSetBlitIsa(CxBlitIsa::kGeneral);
  RunOwn(op, src, *general, size, at);
  ElkSetBlitIsa(saved);
  RunOwn(op, src, *fast, size, at);
  // The comparison covers every destination pixel, kWidth × kHeight × 4 bytes.
  if (std::memcmp(fast->GetBits(), general->GetBits(), background.size() * 4) != 0)
    Fail(name + ": output differs from the general routine");
}

void RegisterOwn(const std::string& op, const std::string& content, const Size& size, OwnOp own) {
  const std::string name = op + "/own/" + content + "/" + size.name;
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    // Scaled sources are half the sprite size, for example 64 × 64 for "128".
    const int sw = own.scaled ? size.w / 2 : size.w, sh = own.scaled ? size.h / 2 : size.h;
    auto src = Surface(Content(content, sw, sh), sw, sh);
    auto dst = Surface(Background(), kWidth, kHeight);
    const std::vector<SDL_Point> at = Positions(size);
    // The benchmark function can be called more than once per name. The static map limits the
    // check to the first call.
    static std::map<std::string, bool> checked;
    if (!checked[name]) {
      CheckAgainstGeneral(name, own, *src, size, at);
      checked[name] = true;
    }
    for (auto _ : state) {
      RunOwn(own, *src, *dst, size, at);
      // ClobberMemory forces the destination writes to count as done in each iteration.
      benchmark::ClobberMemory();
    }
    // Items are destination pixels: draws × w × h. A scaled blit therefore counts its doubled
    // area.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(at.size()) * size.w * size.h);
  });
}

// --- rivals ----------------------------------------------------------------

struct SdlSurface {
  SDL_Surface* s;
  explicit SdlSurface(const std::vector<uint32_t>& pixels, int w, int h)
      : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
    if (!s) Fail("SDL_CreateRGBSurfaceWithFormat failed");
    // The copy goes row by row because SDL's pitch may be wider than w × 4.
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels.data() + static_cast<size_t>(y) * w, w * 4u);
  }
  ~SdlSurface() { SDL_FreeSurface(s); }
};

void RegisterSdl(const std::string& op, const std::string& impl, const std::string& content, const Size& size) {
  const std::string name = op + "/" + impl + "/" + content + "/" + size.name;
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    const bool scaled = op == "scaled";
    const int sw = scaled ? size.w / 2 : size.w, sh = scaled ? size.h / 2 : size.h;
    SdlSurface src(Content(content, sw, sh), sw, sh), dst(Background(), kWidth, kHeight);
    // Only sdl2_blend blends. The other impls copy, and sdl2_colorkey also sets the key below.
    SDL_SetSurfaceBlendMode(src.s, impl == "sdl2_blend" ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (impl == "sdl2_colorkey") SDL_SetColorKey(src.s, SDL_TRUE, kKey);
    const std::vector<SDL_Point> at = Positions(size);
    for (auto _ : state) {
      for (const SDL_Point& p : at) {
        // The rectangle is rebuilt for each blit because SDL writes the clipped rectangle back
        // into it.
        SDL_Rect r{p.x, p.y, size.w, size.h};
        if (scaled)
          SDL_BlitScaled(src.s, nullptr, dst.s, &r);
        else
          SDL_BlitSurface(src.s, nullptr, dst.s, &r);
      }
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(at.size()) * size.w * size.h);
  });
}

struct PixmanImage {
  std::vector<uint32_t> bits;
  pixman_image_t* image;
  // bits is declared before image, so it is filled first. pixman draws straight into it, and the
  // destructor unrefs image before bits is destroyed.
  PixmanImage(std::vector<uint32_t> pixels, int w, int h) : bits(std::move(pixels)) {
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
    if (!image) Fail("pixman_image_create_bits failed");
  }
  ~PixmanImage() { pixman_image_unref(image); }
};

/// The source with its colour multiplied by its alpha, as pixman's OVER wants.
std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels) {
    const uint32_t a = p >> 24;
    // The division rounds: a = 128 and c = 255 give (32640 + 127) / 255 = 128. With a = 255 every
    // channel stays as it was.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    p = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
  }
  return pixels;
}

void RegisterPixman(const std::string& op, const std::string& impl, const std::string& content, const Size& size) {
  const std::string name = op + "/" + impl + "/" + content + "/" + size.name;
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    std::vector<uint32_t> pixels = Content(content, size.w, size.h);
    // Only this impl premultiplies. pixman_add and pixman_fill use the content as generated.
    if (impl == "pixman_over_premul") pixels = Premultiplied(std::move(pixels));
    PixmanImage src(std::move(pixels), size.w, size.h), dst(Background(), kWidth, kHeight);
    const std::vector<SDL_Point> at = Positions(size);
    // Every composite except pixman_add uses OVER; the fill never uses pop.
    const pixman_op_t pop = impl == "pixman_add" ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    for (auto _ : state) {
      for (const SDL_Point& p : at) {
        // pixman_fill takes the stride in 32-bit words, hence kWidth, and writes into dst's bits
        // directly.
        if (impl == "pixman_fill")
          pixman_fill(dst.bits.data(), kWidth, 32, p.x, p.y, size.w, size.h, 0xFF336699u);
        else
          pixman_image_composite32(pop, src.image, nullptr, dst.image, 0, 0, 0, 0, p.x, p.y, size.w, size.h);
      }
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(at.size()) * size.w * size.h);
  });
}

void RegisterMemcpy(const Size& size) {
  const std::string name = std::string("copy/memcpy_rows/opaque/") + size.name;
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    const std::vector<uint32_t> src = Content("opaque", size.w, size.h);
    std::vector<uint32_t> dst = Background();
    const std::vector<SDL_Point> at = Positions(size);
    for (auto _ : state) {
      // This is the memcpy baseline: one copy per sprite row, at the same positions as the other
      // implementations.
      for (const SDL_Point& p : at)
        for (int y = 0; y < size.h; ++y)
          std::memcpy(dst.data() + static_cast<size_t>(p.y + y) * kWidth + p.x, src.data() + static_cast<size_t>(y) * size.w,
                      size.w * 4u);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(at.size()) * size.w * size.h);
  });
}

void RegisterAll() {
  for (const Size& size : kSizes) {
    // Each OwnOp is {mode, key, scaled}, and mode −1 makes RunOwn fill.
    RegisterOwn("copy", "opaque", size, {0, -1, false});
    RegisterMemcpy(size);
    for (const char* content : {"opaque", "shape", "half"}) {
      RegisterOwn("mode3", content, size, {3, -1, false});
      RegisterSdl("mode3", "sdl2_blend", content, size);
      RegisterPixman("mode3", "pixman_over_premul", content, size);
    }
    RegisterOwn("key", "keyed", size, {0, static_cast<int>(kKey), false});
    RegisterSdl("key", "sdl2_colorkey", "keyed", size);
    RegisterOwn("add", "shape", size, {28, -1, false});
    RegisterPixman("add", "pixman_add", "shape", size);
    RegisterOwn("scaled", "opaque", size, {0, -1, true});
    RegisterSdl("scaled", "sdl2_stretch", "opaque", size);
    RegisterOwn("fill", "opaque", size, {-1, -1, false});
    RegisterPixman("fill", "pixman_fill", "opaque", size);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Registration comes before Initialize, so a benchmark filter sees every name.
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
