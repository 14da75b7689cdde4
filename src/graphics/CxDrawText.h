#pragma once
// Text on surfaces: the layout that aligns, wraps, shadows and highlights a
// UTF-8 text and draws it glyph by glyph through a font, and CxDrawText, a
// sprite that keeps a text and renders it into its own surface only when
// the text, font, size, colours or background change.

#include <cstdint>
#include <vector>

#include "core/CxRect.h"
#include "core/CxString.h"
#include "graphics/CxFont.h"
#include "graphics/CxSprite.h"

class CxDrawSurface;

/// Text flags (0x01 and 0x08 are set by some callers and change nothing).
enum : uint32_t {
  kTextRight = 0x02,
  kTextCenter = 0x04,  // wins over kTextRight
  kTextBottom = 0x10,
  kTextVCenter = 0x20,   // wins over kTextBottom
  kTextShadow = 0x40,    // each glyph first drawn one pixel right and down
  kTextWordWrap = 0x80,  // lines are aligned one by one
};

/// A highlighted range of characters [first, last) and its colours (ARGB).
struct CxTextHighlight {
  int first = 999999999;
  int last = -1;
  uint32_t textColor = 0xFF000000u;
  uint32_t fillColor = 0xFF000000u;
  bool IsSet() const { return first != 999999999 && last != -1; }
};

/// What a wrap produced: the line count and the widest line in pixels.
struct CxTextLines {
  int lines = 1;
  int longest = 0;
};

/// Width of a run for layout: each character's width plus the font's letter
/// spacing (at least 0 per character); tab, carriage return and line feed
/// count nothing.
int ElkLayoutWidth(CxFont* font, const uint32_t* text, size_t count, int size);

/// Breaks text into lines narrower than width by inserting separator: after
/// the last space or one of , . ; : ! ? ] } / - on the overflowing line
/// (which stays at the line's end), else before the overflowing character.
/// A line keeps at least one character. Text narrower than width as a whole
/// is left as it is. sourceIndex (when given) receives, for each character of
/// the result, its index in the original text (−1 for inserted separators).
CxTextLines ElkWrapText(std::vector<uint32_t>* text, int width, CxFont* font, int size, uint32_t separator = '\n',
                        std::vector<int>* sourceIndex = nullptr);

/// Lays text out in rect (inclusive edges) and draws it. font null: the
/// default font (nothing without one); size 0: the font's default. Colours
/// are ARGB. Errors (reported, nothing drawn): 16 "Can't render to a null
/// surface", 16 "Cannot draw text into an empty rectangle". Ill-formed
/// UTF-8 is drawn with U+FFFD in place of each bad byte and logged.
int ElkDrawText(CxDrawSurface* surface, const CxRect& rect, uint32_t color, const char* text, uint32_t flags, int size,
                CxFont* font, uint32_t shadowColor, const CxTextHighlight* highlight);

/// The size the text takes wrapped into maxSize.width, counting only the
/// lines that fit into maxSize.height. font kDefaultFontHandle or unknown:
/// the default font.
CxSize ElkMeasureText(const char* text, CxFontHandle font, int size, const CxSize& maxSize);

class CxDrawText : public CxSprite {
public:
  static constexpr uint32_t kCaptureBackground = 0xFEFEFEFEu;
  static constexpr int kDefaultSize = 0xFFF;  // the font's default size
  static constexpr int kScreenDepth = 0xFFF;  // the depth of what it is drawn onto
  enum RenderFlags : uint8_t { kNeedsRender = 1, kAlwaysRender = 2, kNoBackground = 4, kSizeFollowsText = 8 };

  CxDrawText();
  ~CxDrawText() override;

  /// Stores text (ill-formed bytes become U+FFFD and are logged), marks it
  /// for rendering, applies the size-follows-text rule and shows it when visible.
  virtual int SetText(const char* text);
  virtual CxString GetText() const { return m_text; }

  /// Renders when marked (see the header comment), then draws as a sprite.
  int Draw(CxRenderTarget* target, const CxRect& clip) override;
  void SetSize(const CxSize& size) override;
  using CxSprite::SetSize;

  /// kDefaultFontHandle (or an unknown handle) draws with the default font.
  void SetFont(CxFontHandle font);
  CxFontHandle GetFont() const { return m_font; }
  void SetTextColor(uint32_t argb);
  uint32_t GetTextColor() const { return m_textColor; }
  /// kCaptureBackground: copy what lies behind on every render.
  void SetBackgroundColor(uint32_t argb);
  uint32_t GetBackgroundColor() const { return m_backgroundColor; }
  void SetShadowColor(uint32_t argb);
  uint32_t GetShadowColor() const { return m_shadowColor; }
  void SetTextFlags(uint32_t flags);
  uint32_t GetTextFlags() const { return m_textFlags; }
  /// kDefaultSize or 0: the font's default.
  void SetPointSize(int size);
  int GetPointSize() const { return m_pointSize; }
  /// kScreenDepth: the depth of the surface it is drawn onto.
  void SetDepth(int bpp);
  int GetDepth() const { return m_depth; }
  /// Characters [first, last); first 999999999 or last −1 clears it.
  void SetHighlight(int first, int last);
  void SetHighlightColors(uint32_t textArgb, uint32_t fillArgb);
  const CxTextHighlight& GetHighlight() const { return m_highlight; }
  void SetRenderFlag(uint8_t flag, bool on);
  uint8_t GetRenderFlags() const { return m_renderFlags; }
  /// Marks the text for rendering at the next draw.
  void Invalidate() { m_renderFlags |= kNeedsRender; }
  /// Renders done since construction (for tests and benchmarks).
  int GetRenderCount() const { return m_renderCount; }

private:
  CxFont* Font() const;
  int TextSize() const { return m_pointSize == kDefaultSize ? 0 : m_pointSize; }
  void Changed();
  /// Resizes to the measured text when kSizeFollowsText is set.
  void FollowText();
  void Render(CxRenderTarget* target, const CxRect& clip);

  CxTextHighlight m_highlight;
  CxFontHandle m_font = kDefaultFontHandle;
  CxString m_text;
  uint32_t m_textColor = 0xFF000000u;
  uint32_t m_backgroundColor = kCaptureBackground;
  uint32_t m_shadowColor = 0xFF000000u;
  uint32_t m_textFlags = 0x21;
  int m_pointSize = kDefaultSize;
  int m_depth = kScreenDepth;
  uint8_t m_renderFlags = kNeedsRender;
  int m_renderCount = 0;
};
