// The display tree on a busy floor, against the same blits made straight:
// what the frame benchmarks compare must be the same pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxPixelFormat.h"
#include "support/FloorScene.h"
#include "support/TestSupport.h"

namespace {

struct Screen {
  const char* name;
  int bpp;
  int format;
};

std::vector<uint8_t> Bytes(CxDrawSurface& s) {
  return std::vector<uint8_t>(s.GetBits(), s.GetBits() + static_cast<size_t>(s.GetPitch()) * s.GetHeight());
}

// A screen-sized surface of the case's depth, filled with a pattern the
// scene must cover everywhere.
std::unique_ptr<CxDrawSurface> Target(const Screen& screen) {
  auto s = std::make_unique<CxDrawSurface>();
  EXPECT_EQ(s->Create(FloorScene::kWidth, FloorScene::kHeight, screen.bpp, -1, nullptr, screen.format), 0);
  for (int i = 0; i < s->GetPitch() * s->GetHeight(); ++i) s->GetBits()[i] = static_cast<uint8_t>(i * 7);
  return s;
}

class FloorRedraw : public testing::TestWithParam<Screen> {
protected:
  void SetUp() override { CxDisplayTree::SetUp(CxSize{FloorScene::kWidth, FloorScene::kHeight}, 1); }
  void TearDown() override { CxDisplayTree::TearDown(); }
  ErrorRecorder errors;
};

TEST_P(FloorRedraw, TheTreeDrawsTheSceneBitForBitAsDirectBlits) {
  FloorScene scene;
  ASSERT_EQ(scene.Pieces().size(), 79u);
  scene.Attach();
  auto tree = Target(GetParam()), direct = Target(GetParam());
  CxDisplayTree::RedrawDirty(tree.get());
  scene.DrawDirect(direct.get(), CxRect::FromSize(0, 0, FloorScene::kWidth, FloorScene::kHeight));
  EXPECT_TRUE(Bytes(*tree) == Bytes(*direct));
}

// Twenty objects moving, then only a cursor's two rectangles: each dirty
// redraw leaves the screen as a full redraw of the same scene would, and so
// does the benchmarks' prepared list of clipped pieces.
TEST_P(FloorRedraw, DirtyRedrawsEqualAFullRedraw) {
  FloorScene scene;
  scene.Attach();
  const CxRect all = CxRect::FromSize(0, 0, FloorScene::kWidth, FloorScene::kHeight);
  auto screen = Target(GetParam()), prepared = Target(GetParam());
  CxDisplayTree::RedrawDirty(screen.get());
  scene.DrawDirect(prepared.get(), all);
  for (int frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    if (frame < 4) {
      scene.Move(frame);
    } else {
      CxDisplayTree::AddDirtyRect(CxRect::FromSize(300, 200, 24, 24));
      CxDisplayTree::AddDirtyRect(CxRect::FromSize(306, 203, 24, 24));
    }
    const std::vector<CxRect> rects = CxDisplayTree::CurrentDirtyRects();
    ASSERT_FALSE(rects.empty());
    int64_t area = 0;
    for (const CxRect& r : rects) area += int64_t{r.Width()} * r.Height();
    EXPECT_LT(area, int64_t{all.Width()} * all.Height() / 2);  // a part of the screen, not all of it
    CxDisplayTree::RedrawDirty(screen.get());
    FloorScene::DrawPrepared(prepared.get(), scene.Prepare(rects));
    auto full = Target(GetParam());
    scene.DrawDirect(full.get(), all);
    EXPECT_TRUE(Bytes(*screen) == Bytes(*full));
    EXPECT_TRUE(Bytes(*prepared) == Bytes(*full));
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, FloorRedraw,
                         testing::Values(Screen{"argb32", 32, 0}, Screen{"rgb565", 16, kPixel565}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
