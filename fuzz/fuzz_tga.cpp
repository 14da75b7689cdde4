// TGA reader and writer: any bytes must decode or fail cleanly, never touch
// memory outside the surface, and never take more pixel memory than the
// data can describe; whatever decodes must survive a write and a read back
// bit for bit.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CxError.h"
#include "core/CxLog.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxTgaCodec.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SamePixels(CxDrawSurface& a, CxDrawSurface& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitsPerPixel() != b.GetBitsPerPixel())
    return false;
  const size_t row = static_cast<size_t>(a.GetWidth()) * a.GetBitsPerPixel() / 8;
  for (int y = 0; y < a.GetHeight(); ++y)
    if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), row) != 0) return false;
  return a.GetBitsPerPixel() != 8 || std::memcmp(a.GetPalette(), b.GetPalette(), 768) == 0;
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
  if (CxTgaCodec::Decode(&surface, data, size) != 0) {
    // A refused header takes no pixel memory; a late fault keeps what the header promised.
    Check(!surface.IsCreated() || int64_t{surface.GetPitch()} * surface.GetHeight() == surface.GetAllocatedSize());
    return 0;
  }
  Check(surface.GetWidth() <= kElkMaxImageSide && surface.GetHeight() <= kElkMaxImageSide);
  const int bpp = surface.GetBitsPerPixel();
  Check(bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32);

  std::string written;
  Check(CxTgaCodec::Encode(&surface, size & 1 ? CxTgaCodec::kRunLength : 0, &written) == 0);
  CxDrawSurface back;
  Check(CxTgaCodec::Decode(&back, reinterpret_cast<const uint8_t*>(written.data()), written.size()) == 0);
  Check(SamePixels(surface, back));
  return 0;
}
