#pragma once
// Small data made by the game's tests: pictures, the three cursor files
// every run loads, and a working folder for the game log.

#include <cstdint>
#include <string>

#include "support/TestSupport.h"

/// An uncompressed 32-bit TGA of one colour (0xAARRGGBB), top row first.
std::string Tga32(int width, int height, uint32_t argb);
/// An 8-bit RGBA PNG of one colour.
std::string Png32(int width, int height, uint32_t argb);
/// The cursor pictures the game registers at start-up, under dir.
void WriteCursors(const TempDir& dir);

/// Makes folder the process's current folder for the scope's life: the
/// game log ("<default>dating.log") lands there.
class CurrentFolder {
public:
  explicit CurrentFolder(const std::string& folder);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
  std::string m_previous;
};
