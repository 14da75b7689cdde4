// PNG reader: any bytes must decode or fail cleanly through libpng's error
// path, never take pixel memory beyond the size limits or what the file can
// inflate to, and leave a surface in one of the promised layouts.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/CxError.h"
#include "core/CxLog.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxPngCodec.h"
#include "graphics/CxTgaCodec.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    ElkSetErrorCallback(nullptr);
    ElkSetLogToStderr(false);
    return true;
  }();
  (void)quiet;

  CxDrawSurface surface;
  const int code = CxPngCodec::Decode(&surface, data, size);
  if (surface.IsCreated()) {
    // Deflate expands at most 1032 to 1, and widening 1-bit samples to bytes
    // at most 8 to 1: the pixels must fit what the file could hold.
    Check(surface.GetAllocatedSize() <= 8 * (int64_t{1032} * static_cast<int64_t>(size) + 4096));
  }
  if (code != 0) return 0;
  Check(surface.GetWidth() <= kElkMaxImageSide && surface.GetHeight() <= kElkMaxImageSide);
  const int bpp = surface.GetBitsPerPixel();
  Check(bpp == 8 || bpp == 24 || bpp == 32);
  Check(surface.GetPitch() == surface.GetWidth() * bpp / 8);

  // What decodes can be written as a TGA and read back.
  std::string written;
  Check(CxTgaCodec::Encode(&surface, CxTgaCodec::kRunLength, &written) == 0);
  CxDrawSurface back;
  Check(CxTgaCodec::Decode(&back, reinterpret_cast<const uint8_t*>(written.data()), written.size()) == 0);
  Check(back.GetWidth() == surface.GetWidth() && back.GetBitsPerPixel() == bpp);
  return 0;
}
