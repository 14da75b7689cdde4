/*
 * Turns UTF-8 text into glyphs on a surface, and keeps a sprite whose picture is that text.
 * ElkWrapText inserts separators into decoded code points. ElkDrawText decodes, wraps, aligns and
 * draws each glyph with an optional shadow and highlight, and ElkMeasureText wraps and sums widths
 * to give a box size. In CxDrawText each setter that changes something sets kNeedsRender, and Draw
 * calls Render only while that bit is set. Render rebuilds the surface when its size or depth no
 * longer match, fills or captures the background, draws the text inside side margins, and then
 * clears the bit or keeps it.
 */
#include "graphics/CxDrawText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/CxLog.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFontUtf8.h"

namespace {

// Tab, carriage return and line feed take no width in Advance.
bool IsControl(uint32_t c) { return c == '\t' || c == '\r' || c == '\n'; }

// Lines break after these; the character stays at the end of its line.
bool IsBreak(uint32_t c) { return c != 0 && c < 128 && std::strchr(" ,.;:!?]}/-", static_cast<int>(c)) != nullptr; }

// Widths are summed in 64 bits: letter spacing is the caller's number. A
// negative spacing may tighten text but never moves the pen backwards.
int64_t Advance(CxFont* font, uint32_t c, int size, int letter) {
  // For example, CharWidth 6 with letter spacing −8 gives max(0, −2) = 0.
  return IsControl(c) ? 0 : std::max<int64_t>(0, int64_t{font->CharWidth(c, size)} + letter);
}

// Widths of the lines of text separated by separator.
std::vector<int64_t> LineWidths(CxFont* font, const std::vector<uint32_t>& text, int size, uint32_t separator) {
  const int letter = font->GetSpacing().width;
  // Starts with one empty line, so empty text still yields one width and a trailing separator
  // yields a final zero-width line; callers rely on at least one entry.
  std::vector<int64_t> widths(1, 0);
  for (uint32_t c : text) {
    if (c == separator)
      widths.push_back(0);
    else
      widths.back() += Advance(font, c, size, letter);
  }
  return widths;
}

// One log line for ill-formed text, shown as it is drawn (U+FFFD for each bad byte).
void LogIllFormed(const std::vector<uint32_t>& codePoints, size_t bad) {
  // Re-encodes the decoded code points so the log shows the replacement characters rather than the
  // raw bytes.
  std::string shown;
  ElkUtf8Encode(codePoints, &shown);
  ElkLog("Text is not well-formed UTF-8 (byte %d): \"%s\"", static_cast<int>(bad), shown.c_str());
}

// Keeps 64-bit sums inside int, e.g. 5,000,000,000 becomes 2147483647.
int Clamp32(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -0x7FFFFFFF, 0x7FFFFFFF)); }

}  // namespace

int ElkLayoutWidth(CxFont* font, const uint32_t* text, size_t count, int size) {
  // Null font or text measures 0. size is passed to CharWidth as given, so callers resolve it
  // first.
  if (!font || !text) return 0;
  const int letter = font->GetSpacing().width;
  int64_t width = 0;
  for (size_t i = 0; i < count; ++i) width += Advance(font, text[i], size, letter);
  return Clamp32(width);
}

