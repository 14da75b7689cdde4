#pragma once
// Writes PNG files in memory for tests with libpng's own writer, and builds
// single chunks by hand for the hostile files no writer would make.

#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
  int width = 0;
  int height = 0;
  int colorType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  /// height rows in the file's own layout (R, G, B order, 16-bit samples
  /// big-endian, sub-byte pixels packed from the top bit), no filter bytes.
  std::vector<uint8_t> rows;
  std::vector<uint8_t> palette;  // R, G, B triples (palette images)
  std::vector<uint8_t> trns;     // tRNS chunk contents when not empty (grey, RGB: 16-bit samples)
  std::string text;              // a tEXt "Comment" when not empty
};

/// The bytes of the PNG file libpng writes for picture.
std::string WritePng(const PngPicture& picture);

/// One chunk: length, type, data and CRC.
std::string PngChunk(const char* type, const std::string& data);
/// An IHDR chunk's contents.
std::string PngHeaderData(uint32_t width, uint32_t height, int bitDepth, int colorType, int interlace = 0);
/// The eight signature bytes.
std::string PngSignature();
