#include "platform/sdl/SdlClipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/CxKeyCodes.h"
#include "platform/sdl/SdlWindow.h"

namespace {

// SDL's video part on its dummy driver, started by the window backend as
// a player's run starts it (no display, no window opened).
class SdlVideo : public testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    window = std::make_unique<SdlWindow>();
    ASSERT_TRUE(window->IsVideoAvailable());
  }
  void TearDown() override { window.reset(); }

  std::unique_ptr<SdlWindow> window;
};

TEST_F(SdlVideo, TheClipboardRoundTripsUtf8Text) {
  SdlClipboard clipboard;
  ASSERT_TRUE(clipboard.SetText("caf\xC3\xA9 au lait"));
  std::string text;
  ASSERT_TRUE(clipboard.GetText(&text));
  EXPECT_EQ(text, "caf\xC3\xA9 au lait");
  ASSERT_TRUE(clipboard.SetText(""));
  EXPECT_FALSE(clipboard.GetText(&text));  // empty is as good as none
}

TEST_F(SdlVideo, NoKeyIsHeldWithoutKeyboardEvents) {
  SdlKeyState keys;
  for (int code : {int{kKeyShiftFlag}, int{kKeyCtrlFlag}, int{kKeyAltFlag}, int{kKeyLeft}, int{kKeyEscape}, int{'A'}})
    EXPECT_FALSE(keys.IsKeyHeld(code));
}

TEST(SdlClipboardWithoutVideo, RefusesQuietly) {
  SdlClipboard clipboard;
  std::string text = "kept";
  EXPECT_FALSE(clipboard.SetText("x"));
  EXPECT_FALSE(clipboard.GetText(&text));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(SdlKeyState().IsKeyHeld(kKeyShiftFlag));
}

}  // namespace