CxTextLines ElkWrapText(std::vector<uint32_t>* text, int width, CxFont* font, int size, uint32_t separator,
                        std::vector<int>* sourceIndex) {
  CxTextLines result;
  // The identity map is written before any early return, so a caller that indexes sourceIndex gets
  // valid entries even when nothing is wrapped.
  if (sourceIndex) {
    sourceIndex->resize(text->size());
    for (size_t i = 0; i < text->size(); ++i) (*sourceIndex)[i] = static_cast<int>(i);
  }
  if (!font || text->empty()) return result;
  // Size 0 or less becomes the font's default, and sizes above CxFont::kMaxSize are capped.
  size = font->ResolveSize(size);
  const int letter = font->GetSpacing().width;

  std::vector<int64_t> widths(text->size());
  int64_t total = 0;
  for (size_t i = 0; i < text->size(); ++i) {
    // Separators already in the text take no width.
    widths[i] = (*text)[i] == separator ? 0 : Advance(font, (*text)[i], size, letter);
    total += widths[i];
  }

  // Only text whose total width reaches the rectangle's is rebuilt; shorter text keeps its own
  // separators and nothing is inserted.
  if (total >= width) {
    std::vector<uint32_t> out;
    std::vector<int64_t> outWidth;
    std::vector<int> outIndex;
    out.reserve(text->size() + text->size() / 8);
    outWidth.reserve(out.capacity());
    outIndex.reserve(out.capacity());
    // out, outWidth and outIndex stay parallel; every push or insert touches all three so
    // positions keep matching.
    auto push = [&](uint32_t c, int64_t w, int index) {
      out.push_back(c);
      outWidth.push_back(w);
      outIndex.push_back(index);
    };
    size_t lineStart = 0;
    int64_t lineWidth = 0;
    for (size_t i = 0; i < text->size(); ++i) {
      const uint32_t c = (*text)[i];
      const int index = static_cast<int>(i);
      if (c == separator) {
        push(c, 0, index);
        // A separator from the source keeps its own index, not −1, so the trailing trim below
        // never removes it.
        lineStart = out.size();
        lineWidth = 0;
        continue;
      }
      const int64_t w = widths[i];
      for (;;) {
        // A line ends when its width reaches the rectangle's; an empty line
        // takes the character whatever its width, so every line holds one.
        if (lineWidth + w < width || out.size() == lineStart) {
          push(c, w, index);
          lineWidth += w;
          break;
        }
        if (IsBreak(c)) {
          // The break character stays at the end of the full line.
          push(c, w, index);
          push(separator, 0, -1);
          lineStart = out.size();
          lineWidth = 0;
          break;
        }
        // Scans back over the current line for its last break character; the new line will begin
        // just after it.
        size_t at = out.size();
        while (at > lineStart && !IsBreak(out[at - 1])) --at;
        if (at > lineStart) {
          out.insert(out.begin() + static_cast<ptrdiff_t>(at), separator);
          outWidth.insert(outWidth.begin() + static_cast<ptrdiff_t>(at), 0);
          outIndex.insert(outIndex.begin() + static_cast<ptrdiff_t>(at), -1);
          // Example at width 50 with 10-pixel characters on "a bcd": a, space, b and c fill 40,
          // and d would reach 50. The scan finds the space, a separator goes after it, and b and c
          // (20) move down, so d then fits.
          lineStart = at + 1;
          lineWidth = 0;
          for (size_t k = lineStart; k < out.size(); ++k) lineWidth += outWidth[k];
        } else {
          // With no break character on the line, the break comes before c; the retry puts c on the
          // new empty line, which always accepts it.
          push(separator, 0, -1);
          lineStart = out.size();
          lineWidth = 0;
        }
      }
    }
    // A break after the text's last character would only add an empty line.
    while (!out.empty() && outIndex.back() == -1) {
      out.pop_back();
      outIndex.pop_back();
    }
    // The wrapped text and its index map replace the caller's vectors.
    text->swap(out);
    if (sourceIndex) sourceIndex->swap(outIndex);
  }

  // Widths are recomputed on the final text, so lines counts every separator, inserted or
  // original.
  const std::vector<int64_t> lines = LineWidths(font, *text, size, separator);
  result.lines = static_cast<int>(lines.size());
  result.longest = Clamp32(*std::max_element(lines.begin(), lines.end()));
  return result;
}

