/*
 * Builds a fixed scene of overlapping generated 32-bit pictures and draws it two ways: as sprites
 * in the display tree (Attach, Move), or as direct blits onto a render target (DrawDirect,
 * Prepare, DrawPrepared). The constructor makes every picture and piece once. The order of
 * m_pieces is the drawing order and matches m_sprites index for index, which Move relies on.
 * Prepare clips each rectangle to the screen and then each piece to that clip, and turns the
 * clipped part into a source rectangle in picture coordinates.
 */
#include "support/FloorScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "graphics/CxBlitParams.h"
#include "graphics/CxDisplayObject.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxRenderTarget.h"
#include "graphics/CxSprite.h"

namespace {

// Selects the alpha profile that Picture gives a picture.
enum class Shape { kBackground, kEllipse, kPanel, kText };

// A picture of w × h ARGB pixels: coloured noise over a gradient, inside a
// shape whose edge fades over two pixels.
std::unique_ptr<CxDrawSurface> Picture(Shape shape, int w, int h, uint32_t seed) {
  auto s = std::make_unique<CxDrawSurface>();
  s->Create(w, h, 32);
  std::mt19937 rng(seed);
  // The base colour comes from the seed, so the same seed always yields the same picture.
  const uint32_t base = rng() & 0x00FFFFFFu;
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(s->GetBits() + static_cast<ptrdiff_t>(y) * s->GetPitch());
    for (int x = 0; x < w; ++x) {
      const uint32_t noise = rng() & 0x001F1F1Fu;
      // x * 0x010101 / 8 raises all three channels by one step every 8 columns, and y << 8 raises
      // green per row. The sum is masked to 24 bits, so any overflow wraps.
      const uint32_t rgb = (base + noise + static_cast<uint32_t>(x * 0x010101 / 8) + static_cast<uint32_t>(y << 8)) & 0x00FFFFFFu;
      double alpha = 255;
      if (shape == Shape::kEllipse) {
        const double nx = (x - cx) / (w / 2.0), ny = (y - cy) / (h / 2.0);
        // The ellipse uses distance from the centre normalised to 1 at the edge. For a 64 × 64
        // picture, alpha grows by 32 × 128 = 4096 per unit inward and reaches 255 about two pixels
        // inside the edge; the clamp below caps the centre.
        alpha = (1.0 - std::sqrt(nx * nx + ny * ny)) * std::min(w, h) / 2.0 * 128.0;
      } else if (shape == Shape::kPanel) {
        const double edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        // Alpha is 0 on the border, 64 one pixel in and 128 from two pixels in, so the panel is
        // half transparent.
        alpha = std::min(128.0, edge * 64.0);
      } else if (shape == Shape::kText) {
        // Glyph-like strokes: columns of ink with soft sides, gaps between words.
        const int cell = x % 12, word = (x / 60) % 2;
        // Ink covers columns 2 to 8 of each 12-pixel cell and all rows except 4 at the top and
        // bottom. In every odd 60-pixel word, the ink stops at column 48.
        const bool ink = y >= 4 && y < h - 4 && cell >= 2 && cell < 9 && (word == 0 || x % 60 < 48);
        alpha = ink ? (cell == 2 || cell == 8 ? 96 : 255) : 0;
      }
      // The value is clamped to 0–255 before it becomes the top byte, since the ellipse formula
      // goes far above 255 and below 0.
      const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0.0, 255.0));
      row[x] = (a << 24) | rgb;
    }
  }
  return s;
}

CxRect PieceRect(const FloorPiece& p) {
  return CxRect::FromSize(p.x, p.y, p.picture->GetWidth(), p.picture->GetHeight());
}

}  // namespace

