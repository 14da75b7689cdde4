#include "graphics/CxPngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"

namespace {

// Deflate cannot expand data by more than 1032 to 1; pixel rows that need
// more than that many times the file's size cannot be in the file, and are
// refused before the surface takes their memory.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 4096;
// Ancillary chunks (text, ICC profiles) are only skipped here: cap what
// libpng may allocate for one of them and how many it keeps.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxCachedChunks = 128;

/// State of one decode, kept outside the function that holds the setjmp so
/// that nothing with a destructor lives in a frame libpng may jump across.
struct PngJob {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  CxDrawSurface* surface = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  char message[256] = {};
  int code = 0;  // a failure already reported outside libpng (Create's)
  bool locked = false;
};

void OnError(png_structp png, png_const_charp text) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", text ? text : "unknown error");
  png_longjmp(png, 1);
}

// Warnings (an odd ICC profile, a damaged text chunk) leave the picture
// usable, so they are logged rather than counted as errors.
void OnWarning(png_structp, png_const_charp text) { ElkLog("PNG Warning: %s", text ? text : ""); }

void ReadData(png_structp png, png_bytep out, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job->size - job->position) png_error(png, "Unexpected end of file");
  std::memcpy(out, job->data + job->position, length);
  job->position += length;
}

/// Stops the decode with a message of ours, as libpng's errors do.
bool Refuse(PngJob& job, const char* text) {
  std::snprintf(job.message, sizeof job.message, "%s", text);
  return false;
}

/// What a tRNS chunk makes of the picture: nothing (no chunk, or every
/// entry opaque), one colour key, or an alpha channel.
struct Transparency {
  int colourKey = -1;  // raw surface value
  bool toAlpha = false;
};

Transparency ReadTransparency(png_structp png, png_infop info, int colorType, int bitDepth) {
  Transparency result;
  png_bytep alpha = nullptr;
  int count = 0;
  png_color_16p colour = nullptr;
  if (!png_get_valid(png, info, PNG_INFO_tRNS) || !png_get_tRNS(png, info, &alpha, &count, &colour)) return result;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    // One fully transparent index and the rest opaque is what a keyed
    // picture saved as a palette looks like: it stays 8-bit with that key.
    // Soft edges, or several clear indices, need real alpha.
    int clear = -1, clearCount = 0;
    bool partial = false;
    for (int i = 0; alpha && i < count; ++i) {
      if (alpha[i] == 0) {
        if (clear < 0) clear = i;
        ++clearCount;
      } else if (alpha[i] != 255) {
        partial = true;
      }
    }
    if (partial || clearCount > 1)
      result.toAlpha = true;
    else if (clearCount == 1)
      result.colourKey = clear;
    return result;
  }
  if (!colour || (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_GRAY)) return result;
  if (bitDepth == 16) {
    // Cut to 8 bits, a key would also hide the colour's 255 neighbours.
    result.toAlpha = true;
    return result;
  }
  const int top = (1 << bitDepth) - 1;
  if (colorType == PNG_COLOR_TYPE_RGB) {
    if (colour->red > top || colour->green > top || colour->blue > top) return result;  // matches no pixel
    // The 24-bit raw form: first byte (blue) in bits 16–23, red in the low byte.
    result.colourKey = (colour->blue << 16) | (colour->green << 8) | colour->red;
  } else {
    if (colour->gray > top) return result;
    result.colourKey = colour->gray * 255 / top;  // the level as widened to 8 bits
  }
  return result;
}