int ElkDrawText(CxDrawSurface* surface, const CxRect& rect, uint32_t color, const char* text, uint32_t flags, int size,
                CxFont* font, uint32_t shadowColor, const CxTextHighlight* highlight) {
  if (!surface) return ElkReportError(kErrInvalidArgument, "Can't render to a null surface");
  if (!font) font = ElkDefaultFont();
  // No font, null text or empty text draws nothing and is not an error.
  if (!font || !text || !*text) return 0;
  if (rect.IsEmpty()) return ElkReportError(kErrInvalidArgument, "Cannot draw text into an empty rectangle");

  std::vector<uint32_t> codePoints;
  size_t bad = 0;
  // Bad bytes are drawn as U+FFFD and logged: odd text in a data file must
  // not count as an error that ends the run.
  if (!ElkUtf8Decode(text, std::strlen(text), &codePoints, &bad)) LogIllFormed(codePoints, bad);

  size = font->ResolveSize(size);
  const bool wrap = (flags & kTextWordWrap) != 0;
  // Edges are inclusive: Render's rectangle from 4 to width−5 is width−8 pixels wide.
  const int64_t rectWidth = int64_t{rect.right} - rect.left + 1;
  const int64_t rectHeight = int64_t{rect.bottom} - rect.top + 1;
  std::vector<int> sourceIndex;
  std::vector<int64_t> lineWidths;
  int lines = 1;
  if (wrap) {
    // Only wrapped text has per-line widths; in this mode line feeds start new lines.
    lines = ElkWrapText(&codePoints, Clamp32(rectWidth), font, size, '\n', &sourceIndex).lines;
    lineWidths = LineWidths(font, codePoints, size, '\n');
  } else {
    // Without wrap the whole text is one line, and line feeds below are skipped without moving the
    // pen.
    lineWidths.push_back(ElkLayoutWidth(font, codePoints.data(), codePoints.size(), size));
  }

  const int lineHeight = font->LineHeight(size);
  const CxSize spacing = font->GetSpacing();
  auto lineStart = [&](int64_t width) -> int64_t {
    // Centre is checked first, so it wins over right. Example: left 4, rectWidth 100, line width
    // 60 gives x = 24.
    if (flags & kTextCenter) return rect.left + (rectWidth - width) / 2;
    if (flags & kTextRight) return rect.right - width + 1;
    return rect.left;
  };
  // Vertical placement uses line height times line count, without the line spacing that lineStep
  // adds between lines.
  const int64_t block = int64_t{lines} * lineHeight;
  const int64_t lineStep = int64_t{spacing.height} + lineHeight;
  int64_t y = rect.top;
  if (flags & kTextVCenter)
    y = rect.top + (rectHeight - block) / 2;
  else if (flags & kTextBottom)
    y = rect.bottom - block + 1;

  // Colours are turned into the surface's raw values once, not per glyph.
  const uint32_t ink = surface->MakeColor(color);
  const uint32_t shadow = surface->MakeColor(shadowColor);
  const bool highlighted = highlight && highlight->IsSet();
  const uint32_t highlightInk = highlighted ? surface->MakeColor(highlight->textColor) : 0;
  const uint32_t highlightFill = highlighted ? surface->MakeColor(highlight->fillColor) : 0;
  // Only the two glyph bits of the caller's flags reach DrawGlyph.
  const uint32_t glyphFlags = flags & (kGlyphWriteAlpha | kGlyphOwnColors);
  // Skipping keeps the int casts of x and y below from overflowing; skipped glyphs still advance
  // the pen.
  constexpr int64_t kFar = 0x40000000;  // glyphs this far off any surface are skipped

  size_t line = 0;
  int64_t x = lineStart(lineWidths[0]);
  for (size_t i = 0; i < codePoints.size(); ++i) {
    const uint32_t c = codePoints[i];
    // Tab and carriage return draw nothing and do not move the pen.
    if (c == '\t' || c == '\r') continue;
    if (c == '\n') {
      // Ignores a line feed past the last measured line.
      if (wrap && line + 1 < lineWidths.size()) {
        ++line;
        y += lineStep;
        x = lineStart(lineWidths[line]);
      }
      continue;
    }
    // Unwrapped drawing stops at the first character whose pen position reaches the right edge.
    if (!wrap && x >= rect.right) break;
    if (x < -kFar || x > kFar || y < -kFar || y > kFar) {
      x += Advance(font, c, size, spacing.width);
      continue;
    }
    const int gx = static_cast<int>(x), gy = static_cast<int>(y);
    uint32_t value = ink;
    // Highlight ranges count code points of the unwrapped text; inserted separators map to −1, and
    // they are line feeds, so they are skipped before this point.
    const int index = wrap ? sourceIndex[i] : static_cast<int>(i);
    if (highlighted && index >= highlight->first && index < highlight->last) {
      // The fill covers the glyph's advance and one full line step, including the line spacing.
      const CxRect cell = CxRect::FromSize(gx, gy, Clamp32(Advance(font, c, size, spacing.width)), Clamp32(lineStep));
      surface->FillRect(&cell, highlightFill);
      value = highlightInk;
    }
    // The shadow is drawn first so the glyph covers it.
    if (flags & kTextShadow) font->DrawGlyph(surface, gx + 1, gy + 1, c, shadow, size, glyphFlags);
    // The pen moves by the advance DrawGlyph reports plus letter spacing, floored at 0 as in
    // Advance.
    x += std::max<int64_t>(0, int64_t{font->DrawGlyph(surface, gx, gy, c, value, size, glyphFlags)} + spacing.width);
  }
  return 0;
}

