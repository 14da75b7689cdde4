// Credits texts from arbitrary bytes: the lines split from any text carry no
// line ends or tabs and keep to their length, and the tall picture they are
// rendered into is laid out and drawn within the screen at both depths.
//
// Input: one byte of settings (depth, spacing), then the text.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "core/CxError.h"
#include "core/CxLog.h"
#include "core/CxOptions.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFont.h"
#include "orb/COrbCreditsDialog.h"

namespace {
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
// Every line costs a strip of the picture: longer texts only cost memory.
constexpr size_t kMaxText = 16384;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CxDrawSurface& screen = fuzz::Screen(kScreenWidth, kScreenHeight);
  if (size < 1 || size > kMaxText) return 0;
  const uint8_t settings = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  size_t lineEnds = 0;
  for (char c : text) lineEnds += c == '\n';
  const std::vector<CxString> lines = COrbCreditsDialog::SplitLines(text);
  FUZZ_CHECK(lines.size() <= lineEnds + text.size() / COrbCreditsDialog::kMaxLineLength + 1);
  for (const CxString& line : lines) {
    FUZZ_CHECK(std::strpbrk(line.c_str(), "\r\n\t") == nullptr);
    FUZZ_CHECK(line.Length() <= 4 * COrbCreditsDialog::kMaxLineLength);
  }

  const std::string path = fuzz::WriteScratchFile("credits.txt", data + 1, size - 1);
  const std::string ini = "[Credits]\nTextFile=" + path + "\nDepth=" + (settings & 1 ? "32" : "16") +
                          "\nTextSpacing=" + std::to_string(static_cast<int8_t>(settings) >> 1) + "\n";
  CxOptions options;
  options.LoadFromText(ini.data(), ini.size());
  COrbCreditsDialog dialog(options);
  if (CxDrawSurface* picture = dialog.GetText().GetSurface())
    FUZZ_CHECK(picture->GetHeight() >= COrbCreditsDialog::kBottomRoom);
  dialog.AttachToRoot();
  dialog.Show(0, 0, 0);
  fuzz::RedrawWithinScreen(screen);
  dialog.Hide();
  dialog.Detach();
  CxDisplayTree::RedrawDirty(&screen);
  return 0;
}
