// Sprites whose picture is a movie, on movies written by the tests and the
// FFmpeg drivers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/CxDrawSurface.h"
#include "graphics/CxSprite.h"
#include "media/CxMovieDriver.h"
#include "platform/modules/MovieModule.h"
#include "support/MovieWriter.h"
#include "support/TestSupport.h"

namespace {

// One opaque colour per frame, in frame order.
const std::vector<uint32_t> kColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000};

class SpriteMovie : public ::testing::Test {
protected:
  void SetUp() override { ElkRegisterMovieModule(); }
  void TearDown() override { ElkUnregisterMovieDrivers("*"); }
  // Writes an animated PNG with one frame per colour into the temporary directory and returns its
  // path.
  std::string Apng(const std::string& name, const std::vector<uint32_t>& colours) {
    ApngRecipe recipe;
    recipe.colours = colours;
    return dir.Write(name, WriteApng(recipe));
  }
  // Draws the requested frame onto a fresh 64 × 48, 32-bit target and reads pixel (10, 10). The
  // alpha byte is forced to 0xFF so the result compares with kColours. The tests pass -2 to draw
  // the sprite's current frame.
  uint32_t Shown(CxSprite& sprite, int frame) {
    CxDrawSurface target;
    target.Create(64, 48, 32);
    sprite.DrawFrameAt(&target, 0, 0, nullptr, -2, frame);
    return target.GetPixel(10, 10) | 0xFF000000u;
  }
  TempDir dir;
};

TEST_F(SpriteMovie, ABinkNameShowsItsAnimationFrameByFrame) {
  ErrorRecorder errors;
  const std::string path = Apng("dial.apng", kColours);
  CxSprite sprite;
  // Only dial.apng was written, yet loading the name dial.bik is expected to open that animation.
  ASSERT_EQ(sprite.Load(dir.File("dial.bik").c_str(), 1), 0);
  ASSERT_TRUE(sprite.GetMovieDriver());
  EXPECT_EQ(sprite.GetFrameCount(), 5);
  EXPECT_EQ(sprite.GetLastDecodedFrame(), 0);
  EXPECT_EQ(sprite.GetSize(), (CxSize{64, 48}));
  EXPECT_EQ(sprite.GetSurface()->GetPixel(1, 1) & 0xFFFFFF, 0x0000FFu);  // 24 bits: 0x00BBGGRR, red
  sprite.SetFrameCount(5);  // ignored: the movie says how many
  EXPECT_EQ(sprite.GetFrameCount(), 5);
  sprite.SetFrame(-1);
  // A frame of -1 selects the last of the 5 frames.
  EXPECT_EQ(sprite.GetFrame(), 4);
  EXPECT_EQ(sprite.GetLastDecodedFrame(), 0);  // decoded only when drawn
  EXPECT_EQ(Shown(sprite, -2), kColours[4]);
  EXPECT_EQ(Shown(sprite, 2), kColours[2]);
  // Drawing frame 2 explicitly leaves the current frame at 4.
  EXPECT_EQ(sprite.GetFrame(), 4);
}

TEST_F(SpriteMovie, MoviesWithAlphaDrawWithSourceAlpha) {
  ErrorRecorder errors;
  CxSprite sprite;
  ASSERT_EQ(sprite.Load(Apng("glow.apng", {0x80FFFFFF, 0x40FFFFFF}).c_str(), 1), 0);
  EXPECT_EQ(sprite.GetSurface()->GetBitsPerPixel(), 32);
  EXPECT_EQ(sprite.GetBlitMode(), 3);
}

// A copy shares the first sprite's movie driver but has its own surface. Each sprite's own frame
// number therefore decides what it draws.
TEST_F(SpriteMovie, CopiesShareTheMovieAndShowFramesOfTheirOwn) {
  ErrorRecorder errors;
  CxSprite first;
  ASSERT_EQ(first.Load(Apng("spin.apng", kColours).c_str(), 1), 0);
  {
    CxSprite second;
    second.CopyFrom(first);
    EXPECT_EQ(second.GetMovieDriver(), first.GetMovieDriver());
    EXPECT_NE(second.GetSurface(), first.GetSurface());
    second.SetFrame(3);
    first.SetFrame(1);
    EXPECT_EQ(Shown(second, -2), kColours[3]);
    EXPECT_EQ(Shown(first, -2), kColours[1]);
  }
  // The copy let go of the movie without deleting it.
  EXPECT_EQ(Shown(first, 2), kColours[2]);
}

// A file that fails to open makes Load return 2, leaves no driver or surface, and records error 2.
TEST_F(SpriteMovie, AMovieThatCannotBeOpenedLeavesNoPicture) {
  ErrorRecorder errors(true);
  CxSprite sprite;
  EXPECT_EQ(sprite.Load(dir.Write("broken.smk", "SMK2 but nothing else").c_str(), 1), 2);
  EXPECT_EQ(sprite.GetMovieDriver(), nullptr);
  EXPECT_EQ(sprite.GetSurface(), nullptr);
  EXPECT_TRUE(errors.Saw(2));
}

}  // namespace
