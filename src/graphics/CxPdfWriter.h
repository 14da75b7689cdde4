#pragma once
// Writes a picture as a one-page PDF document, the form printouts take on
// their way to the printer, and lays pictures out on printed pages.
//
// Lengths are PDF points (1/72 inch); the page's origin is its lower-left
// corner, y growing upward.

#include <string>

#include "core/CxError.h"

class CxDrawSurface;

/// A page and the part of it the printer can mark.
struct CxPdfPageLayout {
  double pageWidth = 0;
  double pageHeight = 0;
  double areaLeft = 0;
  double areaBottom = 0;
  double areaWidth = 0;
  double areaHeight = 0;

  /// A whole A4 sheet (210 × 297 mm), the long side across when landscape.
  static CxPdfPageLayout A4(bool landscape);
};

/// Where a picture lands on the page.
struct CxPdfPlacement {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class CxPdfWriter : public CxError {
public:
  /// Half an inch: what the layout keeps clear on each axis of the printable area.
  static constexpr double kMarginPerAxis = 36.0;

  /// Fits a width × height picture into the printable area (scaled by
  /// fraction) less half an inch per axis: a picture wider than tall is
  /// fitted to the width, any other to the height; then it shrinks until it
  /// fits both ways; it is centred on the printable area. An empty result
  /// (zero size) when the picture or the area is empty.
  static CxPdfPlacement FitPicture(int width, int height, const CxPdfPageLayout& page, double fraction = 1.0);

  /// The whole document: one page of the layout's size showing picture (any
  /// depth, read as 24-bit RGB, alpha ignored; palettized pictures through
  /// their own palette) at where, its pixels stretched to it. title becomes
  /// the document's title. Errors: 16 "Cannot write a PDF of an unusable
  /// picture" (no pixels, or a side beyond the image limit); 1 "Could not
  /// compress the picture for the PDF".
  int Write(CxDrawSurface* picture, const CxPdfPageLayout& page, const CxPdfPlacement& where, const char* title,
            std::string* out);
};
