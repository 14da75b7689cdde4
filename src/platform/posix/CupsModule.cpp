// The entry of heartline_cups.so: printing through CUPS.
#include "platform/modules/ModuleAbi.h"
#include "platform/posix/CupsPrinter.h"

namespace {

std::unique_ptr<CxPrinterPort> CreateCupsPrinter() { return std::make_unique<CupsPrinter>(); }

}  // namespace

extern "C" const ElkPrinterModule* ElkCupsModule() {
  static const ElkPrinterModule table{kElkModuleAbi, &CreateCupsPrinter};
  return &table;
}
