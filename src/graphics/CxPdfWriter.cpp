/*
 * Turns a drawing surface into a complete one-page PDF held in a string, and fits pictures onto
 * pages. Write decodes every pixel into 8-bit RGB bytes and deflates them with zlib. It then
 * appends six numbered objects (catalog, page tree, page, content stream, image, info), recording
 * each one's byte offset. The cross-reference table and trailer are built from those offsets.
 * FitPicture works alone and computes the placement that Write is later given.
 */
#include "graphics/CxPdfWriter.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxPixelFormat.h"

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// Numbers go out in hundredths, written by hand: printf's "%f" follows the
// process locale and could put a comma where PDF needs a point.
std::string Num(double value) {
  // Rounds to hundredths first: 210 mm is 595.2756 points, which gives 59528 and then "595.28".
  long long hundredths = std::llround(value * 100.0);
  std::string text;
  // The sign is split off so the division and remainder below work on a non-negative value; −0.5
  // becomes "-0.5".
  if (hundredths < 0) {
    text += '-';
    hundredths = -hundredths;
  }
  text += std::to_string(hundredths / 100);
  const int fraction = static_cast<int>(hundredths % 100);
  if (fraction) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    // A second digit is written only when it is non-zero: 50 hundredths writes ".5", while 5
    // writes ".05".
    if (fraction % 10) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

// Next code point of UTF-8 text; a malformed sequence gives U+FFFD and
// skips one byte.
uint32_t NextCodePoint(const unsigned char*& p) {
  // The lead byte decides how many continuation bytes follow: 110xxxxx one, 1110xxxx two, 11110xxx
  // three. Anything else, including a stray continuation byte, is malformed.
  const unsigned char c = *p;
  int extra = 0;
  uint32_t cp = 0;
  if (c < 0x80) {
    ++p;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++p;
    return 0xFFFD;
  }
  // Stops at the first byte that is not 10xxxxxx. The string's terminating zero fails this test,
  // so a sequence cut short at the end never reads past it.
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      ++p;
      return 0xFFFD;
    }
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values above U+10FFFF and surrogate halves. For example, C0 80 decodes
  // to 0, but two bytes must reach at least 0x80.
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++p;
    return 0xFFFD;
  }
  p += extra + 1;
  return cp;
}

// A PDF text string: plain ASCII as a literal string, anything else as
// UTF-16BE with its byte-order mark, as a hex string.
std::string TextString(const char* text) {
  // A single byte at 0x80 or above sends the whole string to the UTF-16 form.
  bool ascii = true;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) ascii = false;
  std::string out;
  if (ascii) {
    out += '(';
    for (const char* p = text; *p; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      // Parentheses and backslash are escaped so they cannot end the literal early. Control bytes
      // and DEL go out as three-digit octal, so a newline becomes \012.
      if (c == '(' || c == ')' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 32 || c == 127) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        out += octal;
      } else {
        out += static_cast<char>(c);
      }
    }
    out += ')';
    return out;
  }
  static const char kHex[] = "0123456789ABCDEF";
  // Each 16-bit unit becomes four uppercase hex digits, highest nibble first.
  auto unit = [&](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
  };
  out += "<FEFF";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const uint32_t cp = NextCodePoint(p);
    // Code points beyond U+FFFF split into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
    // gives D83D then DE00.
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  out += '>';
  return out;
}

}  // namespace

// 210 mm × 72/25.4 is about 595.28 points and 297 mm about 841.89. The printable area covers the
// whole sheet, with its corner left at 0, 0.
CxPdfPageLayout CxPdfPageLayout::A4(bool landscape) {
  const double shortSide = 210.0 * kPointsPerMillimetre;
  const double longSide = 297.0 * kPointsPerMillimetre;
  CxPdfPageLayout page;
  page.pageWidth = page.areaWidth = landscape ? longSide : shortSide;
  page.pageHeight = page.areaHeight = landscape ? shortSide : longSide;
  return page;
}

CxPdfPlacement CxPdfWriter::FitPicture(int width, int height, const CxPdfPageLayout& page, double fraction) {
  CxPdfPlacement place;
  // The fraction scales the area before the half inch comes off, so portrait A4 at 1.0 bounds the
  // picture to 559.28 × 805.89 points.
  const double boundWidth = page.areaWidth * fraction - kMarginPerAxis;
  const double boundHeight = page.areaHeight * fraction - kMarginPerAxis;
  // Written as !(bound > 0) so that a NaN bound also gives the empty placement.
  if (width <= 0 || height <= 0 || !(boundWidth > 0) || !(boundHeight > 0)) return place;
  // Worked case: 640 × 480 on portrait A4 takes 559.28/640 ≈ 0.874, giving 559.28 × 419.46. That
  // fits the 805.89 height, so neither correction below applies.
  double scale = width > height ? boundWidth / width : boundHeight / height;
  // This changes anything only when the height-based scale of a square or tall picture overshoots
  // the width.
  if (width * scale > boundWidth) scale = boundWidth / width;
  // A wide picture fitted to the width can still be too tall, as a 4:3
  // screen is on landscape A4; shrink it so none of it falls off the page.
  if (height * scale > boundHeight) scale = boundHeight / height;
  place.width = width * scale;
  place.height = height * scale;
  // Centred on the printable area rather than the sheet, so a shifted area shifts the picture too.
  // y is the lower edge because PDF y grows upward.
  place.x = page.areaLeft + (page.areaWidth - place.width) / 2;
  place.y = page.areaBottom + (page.areaHeight - place.height) / 2;
  return place;
}

