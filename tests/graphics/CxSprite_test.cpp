/*
 * Tests CxSprite as an object in the display tree: picking frames from a horizontal strip surface,
 * reporting a null surface, drawing into a screen surface through the dirty-rectangle redraw,
 * pixel-exact hit testing, and drawing a frame to a separate surface. Each test runs on a 64 × 48
 * tree that the fixture builds and removes, with the fixture's 32-bit screen as the redraw target.
 * A sprite is attached to the root and shown before any redraw or hit test expects to find it.
 */
#include "graphics/CxSprite.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"

namespace {

class SpriteTest : public testing::Test {
protected:
  void SetUp() override {
    // CxDisplayTree is global, so it is set up before each test and torn down after it; this keeps
    // sprites from one test out of the next.
    CxDisplayTree::SetUp(CxSize{64, 48}, 1);
    ASSERT_EQ(screen.Create(64, 48, 32), 0);
  }
  void TearDown() override { CxDisplayTree::TearDown(); }

  // A 32-bit surface of `frames` cells of 10 × 10, cell i filled with colour i + 1.
  static std::unique_ptr<CxDrawSurface> Strip(int frames, uint32_t alpha = 0xFF000000u) {
    auto surface = std::make_unique<CxDrawSurface>();
    surface->Create(10 * frames, 10, 32);
    for (int i = 0; i < frames; ++i) {
      const CxRect cell = CxRect::FromSize(10 * i, 0, 10, 10);
      // Filling cell i with colour i + 1 makes the low 24 bits of every pixel name its frame, so
      // frame 2 draws as 3 and the tests can tell frames apart by masking with 0xFFFFFF.
      surface->FillRect(&cell, alpha | static_cast<uint32_t>(i + 1));
    }
    return surface;
  }

  CxDrawSurface screen;
};

}  // namespace

TEST_F(SpriteTest, FramesWrapAndCountsMustDivideTheWidth) {
  CxSprite sprite;
  ASSERT_EQ(sprite.SetSurface(Strip(4), 4), 0);
  EXPECT_EQ(sprite.GetSize(), (CxSize{10, 10}));
  // With 4 frames, indices wrap modulo the count: -1 becomes 3 and 5 becomes 1.
  sprite.SetFrame(-1);
  EXPECT_EQ(sprite.GetFrame(), 3);
  // Frame 3 of 10-pixel cells starts at x 30, and the expected rectangle uses inclusive right and
  // bottom edges, so it ends at 39 and 9.
  EXPECT_EQ(sprite.GetFrameRect(), (CxRect{30, 0, 39, 9}));
  sprite.SetFrame(5);
  EXPECT_EQ(sprite.GetFrame(), 1);

  CxSprite wide;
  auto surface = std::make_unique<CxDrawSurface>();
  surface->Create(100, 10, 32);
  wide.SetSurface(std::move(surface), 3);  // 100 is not divisible by 3: one frame stays
  // Because the width does not divide, the whole 100 × 10 surface becomes one frame.
  EXPECT_EQ(wide.GetFrameCount(), 1);
  EXPECT_EQ(wide.GetFrameSize(), (CxSize{100, 10}));
}

TEST_F(SpriteTest, NullSurfaceIsError13) {
  CxSprite sprite;
  int reported = 0;
  // The lambda refers to a local of this test, so the previous callback is restored right after
  // the call being checked.
  auto old = ElkSetErrorCallback([&](int code, const char*) { return reported = code; });
  EXPECT_EQ(sprite.SetSurface(nullptr, 1), 13);
  ElkSetErrorCallback(old);
  EXPECT_EQ(reported, 13);
}

TEST_F(SpriteTest, DrawsTheCurrentFrameWhereItStands) {
  CxSprite sprite;
  sprite.SetSurface(Strip(3), 3);
  sprite.AttachToRoot();
  // The top-left corner goes to (5, 7), so the 10 × 10 frame covers x 5..14 and y 7..16, and the
  // pixels at (15, 16) and (4, 7) lie just outside it.
  sprite.Show(5, 7, 0);
  // The frame is changed after Show but before the redraw, so the check shows that the redraw uses
  // the current frame, whose cell is colour 3.
  sprite.SetFrame(2);
  CxDisplayTree::RedrawDirty(&screen);
  EXPECT_EQ(screen.GetPixel(5, 7) & 0xFFFFFF, 3u);
  EXPECT_EQ(screen.GetPixel(14, 16) & 0xFFFFFF, 3u);
  EXPECT_EQ(screen.GetPixel(15, 16), 0u);  // outside the sprite
  EXPECT_EQ(screen.GetPixel(4, 7), 0u);
}

