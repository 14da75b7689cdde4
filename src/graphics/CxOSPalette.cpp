/*
 * Builds the logical palette block handed to the platform from four-byte blue, green, red, 0
 * entries. CreateDefault passes the default palette to CreateRgb. CreateRgb swaps its three-byte
 * red, green, blue entries into that four-byte order and calls Create. Create keeps the entries in
 * m_entries and writes the block: version, count, then red, green, blue and a flag byte per entry.
 */
#include "graphics/CxOSPalette.h"

#include <cstring>
#include <new>

#include "graphics/CxDrawSurface.h"

CxOSPalette::CxOSPalette() { std::memset(m_entries, 0, sizeof m_entries); }

int CxOSPalette::Create(const uint8_t* entries, int count, int flags) {
  // A pending error stops every later Create and is returned as it stands; CreateRgb reaches here
  // even with one set.
  if (m_error) return m_error;
  if (!entries || count < 1 || count > 256) return ReportError(kErrInvalidArgument, "Invalid palette of %d entries", count);
  // Skipped when the caller passes Entries() back, so the block can be rebuilt from the held
  // entries without copying the array onto itself.
  if (entries != m_entries) std::memcpy(m_entries, entries, static_cast<size_t>(count) * 4);
  // The block is count × 4 + 8 bytes, so 256 entries make 1032 bytes.
  const size_t bytes = static_cast<size_t>(count) * 4 + 8;
  try {
    m_block.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return ReportError(kErrOutOfMemory, "Error allocating %ld bytes for palette", static_cast<long>(bytes));
  }
  m_block[0] = 0x00, m_block[1] = 0x03;  // version 0x300
  m_block[2] = static_cast<uint8_t>(count), m_block[3] = static_cast<uint8_t>(count >> 8);
  for (int i = 0; i < count; ++i) {
    uint8_t* e = &m_block[4 + 4 * static_cast<size_t>(i)];
    // Held entries are blue, green, red, but the block wants red, green, blue, so bytes 0 and 2
    // trade places.
    e[0] = m_entries[4 * i + 2], e[1] = m_entries[4 * i + 1], e[2] = m_entries[4 * i];
    // Explicit is tested first, so it wins when both flag bits are set.
    if (flags & kFlagExplicit)
      e[3] = kExplicit;
    else if (flags & kFlagReserved)
      e[3] = (i <= 9 || i >= 245) ? 0 : kReserved;
    else
      e[3] = (i >= 10 && i <= 245) ? kNoCollapse : 0;
  }
  return m_error;
}

int CxOSPalette::CreateRgb(const uint8_t* entries, int count, int flags) {
  if (!entries || count < 1 || count > 256) return ReportError(kErrInvalidArgument, "Invalid palette of %d entries", count);
  // Zeroed, so the fourth byte of each quad is 0 as Create expects.
  uint8_t quads[256 * 4] = {};
  for (int i = 0; i < count; ++i)
    quads[4 * i] = entries[3 * i + 2], quads[4 * i + 1] = entries[3 * i + 1], quads[4 * i + 2] = entries[3 * i];
  return Create(quads, count, flags);
}

int CxOSPalette::CreateDefault(int flags) { return CreateRgb(CxDrawSurface::DefaultPalette(), 256, flags); }