int CxPdfWriter::Write(CxDrawSurface* picture, const CxPdfPageLayout& page, const CxPdfPlacement& where,
                       const char* title, std::string* out) {
  // Cleared first so an earlier failure does not linger in the object's error.
  m_error = 0;
  if (!picture || !out) return ReportError(kErrInvalidArgument, "Cannot write a PDF of an unusable picture");
  const int width = picture->GetWidth();
  const int height = picture->GetHeight();
  // The side limit caps the RGB buffer at 16384 × 16384 × 3 = 805,306,368 bytes.
  if (width <= 0 || height <= 0 || width > kElkMaxImageSide || height > kElkMaxImageSide)
    return ReportError(kErrInvalidArgument, "Cannot write a PDF of an unusable picture");

  // The samples: 8-bit R, G, B, top row first, as PDF images are read.
  std::vector<unsigned char> rgb;
  {
    // The surface is locked only for the copy: the lock object ends with this block, before
    // compression starts.
    CxSurfaceLock lock(picture);
    if (!lock.ok()) return ReportError(kErrInvalidArgument, "Cannot write a PDF of an unusable picture");
    const CxPixelView view = picture->View();
    rgb.resize(static_cast<size_t>(width) * height * 3);
    unsigned char* dst = rgb.data();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Each pixel is read raw and decoded through the surface's own view, so palettes, 16-bit
        // layouts and 32-bit pixels all come out as 8-bit RGB; alpha is dropped.
        const CxArgb c = ElkDecode(view, ElkReadRaw(view, x, y));
        *dst++ = static_cast<unsigned char>(c.r);
        *dst++ = static_cast<unsigned char>(c.g);
        *dst++ = static_cast<unsigned char>(c.b);
      }
    }
  }
  // compressBound gives deflate's worst-case size, so the buffer is large enough for compress2;
  // packedSize then holds the real length, used by the resize below.
  uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return ReportError(kErrOutOfMemory, "Could not compress the picture for the PDF");
  packed.resize(packedSize);
  // Asks to free the raw samples before the document text is built.
  rgb.clear();
  rgb.shrink_to_fit();

  // The cm matrix maps the image's unit square onto the placement, scaling by width and height and
  // moving to x, y; Do then paints Im0.
  const std::string content = "q " + Num(where.width) + " 0 0 " + Num(where.height) + " " + Num(where.x) + " " +
                              Num(where.y) + " cm /Im0 Do Q\n";

  std::string& pdf = *out;
  pdf.clear();
  pdf.reserve(packed.size() + 1024);
  // The binary comment tells transfer programs the file is not text.
  pdf += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  // offsets[i] is the byte position of object i + 1. begin records it before writing the object
  // header, so calling begin for 1 to 6 in order keeps the xref entries matching the numbers.
  std::vector<size_t> offsets;
  auto begin = [&](int number) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(number) + " 0 obj\n";
  };
  begin(1);
  pdf += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  begin(2);
  pdf += "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
  begin(3);
  // The page refers ahead to objects 4 and 5 by number, which is valid because a reader finds them
  // through the offsets.
  pdf += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(page.pageWidth) + " " + Num(page.pageHeight) +
         "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>\nendobj\n";
  begin(4);
  // Length counts the content text including its final newline, which also ends the line before
  // endstream.
  pdf += "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n";
  begin(5);
  pdf += "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
         " >>\nstream\n";
  // Appended with an explicit length because the compressed bytes can contain zeros.
  pdf.append(reinterpret_cast<const char*>(packed.data()), packed.size());
  pdf += "\nendstream\nendobj\n";
  begin(6);
  // A null title is written as the empty literal ().
  pdf += "<< /Title " + TextString(title ? title : "") + " /Producer (Heartline) >>\nendobj\n";

  const size_t xref = pdf.size();
  // Entry 0 is the free-list head that opens every xref, so there are 7 entries for 6 objects.
  // Each entry is exactly 20 bytes: offset 15 writes 0000000015 00000 n followed by a space and a
  // newline.
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  // startxref gives the offset taken just before the xref keyword, so a reader can jump straight
  // to the table.
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return 0;
}
