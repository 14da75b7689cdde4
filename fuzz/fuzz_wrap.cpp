// Text layout of arbitrary bytes: any text (ill-formed UTF-8 included) in
// any rectangle must wrap, measure and draw without touching memory outside
// the surface, and the wrap must keep its promises: every character stays,
// in order; only line feeds are added; a line without its last character
// is narrower than the width (unless that leaves one character, which a
// line always takes however wide).
//
// Input: width, height, text flags, size, letter and line spacing (one byte
// each), then the text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/CxError.h"
#include "core/CxLog.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxDrawText.h"
#include "graphics/CxFont.h"
#include "graphics/CxFontUtf8.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckWrap(const std::vector<uint32_t>& original, int width, CxFont* font, int size) {
  std::vector<uint32_t> text = original;
  std::vector<int> source;
  const CxTextLines lines = ElkWrapText(&text, width, font, size, '\n', &source);
  Check(source.size() == text.size());
  size_t next = 0;
  int feeds = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++feeds;
    if (source[i] == -1) {
      Check(text[i] == '\n');
      continue;
    }
    Check(source[i] == static_cast<int>(next) && original[next] == text[i]);
    ++next;
  }
  Check(next == original.size());
  Check(lines.lines == feeds + 1);
  Check(lines.longest >= 0);
  // Each line minus its last character is narrower than the width.
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n') continue;
    if (i - start > 2) Check(ElkLayoutWidth(font, &text[start], i - start - 1, size) < width);
    start = i + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    ElkSetErrorCallback(nullptr);
    ElkSetLogToStderr(false);
    ElkMakeDefaultFont();
    return true;
  }();
  (void)ready;
  if (size < 6) return 0;
  const int width = data[0];
  const int height = data[1];
  const uint32_t flags = data[2] | ((data[2] & 1u) << 28);
  const int textSize = data[3] % 40;
  CxFont* font = ElkDefaultFont();
  font->SetSpacing(static_cast<int8_t>(data[4]) % 8, static_cast<int8_t>(data[5]) % 8);
  const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);

  std::vector<uint32_t> codePoints;
  const bool wellFormed = ElkUtf8Decode(text.data(), text.size(), &codePoints);
  Check(wellFormed == ElkUtf8IsWellFormed(text.data(), text.size()));
  if (wellFormed) {
    std::string encoded;
    ElkUtf8Encode(codePoints, &encoded);
    Check(encoded == text);
  }
  CheckWrap(codePoints, width, font, textSize);

  CxDrawSurface surface;
  surface.Create(64, 48, (flags & 0x08) ? 16 : 32);
  const CxRect rect{static_cast<int>(data[0] % 80) - 8, static_cast<int>(data[1] % 60) - 6, width - 8, height - 6};
  CxTextHighlight highlight;
  highlight.first = data[4] % 16;
  highlight.last = data[5] % 32;
  const std::string drawn = text.c_str();  // drawing stops at a NUL byte
  ElkDrawText(&surface, rect, 0xFF102030, drawn.c_str(), flags, textSize, font, 0xFF808080, &highlight);
  const CxSize measured = ElkMeasureText(drawn.c_str(), kDefaultFontHandle, textSize, CxSize{width, height});
  Check(measured.width >= 0 && measured.height >= 0 && measured.height <= height);
  font->SetSpacing(0, 0);
  return 0;
}
