/*
 * Stands in front of another screen port and passes each call through when a backend is given.
 * Every present also lands in a private frame copy, bumps a counter and fires the listener. Open
 * sizes the copy and Close keeps it, so SavePng can later encode it with libpng into memory and
 * write the file in one atomic step, even after the window is gone.
 */
#include "game/FrameCapture.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "core/CxPlainFile.h"

bool FrameCapture::Open(int width, int height, int depth, bool fullScreen) {
  m_copy.Reset(width, height);
  // Without a backend, opening succeeds for any positive size.
  return m_backend ? m_backend->Open(width, height, depth, fullScreen) : width > 0 && height > 0;
}

void FrameCapture::Close() {
  // The copy stays: the last frame is saved after the run has closed its screen.
  if (m_backend) m_backend->Close();
}

void FrameCapture::Present(CxDrawSurface& back, const CxRect* rects, int count) {
  ++m_presents;
  // The copy is updated before the backend and the listener run, so a listener hashing the frame
  // sees this present.
  m_copy.Copy(back, rects, count);
  if (m_backend) m_backend->Present(back, rects, count);
  if (m_listener) m_listener();
}

CxPoint FrameCapture::WindowToBuffer(const CxPoint& point) {
  return m_backend ? m_backend->WindowToBuffer(point) : point;
}

void FrameCapture::ShowPlatformCursor(bool shown) {
  if (m_backend) m_backend->ShowPlatformCursor(shown);
}

namespace {

// libpng's write callback appends each chunk to the std::string passed as the io pointer. A string
// has nothing to flush.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

}  // namespace

std::string EncodeRgbPng(int width, int height, const uint32_t* pixels) {
  if (width <= 0 || height <= 0 || !pixels) return std::string();
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::string();
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  // libpng reports an error by jumping back here, where both structs are freed and an empty string
  // is returned.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::string();
  }
  png_set_write_fn(png, &out, &AppendToString, &NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      // Red comes from bits 16-23, green from 8-15 and blue from 0-7, and the top byte is dropped:
      // 0xFF336699 becomes 33 66 99.
      row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(source[x] >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(source[x] >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(source[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool FrameCapture::SavePng(const std::string& path, std::string* error) const {
  // There is nothing to save until at least one frame has been presented into a copy with a width.
  if (m_presents == 0 || m_copy.Width() <= 0) {
    *error = "no frame was presented";
    return false;
  }
  const std::string bytes = EncodeRgbPng(m_copy.Width(), m_copy.Height(), m_copy.Pixels().data());
  if (bytes.empty()) {
    *error = "the picture could not be encoded";
    return false;
  }
  if (ElkWriteFileAtomic(path.c_str(), bytes.data(), bytes.size()) != 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
