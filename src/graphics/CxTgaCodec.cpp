/*
 * Reads and writes TGA pictures for draw surfaces. Decode parses the 18-byte header and rejects
 * unsupported types, depths and sizes. It also checks that the ID field, colour map and pixel data
 * can fit the buffer before asking the surface to Create any memory. It then fills the palette,
 * locks the surface and hands the pixels to PixelPlacer, which turns file order into top-row-first
 * storage for each origin. Encode writes a header, an optional 256-entry map and rows that are
 * copied raw, converted or packed by AppendRunLengthRow; Load and Save wrap Decode and Encode with
 * whole-file reads and writes.
 */
#include "graphics/CxTgaCodec.h"

#include <algorithm>
#include <cstring>

#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"

namespace {

constexpr size_t kHeaderSize = 18;
// The count field of a packet is seven bits plus one, so 0x7F stands for 128 pixels.
constexpr int kMaxPacket = 128;  // pixels one run-length packet can stand for

struct TgaHeader {
  // Fields are in file order; bytes 8 to 11 (the X and Y origin) are not read.
  int idLength, colorMapType, imageType, firstIndex, mapLength, entrySize, width, height, depth, descriptor;
};

// Little-endian word: bytes 0x20, 0x03 give 800.
inline int Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

TgaHeader ReadHeader(const uint8_t* p) {
  // Byte offsets: 0 ID length, 1 map type, 2 image type, 3 first index, 5 map length, 7 entry
  // size, 12 width, 14 height, 16 depth, 17 descriptor.
  return TgaHeader{p[0], p[1], p[2], Le16(p + 3), Le16(p + 5), p[7], Le16(p + 12), Le16(p + 14), p[16], p[17]};
}

int Truncated() { return ElkReportError(kErrUnknown, "Targa file is truncated."); }

/// One colour map entry as R, G, B; 15/16-bit entries are 555 words.
void ReadMapEntry(const uint8_t* p, int entrySize, uint8_t* rgb) {
  // Five bits per channel with red highest; the top bit is dropped and shifting by 3 scales 31 to
  // 248.
  if (entrySize <= 16) {
    const int v = Le16(p);
    rgb[0] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
    rgb[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
    rgb[2] = static_cast<uint8_t>((v & 31) << 3);
  } else {
    // 24- and 32-bit entries are stored B, G, R (then A, which is dropped).
    rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
  }
}

/// Places the file's pixels, in file order, at their place in a surface that
/// holds the top row first: a bottom origin fills rows upward, a right origin
/// fills each row leftward. Nothing is written past the last pixel.
class PixelPlacer {
public:
  PixelPlacer(uint8_t* bits, int pitch, int width, int height, int bytes, bool bottom, bool right)
      : m_bits(bits), m_pitch(pitch), m_width(width), m_height(height), m_bytes(bytes), m_bottom(bottom),
        m_right(right) {}

  bool Done() const { return m_row >= m_height; }

  /// Copies count pixels of m_bytes each from source.
  void Copy(const uint8_t* source, int64_t count) {
    while (count > 0 && !Done()) {
      // n stops at the end of the current row so no copy crosses rows: with width 10, column 7 and
      // count 5, three pixels go here and two start the next row.
      const int n = static_cast<int>(std::min<int64_t>(count, m_width - m_col));
      if (!m_right) {
        std::memcpy(Target(m_col), source, static_cast<size_t>(n) * m_bytes);
      } else {
        // With a right origin, file columns run backwards in memory, so each pixel is placed on
        // its own.
        for (int i = 0; i < n; ++i) std::memcpy(Target(m_col + i), source + static_cast<size_t>(i) * m_bytes, m_bytes);
      }
      source += static_cast<size_t>(n) * m_bytes;
      Advance(n);
      count -= n;
    }
  }

  /// Writes the pixel value count times.
  void Fill(const uint8_t* pixel, int64_t count) {
    while (count > 0 && !Done()) {
      const int n = static_cast<int>(std::min<int64_t>(count, m_width - m_col));
      if (m_bytes == 1) {
        // With a right origin, the n pixels occupy memory from the file's last column leftward, so
        // the memset starts there: width 8, column 2, n 3 fills x 3 to 5.
        std::memset(m_right ? Target(m_col + n - 1) : Target(m_col), pixel[0], static_cast<size_t>(n));
      } else {
        for (int i = 0; i < n; ++i) std::memcpy(Target(m_col + i), pixel, m_bytes);
      }
      Advance(n);
      count -= n;
    }
  }

private:
  /// Address of the file's column col in the current row.
  uint8_t* Target(int col) const {
    // A bottom origin puts file row 0 on the surface's last row.
    const int y = m_bottom ? m_height - 1 - m_row : m_row;
    const int x = m_right ? m_width - 1 - col : col;
    return m_bits + static_cast<ptrdiff_t>(y) * m_pitch + static_cast<ptrdiff_t>(x) * m_bytes;
  }
  void Advance(int n) {
    m_col += n;
    // n never exceeds m_width - m_col, so the column wraps exactly at the row's end.
    if (m_col == m_width) m_col = 0, ++m_row;
  }

  uint8_t* m_bits;
  int m_pitch, m_width, m_height, m_bytes;
  bool m_bottom, m_right;
  int m_row = 0, m_col = 0;
};

bool DepthFitsType(int baseType, int depth) {
  if (baseType == 2) return depth == 15 || depth == 16 || depth == 24 || depth == 32;
  // Types 1 and 3 (colour-mapped and grey) accept only 8-bit pixels.
  return depth == 8;  // colour-mapped indices and grey levels are bytes
}

// ---------------------------------------------------------------------------
// Writing

/// Appends one row of pixels (bytes each) as run-length packets: runs of two
/// or more equal pixels become run packets, the rest literal packets.
void AppendRunLengthRow(const uint8_t* row, int width, int bytes, std::string* out) {
  auto same = [&](int a, int b) { return std::memcmp(row + a * bytes, row + b * bytes, bytes) == 0; };
  int i = 0;
  while (i < width) {
    int run = 1;
    while (i + run < width && run < kMaxPacket && same(i, i + run)) ++run;
    if (run >= 2) {
      // Run packet: high bit plus count − 1, then one pixel; five equal pixels give 0x84 and the
      // pixel.
      out->push_back(static_cast<char>(0x80 | (run - 1)));
      out->append(reinterpret_cast<const char*>(row + i * bytes), bytes);
      i += run;
      continue;
    }
    const int start = i;
    int count = 0;
    while (i < width && count < kMaxPacket && !(i + 1 < width && same(i, i + 1))) ++i, ++count;
    out->push_back(static_cast<char>(count - 1));
    out->append(reinterpret_cast<const char*>(row + start * bytes), static_cast<size_t>(count) * bytes);
  }
}

void PutLe16(std::string* out, int v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

int CxTgaCodec::Load(CxDrawSurface* surface, const char* fileName, int flags) {
  std::string bytes;
  // A null name is passed on as an empty name, so the file system reports the failure.
  const int code = ElkFsReadWholeFile(fileName ? fileName : "", &bytes);
  if (code != 0) return ElkReportError(code, "LoadFile() failed");
  return Decode(surface, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int CxTgaCodec::Decode(CxDrawSurface* surface, const uint8_t* data, size_t size) {
  if (!surface) return ElkReportError(kErrInvalidArgument, "Can't decode a Targa file into a null surface");
  if (!data || size < kHeaderSize) return ElkReportError(kErrUnknown, "Could not read TARGA header from buffer.");
  const TgaHeader h = ReadHeader(data);
  if (h.imageType == 0) return ElkReportError(kErrInvalidFileType, "Targa file does not contain image data!");
  // Types 9 to 11 are the run-length forms of 1 to 3.
  const bool runLength = h.imageType >= 9;
  const int baseType = runLength ? h.imageType - 8 : h.imageType;
  if (baseType < 1 || baseType > 3) return ElkReportError(kErrInvalidFileType, "Unsupported Targa file type!");
  if (!DepthFitsType(baseType, h.depth))
    return ElkReportError(kErrInvalidFileType, "Unsupported Targa pixel depth %d for image type %d!", h.depth,
                          h.imageType);
  if (h.width > kElkMaxImageSide || h.height > kElkMaxImageSide)
    return ElkReportError(kErrInvalidFileType, "Targa image of %d x %d is larger than %d x %d!", h.width, h.height,
                          kElkMaxImageSide, kElkMaxImageSide);

  // Everything the header promises must lie inside the data before any
  // pixel memory is taken, so a lying header costs nothing.
  size_t offset = kHeaderSize + static_cast<size_t>(h.idLength);
  // The ID field is skipped unread.
  if (offset > size) return Truncated();
  const uint8_t* map = nullptr;
  if (h.colorMapType == 1 && h.mapLength > 0) {
    if (h.entrySize != 15 && h.entrySize != 16 && h.entrySize != 24 && h.entrySize != 32)
      return ElkReportError(kErrInvalidFileType, "Unsupported Targa colour map entry size %d!", h.entrySize);
    const size_t mapBytes = static_cast<size_t>(h.mapLength) * ((h.entrySize + 7) / 8);
    // offset is already at most size, so the subtraction cannot wrap.
    if (size - offset < mapBytes) return Truncated();
    map = data + offset;
    offset += mapBytes;
  }
  // Depth rounded up to whole bytes: 15 and 16 give 2, 24 gives 3.
  const int bytes = (h.depth + 7) / 8;
  const int64_t pixels = int64_t{h.width} * h.height;
  const size_t remaining = size - offset;
  // Plain data must hold every pixel in full.
  if (!runLength && static_cast<uint64_t>(remaining) < static_cast<uint64_t>(pixels) * bytes) return Truncated();
  // Each packet takes at least 1 + bytes bytes and covers at most 128 pixels: with 3-byte pixels,
  // 400 bytes cover at most 12,800 pixels, so a 200 × 100 header is refused before Create.
  if (runLength && static_cast<uint64_t>(pixels) > remaining / (1 + bytes) * kMaxPacket) return Truncated();

  // 15- and 16-bit files make a 555 surface.
  if (int code = surface->Create(h.width, h.height, bytes * 8, -1, nullptr, bytes == 2 ? kPixel555 : kPixelAuto))
    return code;
  // The palette starts from the surface's own, so entries the map leaves out keep their values.
  if (map || baseType == 3) {
    uint8_t palette[768];
    std::memcpy(palette, surface->GetPalette(), sizeof palette);
    if (map) {
      // Entries land from the first index on; those beyond 255 have no place.
      const int stride = (h.entrySize + 7) / 8;
      for (int i = 0; i < h.mapLength && h.firstIndex + i < 256; ++i)
        ReadMapEntry(map + static_cast<size_t>(i) * stride, h.entrySize, palette + 3 * (h.firstIndex + i));
    }
    // Grey files get a ramp (index i is level i) that overrides any map.
    if (baseType == 3)
      for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
    surface->SetPalette(palette, sizeof palette);
  }

  CxSurfaceLock lock(surface);
  if (!lock.ok()) return ElkReportError(kErrOutOfMemory, "pBits is NULL!");
  // Origin from bits 4–5 of the descriptor; values of 0x40 and up (the old
  // interleave flags) are taken as they are stored.
  const int origin = h.descriptor < 0x40 ? (h.descriptor >> 4) & 3 : 2;
  PixelPlacer placer(surface->GetBits(), surface->GetPitch(), h.width, h.height, bytes, origin < 2,
                     (origin & 1) != 0);
  const uint8_t* p = data + offset;
  if (!runLength) {
    // The plain data's size was checked above.
    placer.Copy(p, pixels);
    return 0;
  }
  const uint8_t* const end = data + size;
  // Data after the picture's last pixel is ignored.
  while (!placer.Done()) {
    if (p >= end) return Truncated();
    const int packet = *p++;
    const int count = (packet & 0x7F) + 1;
    if (packet & 0x80) {
      if (end - p < bytes) return Truncated();
      // Fill stops at the picture's end, so a run overrunning the last row is clipped.
      placer.Fill(p, count);
      p += bytes;
    } else {
      // A literal may claim more pixels than the data holds; present counts only whole pixels
      // left.
      const int64_t present = (end - p) / bytes;
      placer.Copy(p, std::min<int64_t>(count, present));
      // A short literal is an error only if the picture is still unfinished.
      if (present < count && !placer.Done()) return Truncated();
      p += static_cast<size_t>(std::min<int64_t>(count, present)) * bytes;
    }
  }
  return 0;
}

int CxTgaCodec::Save(CxDrawSurface* surface, const char* fileName, int flags) {
  std::string bytes;
  // The file is built in memory first, so nothing is written when encoding fails.
  if (int code = Encode(surface, flags, &bytes)) return code;
  const char* name = fileName ? fileName : "";
  if (int code = ElkFsWriteWholeFile(name, bytes.data(), bytes.size()))
    return ElkReportError(code, "Could not write %s", name);
  return 0;
}

int CxTgaCodec::Encode(CxDrawSurface* surface, int flags, std::string* out) {
  out->clear();
  if (!surface || !surface->IsCreated())
    return ElkReportError(kErrInvalidArgument, "Cannot save a surface without pixels as TGA");
  const int width = surface->GetWidth(), height = surface->GetHeight(), bpp = surface->GetBitsPerPixel();
  // Width and height are stored as 16-bit fields.
  if (width > 0xFFFF || height > 0xFFFF)
    return ElkReportError(kErrInvalidArgument, "A TGA file cannot hold %d x %d pixels", width, height);
  CxSurfaceLock lock(surface);
  if (!lock.ok()) return ElkReportError(kErrOutOfMemory, "pBits is NULL!");

  const bool indexed = bpp <= 8;
  // These layouts already match TGA's byte order, so their rows are copied as they are.
  const bool rawRows = bpp == 32 || bpp == 24 || (bpp == 16 && surface->GetPixelFormat() == kPixel555) || bpp == 8;
  int depth = indexed ? 8 : bpp;
  // Other 16-bit layouts are decoded to colours: 32-bit when the surface has alpha bits, 24-bit
  // otherwise.
  if (bpp == 16 && !rawRows) depth = surface->GetAlphaBits() > 0 ? 32 : 24;
  const int bytes = depth / 8;
  const bool runLength = (flags & kRunLength) != 0;

  out->reserve(kHeaderSize + (indexed ? 768 : 0) + static_cast<size_t>(width) * height * bytes);
  out->push_back(0);                                                            // no ID field
  out->push_back(indexed ? 1 : 0);                                              // colour map type
  // 1 colour-mapped, 2 true colour, plus 8 for run-length.
  out->push_back(static_cast<char>((indexed ? 1 : 2) + (runLength ? 8 : 0)));  // image type
  PutLe16(out, 0);                                                              // first map index
  PutLe16(out, indexed ? 256 : 0);                                              // map length
  out->push_back(indexed ? 24 : 0);                                             // map entry size
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, width);
  PutLe16(out, height);
  out->push_back(static_cast<char>(depth));
  // 0x20 writes the top row first, as surfaces hold it; 32-bit pictures declare 8 alpha bits.
  out->push_back(static_cast<char>(0x20 | (depth == 32 ? 8 : 0)));  // top-left origin, alpha bits
  if (indexed) {
    const uint8_t* palette = surface->GetPalette();
    // The surface palette holds R, G, B; the map entries are written B, G, R.
    for (int i = 0; i < 256; ++i) {
      out->push_back(static_cast<char>(palette[3 * i + 2]));
      out->push_back(static_cast<char>(palette[3 * i + 1]));
      out->push_back(static_cast<char>(palette[3 * i]));
    }
  }

  const CxPixelView view = surface->View();
  std::string row(static_cast<size_t>(width) * bytes, '\0');
  auto* rowBytes = reinterpret_cast<uint8_t*>(row.data());
  for (int y = 0; y < height; ++y) {
    if (rawRows) {
      // Copies width × bytes from the row's start, leaving out any padding up to the pitch.
      std::memcpy(rowBytes, surface->GetPixelAddress(0, y), row.size());
    } else if (indexed) {
      // Pixels below 8 bits are widened to one index byte each.
      for (int x = 0; x < width; ++x) rowBytes[x] = static_cast<uint8_t>(ElkReadRaw(view, x, y));
    } else {
      for (int x = 0; x < width; ++x) {
        const CxArgb c = ElkDecode(view, ElkReadRaw(view, x, y));
        uint8_t* p = rowBytes + x * bytes;
        p[0] = static_cast<uint8_t>(c.b), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.r);
        if (bytes == 4) p[3] = static_cast<uint8_t>(c.a);
      }
    }
    // Each row is packed on its own, so no packet spans two rows.
    if (runLength)
      AppendRunLengthRow(rowBytes, width, bytes, out);
    else
      out->append(row);
  }
  return 0;
}