CxSize ElkMeasureText(const char* text, CxFontHandle handle, int size, const CxSize& maxSize) {
  CxFont* font = ElkFindFont(handle);
  if (!font) font = ElkDefaultFont();
  if (!font || !text || !*text) return CxSize{};
  size = font->ResolveSize(size);
  // One line step includes the line spacing.
  const int64_t lineHeight = int64_t{font->LineHeight(size)} + font->GetSpacing().height;
  // Guards the division below and a font with no height.
  if (lineHeight <= 0) return CxSize{};
  // Example: a height of 9999 with a 20-pixel step fits 499 lines.
  const int64_t fit = maxSize.height / lineHeight;

  std::vector<uint32_t> codePoints;
  ElkUtf8Decode(text, std::strlen(text), &codePoints);
  // Wraps in place; the returned line count is not needed because widths are recomputed.
  ElkWrapText(&codePoints, maxSize.width, font, size, '\n', nullptr);
  const std::vector<int64_t> widths = LineWidths(font, codePoints, size, '\n');
  // Lines beyond what fits count toward neither the width nor the height.
  const int64_t lines = std::min<int64_t>(fit, static_cast<int64_t>(widths.size()));
  int64_t longest = 0;
  for (int64_t i = 0; i < lines; ++i) longest = std::max(longest, widths[static_cast<size_t>(i)]);
  return CxSize{Clamp32(longest), Clamp32(lineHeight * lines)};
}

// --- CxDrawText ------------------------------------------------------------------

CxDrawText::CxDrawText() { m_inputMask = 33; }

CxDrawText::~CxDrawText() = default;

// A freed or unknown handle falls back to the default font.
CxFont* CxDrawText::Font() const {
  CxFont* font = ElkFindFont(m_font);
  return font ? font : ElkDefaultFont();
}

// Marks the text for rendering; Show is called only while the sprite is visible.
void CxDrawText::Changed() {
  m_renderFlags |= kNeedsRender;
  if (IsVisible()) Show();
}

void CxDrawText::FollowText() {
  if (!(m_renderFlags & kSizeFollowsText)) return;
  const CxSize measured = ElkMeasureText(m_text.c_str(), m_font, TextSize(), CxSize{9999, 9999});
  // The 8 pixels match Render's 4-pixel margins on the left and right; the height has no margin.
  Resize(CxSize{measured.width + 8, measured.height});
}

int CxDrawText::SetText(const char* text) {
  // Null is stored as empty text.
  if (!text) text = "";
  const size_t length = std::strlen(text);
  std::vector<uint32_t> codePoints;
  size_t bad = 0;
  if (ElkUtf8Decode(text, length, &codePoints, &bad)) {
    m_text = text;
  } else {
    // Stored with U+FFFD for each bad byte (so drawing finds nothing more to
    // say) and logged, not reported: odd text in a data file must not count
    // as an error that ends the run.
    std::string clean;
    ElkUtf8Encode(codePoints, &clean);
    m_text = clean;
    LogIllFormed(codePoints, bad);
  }
  // Marks first, then resizes through FollowText (SetSize also marks), then shows.
  m_renderFlags |= kNeedsRender;
  FollowText();
  if (IsVisible()) Show();
  return 0;
}

void CxDrawText::SetFont(CxFontHandle font) {
  m_font = font;
  m_renderFlags |= kNeedsRender;
  FollowText();
  if (IsVisible()) Show();
}

void CxDrawText::SetPointSize(int size) {
  // Values of 0 or less, or kDefaultSize and above, become kDefaultSize, which TextSize passes on
  // as 0. For example, 5000 draws at the font's default size.
  size = size <= 0 ? kDefaultSize : std::min(size, kDefaultSize);
  if (size == m_pointSize) return;
  m_pointSize = size;
  m_renderFlags |= kNeedsRender;
  FollowText();
  if (IsVisible()) Show();
}

void CxDrawText::SetTextColor(uint32_t argb) {
  // The comma runs Changed only when the value differs.
  if (argb != m_textColor) m_textColor = argb, Changed();
}

void CxDrawText::SetBackgroundColor(uint32_t argb) {
  if (argb != m_backgroundColor) m_backgroundColor = argb, Changed();
}

void CxDrawText::SetShadowColor(uint32_t argb) {
  if (argb != m_shadowColor) m_shadowColor = argb, Changed();
}

void CxDrawText::SetTextFlags(uint32_t flags) {
  if (flags != m_textFlags) m_textFlags = flags, Changed();
}

void CxDrawText::SetDepth(int bpp) {
  // Same rule as point size: out-of-range depths mean the depth of the target.
  bpp = bpp <= 0 ? kScreenDepth : std::min(bpp, kScreenDepth);
  if (bpp != m_depth) m_depth = bpp, Changed();
}

void CxDrawText::SetHighlight(int first, int last) {
  if (first == m_highlight.first && last == m_highlight.last) return;
  m_highlight.first = first;
  m_highlight.last = last;
  Changed();
}

void CxDrawText::SetHighlightColors(uint32_t textArgb, uint32_t fillArgb) {
  if (textArgb == m_highlight.textColor && fillArgb == m_highlight.fillColor) return;
  m_highlight.textColor = textArgb;
  m_highlight.fillColor = fillArgb;
  Changed();
}

