/*
 * Prints a picture on one page of the default printer. The picture is checked, a page is laid out
 * from the media the printer reports, and the picture is fitted onto that page. CxPdfWriter turns
 * it into a PDF, which the printer port then prints. The screen and file entries only find a
 * picture and hand it to ElkPrintSurface; the printer-name query goes straight to the port.
 */
#include "app/CxPrinting.h"

#include <cstring>
#include <memory>
#include <string>

#include "app/CxWindowApp.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxScreenSurface.h"

namespace {

// The wait cursor for the length of a print; the player's cursor after.
class WaitCursor {
public:
  // Remembers the cursor in place before switching to cursor 1, so the destructor can put it back
  // on every return path of a print.
  WaitCursor() : m_previous(CxCursorManager::GetCursor()) { CxCursorManager::SetCursor(1); }
  ~WaitCursor() { CxCursorManager::SetCursor(m_previous); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

private:
  int m_previous;
};

// A picture is printable only when it exists, has a positive width and height, and its surface can
// be locked; the lock is released again as the function returns.
bool Printable(CxDrawSurface* picture) {
  if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return false;
  CxSurfaceLock lock(picture);
  return lock.ok();
}

}  // namespace

CxPdfPageLayout ElkPrintPageLayout(const CxPrintMedia* media, bool landscape) {
  // Written as !(x > 0) so a NaN width or height also falls back to A4, as do a missing media
  // record and zero or negative sizes.
  if (!media || !(media->width > 0) || !(media->height > 0)) return CxPdfPageLayout::A4(landscape);
  CxPdfPageLayout page;
  // Landscape turns the page a quarter counter-clockwise on the sheet: its
  // left edge runs along the sheet's bottom, its bottom along the sheet's right.
  const double left = landscape ? media->bottom : media->left;
  // Example: margins left 10, right 20, top 30, bottom 40 in landscape give left 40, right 30,
  // bottom 20 and top 10 on the turned page.
  const double right = landscape ? media->top : media->right;
  const double bottom = landscape ? media->right : media->bottom;
  const double top = landscape ? media->left : media->top;
  page.pageWidth = landscape ? media->height : media->width;
  page.pageHeight = landscape ? media->width : media->height;
  page.areaLeft = left;
  page.areaBottom = bottom;
  // With a 595 by 842 sheet turned to 842 by 595 and the example margins, the area is 842 - 40 -
  // 30 = 772 wide and 595 - 20 - 10 = 565 high.
  page.areaWidth = page.pageWidth - left - right;
  page.areaHeight = page.pageHeight - bottom - top;
  // Margins that leave nothing to print on are not believed.
  if (!(page.areaWidth > 0) || !(page.areaHeight > 0)) return CxPdfPageLayout::A4(landscape);
  return page;
}

int ElkPrintSurface(CxDrawSurface* picture, bool landscape) {
  // Created first so the wait cursor covers every step, the early error returns included.
  WaitCursor wait;
  CxPrinterPort& port = ElkPrinterPort();
  const std::string printer = port.DefaultPrinter();
  // The printer is checked before the picture, so with no default printer the printer error wins
  // even for an unprintable picture.
  if (printer.empty()) return ElkReportError(kErrPrinter, "GetPrinterDC() Failed");
  if (!Printable(picture)) return ElkReportError(kErrPrinter, "StartPage() Failed!");

  CxPrintMedia media;
  const bool known = port.DefaultMedia(printer, &media);
  const CxPdfPageLayout page = ElkPrintPageLayout(known ? &media : nullptr, landscape);
  const CxPdfPlacement where = CxPdfWriter::FitPicture(picture->GetWidth(), picture->GetHeight(), page);
  // A fit with no positive size means the picture cannot be placed; it is reported like an
  // unprintable picture.
  if (!(where.width > 0) || !(where.height > 0)) return ElkReportError(kErrPrinter, "StartPage() Failed!");

  CxPdfWriter writer;
  std::string pdf;
  // The writer has reported its own failure; pass its code on.
  if (const int code = writer.Write(picture, page, where, kElkPrintTitle, &pdf)) return code;
  if (!port.PrintPdf(printer, pdf, kElkPrintTitle, landscape)) return ElkReportError(kErrPrinter, "StartDoc() Failed!");
  return 0;
}

int ElkPrintScreen(CxWindowApp& app, bool landscape) {
  CxScreenSurface* screen = app.GetScreen();
  // Without a screen a null picture reaches ElkPrintSurface, which reports it as the page error
  // once the printer check has passed.
  return ElkPrintSurface(screen ? screen->GetSurface() : nullptr, landscape);
}

int ElkPrintFile(const char* fileName, bool landscape) {
  // A null fileName reaches the loader as an empty name; a failed load returns kErrUnknown with no
  // report made here.
  std::unique_ptr<CxDrawSurface> picture(CxImageLoader::LoadOrReport(fileName ? fileName : "", 0));
  if (!picture) return kErrUnknown;
  return ElkPrintSurface(picture.get(), landscape);
}

bool ElkGetDefaultPrinter(char* buffer, int* length) {
  // A null length gives false without touching buffer.
  if (!length) return false;
  const std::string name = ElkPrinterPort().DefaultPrinter();
  if (name.empty()) {
    *length = 0;
    return false;
  }
  // The count includes the terminating zero: a 6-character name needs 7 bytes, so a buffer of 6
  // gets *length 7 and false.
  const int needed = static_cast<int>(name.size()) + 1;
  if (!buffer || *length < needed) {
    *length = needed;
    return false;
  }
  std::memcpy(buffer, name.c_str(), static_cast<size_t>(needed));
  *length = needed;
  return true;
}
