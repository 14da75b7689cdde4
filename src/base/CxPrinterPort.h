#pragma once
// Port: the platform's printing service: the default printer, its paper,
// and one-page print jobs handed over as finished PDF documents.

#include <string>

/// A sheet of paper as the printer sees it, portrait way up, in points
/// (1/72 inch). The margins are the strips the printer cannot mark.
struct CxPrintMedia {
  double width = 0;
  double height = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
};

class CxPrinterPort {
public:
  virtual ~CxPrinterPort() = default;
  /// Name of the default printer; empty when there is none.
  virtual std::string DefaultPrinter() = 0;
  /// The printer's default paper; false when it does not tell (the caller
  /// then lays the page out on A4).
  virtual bool DefaultMedia(const std::string& printer, CxPrintMedia* media) { return false; }
  /// Queues one document (pdf holds a whole PDF file) on printer, laid on
  /// the paper the long side across when landscape. title names the job.
  /// False when the job could not be handed over.
  virtual bool PrintPdf(const std::string& printer, const std::string& pdf, const char* title, bool landscape) = 0;
};

/// The printing service in use; main() or a test installs it.
CxPrinterPort& ElkPrinterPort();
/// Borrows port; nullptr restores the built-in default, which has no printer.
void ElkSetPrinterPort(CxPrinterPort* port);