// Works on any bit mask; an unchanged result returns before any side effect.
void CxDrawText::SetRenderFlag(uint8_t flag, bool on) {
  const uint8_t flags = on ? (m_renderFlags | flag) : (m_renderFlags & ~flag);
  if (flags == m_renderFlags) return;
  m_renderFlags = flags;
  // Only background and always-render changes re-render; setting kNeedsRender here does not call
  // Show.
  if (flag & (kNoBackground | kAlwaysRender)) Changed();
  // Turning size-follows-text on resizes at once; turning it off keeps the current size.
  if ((flag & kSizeFollowsText) && on) FollowText();
}

// A new size forces a render, and Render then rebuilds the surface because the dimensions differ.
void CxDrawText::SetSize(const CxSize& size) {
  if (size == GetSize()) return;
  m_renderFlags |= kNeedsRender;
  CxSprite::SetSize(size);
}

void CxDrawText::Render(CxRenderTarget* target, const CxRect& clip) {
  CxFont* font = Font();
  const int width = GetWidth(), height = GetHeight();
  // Returning here keeps kNeedsRender set, so the next draw tries again.
  if (!font || width <= 0 || height <= 0) return;
  // A target that is not a draw surface gives null: nothing is captured, and the screen depth
  // falls back to 32 bits.
  auto* screen = dynamic_cast<CxDrawSurface*>(target);
  int depth = m_depth;
  if (depth == kScreenDepth) depth = screen && screen->GetBitsPerPixel() > 0 ? screen->GetBitsPerPixel() : 32;

  CxDrawSurface* surface = GetSurface();
  if (!surface || surface->GetWidth() != width || surface->GetHeight() != height ||
      surface->GetBitsPerPixel() != depth) {
    // nothrow lets an allocation failure be reported as an error instead of thrown; kNeedsRender
    // stays set.
    std::unique_ptr<CxDrawSurface> made(new (std::nothrow) CxDrawSurface);
    if (!made || made->Create(width, height, depth) != 0) {
      ReportError(kErrOutOfMemory, "Could not allocate a %dx%d surface for CxDrawText", width, height);
      return;
    }
    // Replacing the picture while the tree is drawn must not add dirty
    // rectangles, so the sprite is hidden from its own Show meanwhile.
    const bool visible = IsVisible();
    SetFlag(kVisible, false);
    surface = made.get();
    SetSurface(std::move(made), 1);
    SetFlag(kVisible, visible);
  }

  // kAlwaysRender keeps the sprite marked after every render.
  bool keepMark = (m_renderFlags & kAlwaysRender) != 0;
  if (!(m_renderFlags & kNoBackground)) {
    if (m_backgroundColor == kCaptureBackground) {
      CxRect part;
      // Copies only the part of the clip that overlaps the sprite; LocalToScreen gives where that
      // part lies on the screen.
      if (screen && CxRect::Intersect(clip, CxRect::FromSize(0, 0, width, height), &part)) {
        const CxRect source = LocalToScreen(part);
        const CxBlitParams copy;
        screen->BlitTo(surface, part.left, part.top, &source, -1, &copy);
      } else if (!screen) {
        // With no screen to copy from, the surface gets a fixed fill colour instead.
        surface->FillRect(nullptr, surface->MakeColor(0xFFFF00FFu));
      }
      // What lies behind may have changed wherever the tree is redrawn, so
      // a captured background is taken afresh at every draw.
      keepMark = true;
    } else {
      surface->FillRect(nullptr, surface->MakeColor(m_backgroundColor));
    }
  }
  // 4-pixel margins on the left and right, with inclusive edges.
  const CxRect textRect{4, 0, width - 5, height - 1};
  if (!textRect.IsEmpty() && !m_text.IsEmpty()) {
    ElkDrawText(surface, textRect, m_textColor, m_text.c_str(), m_textFlags, TextSize(), font, m_shadowColor,
                m_highlight.IsSet() ? &m_highlight : nullptr);
  }
  // Kept marked, the next Draw renders again; otherwise the surface is reused until a change marks
  // it.
  m_renderFlags = keepMark ? (m_renderFlags | kNeedsRender) : (m_renderFlags & ~kNeedsRender);
  ++m_renderCount;
}

int CxDrawText::Draw(CxRenderTarget* target, const CxRect& clip) {
  // A stored error code is returned without drawing; an empty clip or an invisible sprite skips
  // rendering too.
  if (m_error != 0 || clip.IsEmpty() || !IsVisible()) return m_error;
  // Renders only when marked, then the sprite draws its surface as usual.
  if (m_renderFlags & kNeedsRender) Render(target, clip);
  return CxSprite::Draw(target, clip);
}
