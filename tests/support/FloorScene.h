#pragma once
// A busy floor for the frame benchmarks and the tests that keep them honest:
// 79 display objects at fixed, overlapping positions on an 800 × 600
// screen — an opaque background, 16 tables and chairs (128 × 128), 18
// figures (96 × 160), 30 items (64 × 64), 4 half-transparent panels
// (200 × 100) and 10 text strips (200 × 24). Pictures are 32-bit with soft
// edges, made here; everything but the background draws with source alpha.
// Twenty objects move (the figures and two carried items).

#include <memory>
#include <vector>

#include "core/CxRect.h"

class CxDisplayObject;
class CxDrawSurface;
class CxRenderTarget;
class CxSprite;

struct FloorPiece {
  const char* kind;
  CxDrawSurface* picture;  // owned by the scene
  int x, y;                // top-left on the screen
  int mode;                // blit mode: 0 the background, 3 the rest
  bool moves;
};

class FloorScene {
public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr int kMoving = 20;

  FloorScene();
  ~FloorScene();
  FloorScene(const FloorScene&) = delete;
  FloorScene& operator=(const FloorScene&) = delete;

  /// In drawing order (back to front).
  const std::vector<FloorPiece>& Pieces() const { return m_pieces; }

  /// Shows the scene as sprites on a full-screen object attached to parent
  /// (nullptr: the display root, which must be set up).
  void Attach(CxDisplayObject* parent = nullptr);
  /// Moves every moving piece a few pixels, to and fro by frame's parity,
  /// through the sprites when attached.
  void Move(int frame);

  /// Each piece drawn straight onto target through the same render-target
  /// entry the sprites use, clipped to the screen rectangle clip: what the
  /// tree must draw there.
  void DrawDirect(CxRenderTarget* target, const CxRect& clip) const;

  /// One prepared blit of a piece's part.
  struct Blit {
    CxDrawSurface* picture;
    int x, y;
    CxRect source;
    int mode;
  };
  /// The parts of every piece inside each rectangle, in the order the tree
  /// draws them (rectangle by rectangle).
  std::vector<Blit> Prepare(const std::vector<CxRect>& rects) const;
  static void DrawPrepared(CxRenderTarget* target, const std::vector<Blit>& blits);

private:
  std::vector<std::unique_ptr<CxDrawSurface>> m_pictures;
  std::vector<FloorPiece> m_pieces;
  std::unique_ptr<CxDisplayObject> m_floor;
  std::vector<std::unique_ptr<CxSprite>> m_sprites;
};
