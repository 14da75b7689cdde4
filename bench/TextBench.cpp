// Laying out and drawing a 200-word paragraph, word-wrapped and centred into
// a 400-pixel column of a 32-bit surface, in DejaVu Sans at 14 pixels (from
// fonts-dejavu-core) and in the built-in 8 × 12 font. Names are
// text/<what>/<font>; items are characters.
//   layout         wrap only (the glyph cache warm)
//   draw/cached    wrap and draw with every glyph already cached
//   draw/uncached  wrap and draw from an empty glyph cache (each glyph rasterised)
//   sprite/kept    a CxDrawText redrawn without a change: a plain blit
//   sprite/render  the same CxDrawText re-rendered on every draw
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxDrawText.h"
#include "graphics/CxFont.h"
#include "graphics/CxFontUtf8.h"
#include "graphics/CxFreeTypeFont.h"

namespace {

// 200 words of the game's own kind of text.
std::string Paragraph() {
  const char* words[] = {"Pippa",  "greets", "the",    "daters", "at",   "the",    "door,",
                         "seats",  "each",   "couple", "by",     "the",  "window", "and",
                         "brings", "drinks", "before", "the",    "bell", "rings;"};
  std::string text;
  for (int i = 0; i < 200; ++i) {
    if (i) text += ' ';
    text += words[i % 20];
  }
  return text;
}

const std::string kText = Paragraph();
constexpr uint32_t kFlags = kTextWordWrap | kTextCenter;
const CxRect kColumn{8, 8, 407, 991};

CxFreeTypeFont* DejaVu() {
  static CxFreeTypeFont* font = [] {
    ElkSetErrorCallback(nullptr);
    ElkNewFileSystem("<Fonts>", "/usr/share/fonts/truetype/dejavu/");
    auto* f = new CxFreeTypeFont;
    f->Load("<Fonts>DejaVuSans.ttf");
    return f;
  }();
  return font;
}

CxFont* Pick(int which) {
  if (which == 0) return DejaVu();
  ElkMakeDefaultFont();
  return ElkDefaultFont();
}

const char* FontName(int which) { return which == 0 ? "dejavu14" : "builtin12"; }
int FontSize(int which) { return which == 0 ? 14 : 12; }

void Label(benchmark::State& state, const char* what, int which) {
  state.SetLabel(std::string("text/") + what + "/" + FontName(which));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kText.size()));
}

void BM_Layout(benchmark::State& state) {
  CxFont* font = Pick(static_cast<int>(state.range(0)));
  std::vector<uint32_t> codePoints;
  ElkUtf8Decode(kText.data(), kText.size(), &codePoints);
  for (auto _ : state) {
    std::vector<uint32_t> text = codePoints;
    benchmark::DoNotOptimize(ElkWrapText(&text, kColumn.Width(), font, FontSize(static_cast<int>(state.range(0)))));
  }
  Label(state, "layout", static_cast<int>(state.range(0)));
}

void BM_DrawCached(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  CxFont* font = Pick(which);
  CxDrawSurface surface;
  surface.Create(416, 1000, 32);
  ElkDrawText(&surface, kColumn, 0xFF202020, kText.c_str(), kFlags, FontSize(which), font, 0, nullptr);
  for (auto _ : state) {
    ElkDrawText(&surface, kColumn, 0xFF202020, kText.c_str(), kFlags, FontSize(which), font, 0, nullptr);
    benchmark::ClobberMemory();
  }
  Label(state, "draw/cached", which);
}

void BM_DrawUncached(benchmark::State& state) {
  CxDrawSurface surface;
  surface.Create(416, 1000, 32);
  DejaVu();  // the mount and the library
  CxFreeTypeFont font;
  for (auto _ : state) {
    state.PauseTiming();
    font.Load("<Fonts>DejaVuSans.ttf");  // an empty cache
    state.ResumeTiming();
    ElkDrawText(&surface, kColumn, 0xFF202020, kText.c_str(), kFlags, 14, &font, 0, nullptr);
    benchmark::ClobberMemory();
  }
  Label(state, "draw/uncached", 0);
}

void BM_Sprite(benchmark::State& state, bool render) {
  CxFontHandle handle = kNoFontHandle;
  ElkRegisterEngineFontLoaders();
  DejaVu();
  ElkLoadFont("<Fonts>DejaVuSans.ttf", &handle);
  CxDisplayTree::SetUp(CxSize{416, 1000}, 1);
  CxDrawSurface screen;
  screen.Create(416, 1000, 32);
  {
    CxDrawText text;
    text.AttachToRoot();
    text.SetSize(CxSize{408, 990});
    text.SetBackgroundColor(0xFFFFFFF0);
    text.SetTextFlags(kFlags);
    text.SetFont(handle);
    text.SetPointSize(14);
    text.SetText(kText.c_str());
    text.Show(4, 4, 0);
    CxDisplayTree::RedrawDirty(&screen);
    for (auto _ : state) {
      if (render) text.Invalidate();
      CxDisplayTree::AddDirtyRect(CxRect{0, 0, 415, 999});
      CxDisplayTree::RedrawDirty(&screen);
    }
    text.Detach();
  }
  CxDisplayTree::TearDown();
  ElkFreeFont(handle);
  Label(state, render ? "sprite/render" : "sprite/kept", 0);
}

void BM_SpriteKept(benchmark::State& state) { BM_Sprite(state, false); }
void BM_SpriteRender(benchmark::State& state) { BM_Sprite(state, true); }

}  // namespace

BENCHMARK(BM_Layout)->Arg(0)->Arg(1);
BENCHMARK(BM_DrawCached)->Arg(0)->Arg(1);
BENCHMARK(BM_DrawUncached);
BENCHMARK(BM_SpriteKept);
BENCHMARK(BM_SpriteRender);
BENCHMARK_MAIN();
