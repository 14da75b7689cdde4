#pragma once
// Printing for the application: the screen or a picture file on one page of
// the default printer, fitted within half-inch margins and centred; and the
// default printer's name for whoever asks.
//
// Every print sets cursor 1 while it runs and gives the old cursor back.
// Printer failures are error 19 with the platform's historic texts:
// "GetPrinterDC() Failed" (no default printer), "StartPage() Failed!" (the
// page could not be made from the picture), "StartDoc() Failed!" (the
// printer did not take the job).

#include "base/CxPrinterPort.h"
#include "graphics/CxPdfWriter.h"

class CxDrawSurface;
class CxWindowApp;

/// Title of every print job.
inline constexpr const char* kElkPrintTitle = "Printout";

/// The page a print is laid out on: the printer's paper when it tells
/// (turned for landscape), else A4.
CxPdfPageLayout ElkPrintPageLayout(const CxPrintMedia* media, bool landscape);

/// Prints picture (any depth; 16-bit pictures print as 24-bit, palettized
/// ones through their own palette) on the default printer. 0 or 19.
int ElkPrintSurface(CxDrawSurface* picture, bool landscape);
/// Prints the screen's back buffer. 0 or 19 (also when there is no screen).
int ElkPrintScreen(CxWindowApp& app, bool landscape = true);
/// Loads fileName through the image loader and prints it. 0, 19, or the
/// loader's 13 "CxImageLoader::Load(%s) failed".
int ElkPrintFile(const char* fileName, bool landscape = true);

/// The default printer's name into buffer (*length bytes, the terminating
/// zero included). True when it fitted; false with *length set to the bytes
/// needed when buffer is null or too small, and with *length 0 when there is
/// no default printer.
bool ElkGetDefaultPrinter(char* buffer, int* length);
