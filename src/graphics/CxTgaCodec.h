#pragma once
// Truevision TGA pictures: the engine's own reader (image types 1, 2, 3, 9,
// 10 and 11; 8, 15, 16, 24 and 32 bits; run-length packets; all four
// origins; colour maps of 15, 16, 24 and 32 bits) and the writer that
// screenshots and golden images use.
//
// Surfaces always hold the top row first. 24-bit files store B, G, R and
// 32-bit files B, G, R, A, the surfaces' own byte order; 15- and 16-bit
// pictures load as 555 (the top bit is ignored).

#include <cstddef>
#include <cstdint>
#include <string>

class CxDrawSurface;

class CxTgaCodec {
public:
  /// Save flag: write run-length packets (types 9 and 10) instead of plain rows.
  static constexpr int kRunLength = 1;

  /// Load function of ".tga": reads the whole file through the virtual file
  /// system and decodes it. Errors: the file system's code with "LoadFile()
  /// failed", then those of Decode.
  static int Load(CxDrawSurface* surface, const char* fileName, int flags);
  /// Decodes a TGA file held in memory into surface. Errors (each reported):
  /// 13 "Could not read TARGA header from buffer." (fewer than 18 bytes),
  /// 10 "Targa file does not contain image data!" (type 0), 10 "Unsupported
  /// Targa file type!", 10 for a depth or colour map the type cannot have or
  /// a side beyond kElkMaxImageSide, 13 "Targa file is truncated." when the
  /// data ends before the picture does, 1 "pBits is NULL!", and Create's.
  /// Sizes are checked against the data before any pixel memory is taken.
  static int Decode(CxDrawSurface* surface, const uint8_t* data, size_t size);

  /// Save function: writes surface as a TGA file, replacing it atomically.
  /// flags: kRunLength. Errors: those of Encode; the file system's code with
  /// "Could not write %s".
  static int Save(CxDrawSurface* surface, const char* fileName, int flags);
  /// The bytes Save writes, top row first (descriptor 0x20, 0x28 with alpha):
  /// 32 bpp as 32-bit B, G, R, A; 24 bpp as 24-bit; 16 bpp 555 as 16-bit;
  /// other 16-bit layouts as 24-bit colours (32-bit when they carry alpha);
  /// 8 bpp and below as 8-bit indices with the 256-entry palette as a 24-bit
  /// colour map. Errors: 16 "Cannot save a surface without pixels as TGA",
  /// 1 "pBits is NULL!".
  static int Encode(CxDrawSurface* surface, int flags, std::string* out);
};
