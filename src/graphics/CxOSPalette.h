#pragma once
// The platform palette of 8-bit display modes: 256 entries and the logical
// palette block handed to the platform. On platforms without palettised
// displays it only holds its entries and the block it would hand over.

#include <cstdint>
#include <vector>

#include "core/CxError.h"
#include "core/CxObject.h"

class CxOSPalette : public CxError, public CxObject {
public:
  /// Entry flags of the logical palette block.
  enum : uint8_t { kReserved = 0x01, kExplicit = 0x02, kNoCollapse = 0x04 };
  /// Create flags: bit 1 every entry explicit; bit 0 every entry reserved
  /// except 0–9 and 245–255; neither: entries 10–245 not collapsed.
  enum : int { kFlagReserved = 1, kFlagExplicit = 2 };

  CxOSPalette();
  /// entries: count four-byte (blue, green, red, 0) entries, at most 256.
  /// Error 1 "Error allocating %ld bytes for palette"; 16 for a bad count.
  int Create(const uint8_t* entries, int count, int flags);
  /// entries: count three-byte (red, green, blue) entries.
  int CreateRgb(const uint8_t* entries, int count, int flags);
  /// All 256 entries of the default palette.
  int CreateDefault(int flags);

  const uint8_t* Entries() const { return m_entries; }
  bool IsCreated() const { return !m_block.empty(); }
  /// The logical palette: version 0x300 and count (16-bit little-endian each),
  /// then red, green, blue and flags per entry.
  const std::vector<uint8_t>& Block() const { return m_block; }

private:
  uint8_t m_entries[256 * 4];
  std::vector<uint8_t> m_block;
};
