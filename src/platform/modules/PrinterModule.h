#pragma once
// The printer's stand-in: a printing service that loads the CUPS module on
// its first use and forwards to the printer it makes. Without the module
// it has no printer (printing then fails as with none installed) and logs
// why once.

#include <memory>

#include "base/CxPrinterPort.h"
#include "platform/modules/ElkModule.h"

class ModulePrinter final : public CxPrinterPort {
public:
  /// folders empty: the usual module folders.
  explicit ModulePrinter(std::vector<std::string> folders = {});
  ~ModulePrinter() override;

  std::string DefaultPrinter() override;
  bool DefaultMedia(const std::string& printer, CxPrintMedia* media) override;
  bool PrintPdf(const std::string& printer, const std::string& pdf, const char* title, bool landscape) override;

  /// Whether the module is loaded (only after the first use).
  bool IsLoaded() const { return m_slot.IsLoaded(); }

private:
  CxPrinterPort* Inner();

  ElkModuleSlot m_slot;
  std::unique_ptr<CxPrinterPort> m_inner;
};
