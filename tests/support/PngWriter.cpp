/*
 * Turns a PngPicture into PNG bytes through libpng, writing into a std::string through custom
 * write callbacks. It also builds single chunks, IHDR contents and the signature by hand. WritePng
 * copies the rows and hands libpng one pointer per row. Write sets the header, palette,
 * transparency and text before writing the image, and any libpng error jumps back to Write's
 * setjmp, which frees the structures and returns false.
 */
#include "support/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <stdexcept>

namespace {

// libpng's write callback: appends each block to the std::string given to png_set_write_fn as the
// io pointer.
void Append(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush, because the output goes straight into memory.
void Flush(png_structp) {}

// Big-endian, as PNG stores its numbers: 13 becomes the bytes 00 00 00 0D.
void PutBe32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((v >> shift) & 0xFF));
}

/// Runs libpng's writer; false when libpng refused the picture.
bool Write(const PngPicture& picture, std::string* out, std::vector<png_bytep>* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports errors by jumping back here, and the structures are freed before returning
  // false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, &Append, &Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               picture.bitDepth, picture.colorType, picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!picture.palette.empty())
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(picture.palette.data()),
                 static_cast<int>(picture.palette.size() / 3));
  png_color_16 key{};
  if (!picture.trns.empty() && picture.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_tRNS(png, info, picture.trns.data(), static_cast<int>(picture.trns.size()), nullptr);
  } else if (picture.trns.size() >= 2) {
    // Grey and RGB pictures: the chunk holds one colour as 16-bit samples.
    auto sample = [&picture](size_t i) {
      // Two bytes, big-endian, per sample: {0x01, 0x00} gives 256.
      return static_cast<png_uint_16>(picture.trns[2 * i] << 8 | picture.trns[2 * i + 1]);
    };
    if (picture.colorType == PNG_COLOR_TYPE_RGB && picture.trns.size() >= 6)
      key.red = sample(0), key.green = sample(1), key.blue = sample(2);
    else
      key.gray = sample(0);
    png_set_tRNS(png, info, nullptr, 1, &key);
  }
  png_text comment{};
  if (!picture.text.empty()) {
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = const_cast<char*>("Comment");
    comment.text = const_cast<char*>(picture.text.c_str());
    png_set_text(png, info, &comment, 1);
  }
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string WritePng(const PngPicture& picture) {
  // Row length comes from the buffer: 24 bytes over a height of 2 gives 12 bytes per row (4 RGB
  // pixels at 8 bits), and a height of 0 gives no rows.
  const size_t rowBytes = picture.height > 0 ? picture.rows.size() / static_cast<size_t>(picture.height) : 0;
  // png_write_image takes non-const row pointers, so they point into a copy rather than into the
  // picture's own bytes.
  std::vector<uint8_t> copy(picture.rows);
  std::vector<png_bytep> rows;
  for (int y = 0; y < picture.height; ++y) rows.push_back(copy.data() + y * rowBytes);
  std::string out;
  if (!Write(picture, &out, &rows)) throw std::runtime_error("libpng refused the test picture");
  return out;
}

std::string PngChunk(const char* type, const std::string& data) {
  std::string out;
  PutBe32(&out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, as PNG requires.
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBe32(&out,
          static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return out;
}

// Thirteen bytes: width, height, depth, colour type, compression and filter method (both 0), then
// interlace.
std::string PngHeaderData(uint32_t width, uint32_t height, int bitDepth, int colorType, int interlace) {
  std::string out;
  PutBe32(&out, width);
  PutBe32(&out, height);
  out.push_back(static_cast<char>(bitDepth));
  out.push_back(static_cast<char>(colorType));
  out.push_back(0);
  out.push_back(0);
  out.push_back(static_cast<char>(interlace));
  return out;
}

std::string PngSignature() { return std::string("\x89PNG\r\n\x1a\n", 8); }
