#include "base/CxPrinterPort.h"

namespace {

// Used until a platform installs its own, and kept by headless runs: a
// machine without printers, so printing fails the way it does there.
class NoPrinter final : public CxPrinterPort {
public:
  std::string DefaultPrinter() override { return std::string(); }
  bool PrintPdf(const std::string&, const std::string&, const char*, bool) override { return false; }
};

NoPrinter g_noPrinter;
CxPrinterPort* g_printer = &g_noPrinter;

}  // namespace

CxPrinterPort& ElkPrinterPort() { return *g_printer; }

void ElkSetPrinterPort(CxPrinterPort* port) { g_printer = port ? port : &g_noPrinter; }
