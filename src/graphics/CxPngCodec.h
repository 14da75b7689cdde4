#pragma once
// PNG pictures through the system's libpng: rows are decoded straight into
// the surface, libpng's own transformations giving the surface layout.
//
// What each kind of PNG becomes (16-bit channels are first cut to 8 bits):
//   RGBA          32 bpp, bytes B, G, R, A
//   RGB           24 bpp, bytes B, G, R
//   palette       8 bpp, the PLTE entries from palette entry 0 (1, 2 and 4-bit
//                 indices widened to bytes)
//   grey          8 bpp on a grey-ramp palette (1, 2 and 4-bit levels scaled to 0–255)
//   grey + alpha  32 bpp, grey copied into B, G and R
// Transparency (tRNS): a palette whose only non-opaque entry is one fully
// transparent index stays 8 bpp with that index as the colour key; any
// partial alpha, or several clear indices, gives 32 bpp B, G, R, A. An RGB
// or grey picture's tRNS colour becomes the colour key (at 16 bits per
// channel, where a key cut to 8 bits would be inexact, alpha instead).
// Interlaced files are supported. Sides beyond kElkMaxImageSide, and pixel
// data larger than the file could inflate to, are refused before any pixel
// memory is taken.

#include <cstddef>
#include <cstdint>

class CxDrawSurface;

class CxPngCodec {
public:
  /// Load function of ".png": reads the file through the virtual file system
  /// (so from directories and zip archives alike) and decodes it. Errors: 2
  /// "Could not open %s", the file system's read code, then those of Decode.
  static int Load(CxDrawSurface* surface, const char* fileName, int flags);
  /// Decodes a PNG file held in memory into surface. Errors: 13 "PNG Error:
  /// %s" with libpng's text (or ours for a refused size), Create's codes.
  /// libpng's warnings go to the log only.
  static int Decode(CxDrawSurface* surface, const uint8_t* data, size_t size);
};
