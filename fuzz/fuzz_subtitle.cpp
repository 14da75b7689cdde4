// Subtitle files from arbitrary bytes: every line read has a duration
// within its bounds and a text without line ends, and the first line shows
// in its strip and draws within the screen.

#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/CxError.h"
#include "core/CxLog.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFont.h"
#include "media/CxAudioSubTitle.h"

namespace {
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 120;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CxDrawSurface& screen = fuzz::Screen(kScreenWidth, kScreenHeight);

  size_t lineEnds = 0;
  for (size_t i = 0; i < size; ++i) lineEnds += data[i] == '\n';

  CxAudioSubTitle subtitle;
  subtitle.OpenMemory(data, size, true);
  FUZZ_CHECK(static_cast<size_t>(subtitle.GetLineCount()) <= lineEnds + 1);
  for (int i = 0; i < subtitle.GetLineCount(); ++i) {
    const CLineOfText& line = subtitle.GetLine(i);
    FUZZ_CHECK(line.duration >= 0 && line.duration <= CxAudioSubTitle::kMaxDuration);
    for (const char* c = line.text.c_str(); *c; ++c) FUZZ_CHECK(*c != '\n');
  }

  subtitle.PlatformStart();
  FUZZ_CHECK(subtitle.GetCurrentLine() == (subtitle.GetLineCount() > 0 ? 0 : -1));
  fuzz::RedrawWithinScreen(screen);
  subtitle.PlatformStop();
  CxDisplayTree::RedrawDirty(&screen);
  return 0;
}