/// Reads the picture into job.surface. Holds no object with a destructor:
/// libpng leaves through longjmp on error.
bool Run(PngJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_structp png = job.png;
  png_infop info = job.info;
  png_set_read_fn(png, &job, &ReadData);
  png_set_user_limits(png, kElkMaxImageSide, kElkMaxImageSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
#ifdef PNG_IGNORE_ADLER32
  // Every chunk's CRC-32 is still checked, so the stream's own Adler-32, a
  // sixth of the decoding time, adds no protection worth its cost.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // A mutated chunk fails its CRC and is dropped before anything reads it;
  // the fuzzers' build takes chunks as they stand so mutations reach the
  // code behind the check.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const int colorType = png_get_color_type(png, info);
  const uint64_t storedBytes = static_cast<uint64_t>(height) * png_get_rowbytes(png, info);
  if (storedBytes > kMaxInflateRatio * job.size + kInflateSlack)
    return Refuse(job, "Image data is larger than the file can hold");

  const Transparency transparency = ReadTransparency(png, info, colorType, bitDepth);

  // The layout change happens in libpng's row transformations, while each
  // row is decoded into its place in the surface.
  if (bitDepth == 16) png_set_strip_16(png);
  if (transparency.toAlpha) {
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(png);
  } else {
    if (colorType == PNG_COLOR_TYPE_PALETTE && bitDepth < 8) png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  }
  if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const int bpp = png_get_channels(png, info) * png_get_bit_depth(png, info);
  if (bpp != 8 && bpp != 24 && bpp != 32) return Refuse(job, "Unsupported pixel layout");
  CxDrawSurface* surface = job.surface;
  if ((job.code = surface->Create(static_cast<int>(width), static_cast<int>(height), bpp, -1, nullptr, kPixelAuto)))
    return false;
  if (png_get_rowbytes(png, info) != static_cast<size_t>(surface->GetPitch()))
    return Refuse(job, "Row length does not match the surface");
  if (transparency.colourKey >= 0) surface->SetColorKey(transparency.colourKey);
  if (transparency.toAlpha) {
    // Expanded to B, G, R, A: no palette to copy.
  } else if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) && count > 0) {
      uint8_t palette[768];
      std::memcpy(palette, surface->GetPalette(), sizeof palette);
      for (int i = 0; i < count && i < 256; ++i)
        palette[3 * i] = entries[i].red, palette[3 * i + 1] = entries[i].green, palette[3 * i + 2] = entries[i].blue;
      surface->SetPalette(palette, sizeof palette);
    }
  } else if (colorType == PNG_COLOR_TYPE_GRAY) {
    uint8_t ramp[768];
    for (int i = 0; i < 256; ++i) ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<uint8_t>(i);
    surface->SetPalette(ramp, sizeof ramp);
  }

  surface->Lock();
  job.locked = true;
  if (!surface->IsLoaded() || !surface->PixelsUsable()) {
    job.code = ElkReportError(kErrOutOfMemory, "pBits is NULL!");
    return false;
  }
  job.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) job.rows[y] = surface->GetPixelAddress(0, static_cast<int>(y));
  png_read_image(png, job.rows.data());
  return true;
}

}  // namespace

int CxPngCodec::Load(CxDrawSurface* surface, const char* fileName, int flags) {
  const char* name = fileName ? fileName : "";
  std::string bytes;
  const int code = ElkFsReadWholeFile(name, &bytes);
  if (code == kErrFileNotFound || code == kErrOpenFile) return ElkReportError(kErrOpenFile, "Could not open %s", name);
  if (code != 0) return ElkReportError(code, "Could not read %s", name);
  return Decode(surface, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int CxPngCodec::Decode(CxDrawSurface* surface, const uint8_t* data, size_t size) {
  if (!surface) return ElkReportError(kErrInvalidArgument, "Can't decode a PNG file into a null surface");
  PngJob job;
  job.data = data;
  job.size = data ? size : 0;
  job.surface = surface;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, &OnError, &OnWarning);
  if (!job.png) return ElkReportError(kErrUnknown, "PNG Error: %s", "cannot create the read structure");
  job.info = png_create_info_struct(job.png);
  const bool ok = job.info ? Run(job) : Refuse(job, "cannot create the info structure");
  if (job.locked) surface->Unlock();
  png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
  if (ok) return 0;
  if (job.code) return job.code;
  return ElkReportError(kErrUnknown, "PNG Error: %s", job.message);
}
