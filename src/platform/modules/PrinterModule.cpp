/*
 * Forwards the three printer calls to a printer made by the CUPS module on first use; while none
 * exists each call returns an empty name or false.
 */
#include "platform/modules/PrinterModule.h"

#include "core/CxLog.h"
#include "platform/modules/ModuleAbi.h"

ModulePrinter::ModulePrinter(std::vector<std::string> folders)
    : m_slot(kElkPrinterModuleFile, kElkPrinterModuleEntry, std::move(folders)) {}

ModulePrinter::~ModulePrinter() = default;

CxPrinterPort* ModulePrinter::Inner() {
  if (m_inner) return m_inner.get();
  // After a failed load Error is no longer empty, so neither the load nor the log line repeats.
  if (m_slot.Error().empty()) {
    if (const auto* table = static_cast<const ElkPrinterModule*>(m_slot.Table())) m_inner = table->create();
    if (!m_slot.Error().empty()) ElkLog("%s", m_slot.Error().c_str());
  }
  return m_inner.get();
}

std::string ModulePrinter::DefaultPrinter() {
  CxPrinterPort* inner = Inner();
  return inner ? inner->DefaultPrinter() : std::string();
}

bool ModulePrinter::DefaultMedia(const std::string& printer, CxPrintMedia* media) {
  CxPrinterPort* inner = Inner();
  return inner && inner->DefaultMedia(printer, media);
}

bool ModulePrinter::PrintPdf(const std::string& printer, const std::string& pdf, const char* title, bool landscape) {
  CxPrinterPort* inner = Inner();
  return inner && inner->PrintPdf(printer, pdf, title, landscape);
}