TEST_F(SpriteTest, OnlyTheDirtyPartIsRedrawn) {
  CxSprite sprite;
  sprite.SetSurface(Strip(1), 1);
  sprite.AttachToRoot();
  sprite.Show(0, 0, 0);
  CxDisplayTree::RedrawDirty(&screen);
  const CxRect all = CxRect::FromSize(0, 0, 64, 48);
  // The screen is cleared after the full redraw, so any sprite colour found later can only come
  // from the second, dirty-only redraw.
  screen.FillRect(&all, 0);
  // With inclusive edges this rectangle covers pixels 2..3 on both axes, so (4, 4) must stay
  // clear.
  CxDisplayTree::AddDirtyRect(CxRect{2, 2, 3, 3});
  CxDisplayTree::RedrawDirty(&screen);
  EXPECT_EQ(screen.GetPixel(2, 2) & 0xFFFFFF, 1u);
  EXPECT_EQ(screen.GetPixel(3, 3) & 0xFFFFFF, 1u);
  EXPECT_EQ(screen.GetPixel(4, 4), 0u);  // inside the sprite, outside the dirty rectangle
}

TEST_F(SpriteTest, PixelExactHitsSkipTransparentPixels) {
  CxSprite sprite;
  std::unique_ptr<CxDrawSurface> surface = Strip(1);
  const CxRect hole = CxRect::FromSize(0, 0, 5, 10);
  surface->FillRect(&hole, 0x00000000u);  // fully transparent left half
  sprite.SetSurface(std::move(surface), 1);
  sprite.AttachToRoot();
  sprite.Show(0, 0, 0);
  sprite.SetSpriteFlag(CxSprite::kPixelExact, true);
  // (2, 2) falls in the transparent half, so a pixel-exact test finds nothing there, while (7, 2)
  // lands on an opaque pixel.
  EXPECT_EQ(CxDisplayTree::Root()->HitTest(CxPoint{2, 2}, 1), nullptr);
  EXPECT_EQ(CxDisplayTree::Root()->HitTest(CxPoint{7, 2}, 1), &sprite);

  // 16 bits without a colour key: the rectangle decides.
  CxSprite plain;
  // This surface has no alpha channel and no colour key, so the pixel-exact flag falls back to the
  // rectangle, even though the surface is never filled.
  auto flat = std::make_unique<CxDrawSurface>();
  flat->Create(10, 10, 16);
  plain.SetSurface(std::move(flat), 1);
  plain.AttachToRoot();
  plain.Show(20, 0, 0);
  plain.SetSpriteFlag(CxSprite::kPixelExact, true);
  EXPECT_EQ(CxDisplayTree::Root()->HitTest(CxPoint{21, 1}, 1), &plain);
}

TEST_F(SpriteTest, DrawFrameAtLeavesTheScreenAlone) {
  CxSprite sprite;
  sprite.SetSurface(Strip(2), 2);
  sprite.AttachToRoot();
  sprite.Show(0, 0, 0);
  // The first redraw uses up the dirty area that Show left, so the empty check at the end sees
  // only what DrawFrameAt might have added.
  CxDisplayTree::RedrawDirty(&screen);
  CxDrawSurface target;
  target.Create(10, 10, 32);
  sprite.DrawFrameAt(&target, 0, 0, nullptr, -2, 1);
  // Colour 2 is the cell of frame 1. The sprite's own frame stays 0, and no dirty rectangle is
  // queued, so drawing to a separate target does not touch the sprite's state or the screen.
  EXPECT_EQ(target.GetPixel(0, 0) & 0xFFFFFF, 2u);
  EXPECT_EQ(sprite.GetFrame(), 0);
  EXPECT_TRUE(CxDisplayTree::CurrentDirtyRects().empty());
}
