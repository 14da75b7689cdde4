#include "game/GameFixtures.h"

#include <png.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "support/PngWriter.h"

std::string Tga32(int width, int height, uint32_t argb) {
  std::string bytes(18, '\0');
  bytes[2] = 2;  // true colour, uncompressed
  bytes[12] = static_cast<char>(width & 0xff);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xff);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // top row first, 8 alpha bits
  for (int i = 0; i < width * height; ++i) {
    bytes += static_cast<char>(argb & 0xff);
    bytes += static_cast<char>((argb >> 8) & 0xff);
    bytes += static_cast<char>((argb >> 16) & 0xff);
    bytes += static_cast<char>((argb >> 24) & 0xff);
  }
  return bytes;
}

std::string Png32(int width, int height, uint32_t argb) {
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int i = 0; i < width * height; ++i) {
    picture.rows.push_back(static_cast<uint8_t>((argb >> 16) & 0xff));
    picture.rows.push_back(static_cast<uint8_t>((argb >> 8) & 0xff));
    picture.rows.push_back(static_cast<uint8_t>(argb & 0xff));
    picture.rows.push_back(static_cast<uint8_t>((argb >> 24) & 0xff));
  }
  return WritePng(picture);
}

void WriteCursors(const TempDir& dir) {
  dir.Write("common/arrow.tga", Tga32(8, 8, 0xff102030u));
  dir.Write("common/arrow_highlight.tga", Tga32(8, 8, 0xff405060u));
  dir.Write("common/arrow_handPoint.png", Png32(8, 8, 0xff708090u));
}

CurrentFolder::CurrentFolder(const std::string& folder) {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) m_previous = buffer;
  if (::chdir(folder.c_str()) != 0) m_previous.clear();
}

CurrentFolder::~CurrentFolder() {
  if (!m_previous.empty() && ::chdir(m_previous.c_str()) != 0) {
  }
}
