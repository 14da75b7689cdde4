#pragma once
// Printing through CUPS: the default destination is the default printer,
// and each document is queued with cupsPrintFile2 from a private temporary
// file, with the destination's own options and the requested orientation.

#include <string>

#include "base/CxPrinterPort.h"

class CupsPrinter final : public CxPrinterPort {
public:
  /// "name" or "name/instance"; empty when CUPS knows no default (no
  /// server, no printers: answered at once).
  std::string DefaultPrinter() override;
  /// The destination's default media with its margins.
  bool DefaultMedia(const std::string& printer, CxPrintMedia* media) override;
  bool PrintPdf(const std::string& printer, const std::string& pdf, const char* title, bool landscape) override;
};