FloorScene::FloorScene() {
  auto add = [this](const char* kind, Shape shape, int w, int h, int x, int y, int mode, bool moves) {
    // Each picture gets its own seed from its index: 17, 7936, 15855, and so on.
    m_pictures.push_back(Picture(shape, w, h, static_cast<uint32_t>(m_pictures.size() * 7919 + 17)));
    // The piece points into m_pictures. The unique_ptr keeps the surface at the same address when
    // the vector grows.
    m_pieces.push_back(FloorPiece{kind, m_pictures.back().get(), x, y, mode, moves});
  };
  add("background", Shape::kBackground, kWidth, kHeight, 0, 0, 0, false);
  // Tables and chairs: a 4 × 4 grid, overlapping in pairs.
  for (int i = 0; i < 16; ++i) add("table", Shape::kEllipse, 128, 128, 40 + (i % 4) * 180 + (i / 4 % 2) * 40, 60 + (i / 4) * 120, 3, false);
  // Figures walk between the tables.
  for (int i = 0; i < 18; ++i) add("figure", Shape::kEllipse, 96, 160, 20 + (i * 137) % 680, 30 + (i * 89) % 400, 3, true);
  // Items on the tables; the first two are carried and move.
  for (int i = 0; i < 30; ++i) add("item", Shape::kEllipse, 64, 64, 70 + (i * 211) % 700, 80 + (i * 157) % 500, 3, i < 2);
  for (int i = 0; i < 4; ++i) add("panel", Shape::kPanel, 200, 100, 10 + i * 195, 490 - (i % 2) * 30, 3, false);
  for (int i = 0; i < 10; ++i) add("text", Shape::kText, 200, 24, 20 + (i % 4) * 190, 8 + (i / 4) * 30 + (i % 2) * 6, 3, false);
}

FloorScene::~FloorScene() {
  // Sprites attach to m_floor and borrow pictures from m_pictures, so they are released first,
  // then the floor, and both before the pictures.
  m_sprites.clear();
  m_floor.reset();
}

void FloorScene::Attach(CxDisplayObject* parent) {
  m_floor = std::make_unique<CxDisplayObject>();
  m_floor->Create(0, 0, kWidth, kHeight, nullptr, 0);
  m_floor->AttachTo(parent);
  m_floor->Show(0, 0, 0);
  for (const FloorPiece& piece : m_pieces) {
    auto sprite = std::make_unique<CxSprite>();
    // The sprite borrows the surface; m_pictures keeps it.
    sprite->BorrowSurface(piece.picture, 1);
    sprite->SetBlitMode(piece.mode);
    sprite->AttachTo(m_floor.get());
    sprite->Show(piece.x, piece.y, 0);
    m_sprites.push_back(std::move(sprite));
  }
}

void FloorScene::Move(int frame) {
  // Even frames step by +4 and odd frames by -4, with y moving half as far, so two frames bring
  // each piece back to where it was.
  const int step = frame % 2 ? -4 : 4;
  for (size_t i = 0; i < m_pieces.size(); ++i) {
    FloorPiece& piece = m_pieces[i];
    if (!piece.moves) continue;
    piece.x += step;
    piece.y += step / 2;
    // Before Attach there are no sprites, so only the stored positions change.
    if (i < m_sprites.size()) m_sprites[i]->Show(piece.x, piece.y, 0);
  }
}

void FloorScene::DrawDirect(CxRenderTarget* target, const CxRect& clip) const {
  DrawPrepared(target, Prepare({clip}));
}

std::vector<FloorScene::Blit> FloorScene::Prepare(const std::vector<CxRect>& rects) const {
  std::vector<Blit> blits;
  const CxRect screen = CxRect::FromSize(0, 0, kWidth, kHeight);
  for (const CxRect& rect : rects) {
    CxRect clip;
    // A rectangle entirely off the screen yields no blits.
    if (!CxRect::Intersect(rect, screen, &clip)) continue;
    for (const FloorPiece& piece : m_pieces) {
      CxRect part;
      if (!CxRect::Intersect(PieceRect(piece), clip, &part)) continue;
      CxRect source = part;
      // Turns the screen part into picture coordinates: a piece at (260, 180) with part.left 300
      // gives source.left 40.
      source.Offset(-piece.x, -piece.y);
      blits.push_back(Blit{piece.picture, part.left, part.top, source, piece.mode});
    }
  }
  return blits;
}

void FloorScene::DrawPrepared(CxRenderTarget* target, const std::vector<Blit>& blits) {
  for (const Blit& blit : blits) {
    CxBlitParams params;
    params.mode = blit.mode;
    // Each blit draws only its source rectangle, with its top-left at the part's screen position.
    target->DrawAt(blit.picture, blit.x, blit.y, &blit.source, -1, &params);
  }
}
