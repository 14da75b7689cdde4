// A whole busy floor through the display tree, against the same blits made
// straight with pixman and SDL2, and the tree's own cost on dirty frames
// against the same clipped pieces blitted from a prepared list.
// Names are <op>/<impl>/<content>/<size> (scene) and redraw/<impl>/<frame>;
// items are frames. The pixels the tree draws are the direct path's, bit
// for bit (tests/graphics/CxDisplayTreeRedraw_test.cpp).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "support/FloorScene.h"

namespace {

constexpr int kW = FloorScene::kWidth;
constexpr int kH = FloorScene::kHeight;

// The function prints to stderr and aborts, so a failed setup never yields a figure.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "scene bench: %s\n", what);
  std::abort();
}

// It copies a surface, following its pitch, into a packed width × height vector, the form handed
// to pixman and SDL.
std::vector<uint32_t> Pixels(CxDrawSurface* s) {
  std::vector<uint32_t> out(static_cast<size_t>(s->GetWidth()) * s->GetHeight());
  for (int y = 0; y < s->GetHeight(); ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * s->GetWidth(), s->GetBits() + static_cast<ptrdiff_t>(y) * s->GetPitch(),
                s->GetWidth() * 4u);
  return out;
}

// The display tree set up for the benchmark's life, the scene on it.
struct TreeWorld {
  // scene and screen are built before this body runs, so the scene exists when it is attached
  // after SetUp. TearDown runs in the destructor body, before those members are destroyed.
  TreeWorld() {
    CxDisplayTree::SetUp(CxSize{kW, kH}, 1);
    scene.Attach();
    if (screen.Create(kW, kH, 32)) Fail("cannot create the screen");
    // The first frame is drawn before any timing, so each loop starts from whatever the attach
    // left dirty already drawn.
    CxDisplayTree::RedrawDirty(&screen);
  }
  ~TreeWorld() { CxDisplayTree::TearDown(); }
  FloorScene scene;
  CxDrawSurface screen;
};

void SceneOwnTree(benchmark::State& state) {
  TreeWorld world;
  const CxRect all = CxRect::FromSize(0, 0, kW, kH);
  for (auto _ : state) {
    // Marking the whole screen dirty every iteration makes each frame a full redraw through the
    // tree.
    CxDisplayTree::AddDirtyRect(all);
    CxDisplayTree::RedrawDirty(&world.screen);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

/// The source with its colour multiplied by its alpha, as pixman's OVER wants.
std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels) {
    const uint32_t a = p >> 24;
    // The division rounds: a = 128 and c = 255 give 128, and a = 255 leaves the colour as it was.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    p = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
  }
  return pixels;
}

void ScenePixman(benchmark::State& state) {
  FloorScene scene;
  struct Image {
    std::vector<uint32_t> bits;
    pixman_image_t* image;
  };
  std::vector<Image> images;
  // The reserve means no reallocation happens while pixman images are being pointed at each
  // Image's bits.
  images.reserve(scene.Pieces().size());
  for (const FloorPiece& piece : scene.Pieces()) {
    images.push_back(Image{Premultiplied(Pixels(piece.picture)), nullptr});
    Image& i = images.back();
    i.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, piece.picture->GetWidth(), piece.picture->GetHeight(),
                                       i.bits.data(), piece.picture->GetWidth() * 4);
  }
  std::vector<uint32_t> screen(static_cast<size_t>(kW) * kH);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, screen.data(), kW * 4);
  for (auto _ : state) {
    for (size_t n = 0; n < images.size(); ++n) {
      const FloorPiece& p = scene.Pieces()[n];
      // Mode 0 pieces are copied with SRC; the rest are composited OVER from premultiplied copies.
      // The zeroed screen is never cleared between frames.
      pixman_image_composite32(p.mode == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, images[n].image, nullptr, dst, 0, 0, 0, 0,
                               p.x, p.y, p.picture->GetWidth(), p.picture->GetHeight());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  for (Image& i : images) pixman_image_unref(i.image);
  pixman_image_unref(dst);
}

void SceneSdl(benchmark::State& state) {
  FloorScene scene;
  std::vector<SDL_Surface*> surfaces;
  for (const FloorPiece& piece : scene.Pieces()) {
    const int w = piece.picture->GetWidth(), h = piece.picture->GetHeight();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) Fail("SDL_CreateRGBSurfaceWithFormat failed");
    const std::vector<uint32_t> pixels = Pixels(piece.picture);
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels.data() + static_cast<size_t>(y) * w, w * 4u);
    // SDL gets the same split as pixman: copy for mode 0, blend for the rest.
    SDL_SetSurfaceBlendMode(s, piece.mode == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    surfaces.push_back(s);
  }
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  for (auto _ : state) {
    for (size_t n = 0; n < surfaces.size(); ++n) {
      // The rectangle is rebuilt for each blit because SDL writes the clipped rectangle back into
      // it.
      SDL_Rect r{scene.Pieces()[n].x, scene.Pieces()[n].y, surfaces[n]->w, surfaces[n]->h};
      SDL_BlitSurface(surfaces[n], nullptr, dst, &r);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
  SDL_FreeSurface(dst);
}

// The two rectangles a moving cursor dirties: where it was, where it is.
void DirtyCursor(int frame) {
  // x alternates: odd frames give 306, even frames 300. Frame 1 dirties (306, 200) and (300, 203);
  // frame 2 dirties (300, 200) and (306, 203).
  const int x = 300 + (frame % 2) * 6;
  CxDisplayTree::AddDirtyRect(CxRect::FromSize(x, 200, 24, 24));
  CxDisplayTree::AddDirtyRect(CxRect::FromSize(306 - (x - 300), 203, 24, 24));
}

void RedrawOwnTree(benchmark::State& state, bool moving) {
  TreeWorld world;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // A moving frame lets the scene move its objects; otherwise only the two cursor rectangles are
    // dirtied.
    if (moving)
      world.scene.Move(frame);
    else
      DirtyCursor(frame);
    CxDisplayTree::RedrawDirty(&world.screen);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void RedrawOwnDirect(benchmark::State& state, bool moving) {
  TreeWorld world;
  // The dirty rectangles of one such frame, and the pieces inside them.
  if (moving)
    world.scene.Move(1);
  else
    DirtyCursor(1);
  // The dirty rectangles are read before RedrawDirty draws them. The clipped blits are prepared
  // once and replayed every iteration, without the tree.
  const std::vector<FloorScene::Blit> blits = world.scene.Prepare(CxDisplayTree::CurrentDirtyRects());
  CxDisplayTree::RedrawDirty(&world.screen);
  for (auto _ : state) {
    FloorScene::DrawPrepared(&world.screen, blits);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// This runs during static initialisation, so the names are registered before the benchmark main
// starts.
const bool kRegistered = [] {
  benchmark::RegisterBenchmark("scene/own_tree/floor/full", SceneOwnTree);
  benchmark::RegisterBenchmark("scene/pixman_over_premul/floor/full", ScenePixman);
  benchmark::RegisterBenchmark("scene/sdl2_blend/floor/full", SceneSdl);
  for (const bool moving : {true, false}) {
    const std::string frame = moving ? "20_moving" : "cursor_only";
    benchmark::RegisterBenchmark(("redraw/own_tree/" + frame).c_str(),
                                 [moving](benchmark::State& s) { RedrawOwnTree(s, moving); });
    benchmark::RegisterBenchmark(("redraw/own_direct/" + frame).c_str(),
                                 [moving](benchmark::State& s) { RedrawOwnDirect(s, moving); });
  }
  return true;
}();

}  // namespace
