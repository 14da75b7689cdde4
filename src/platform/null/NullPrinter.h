#pragma once
// A printer for tests and headless runs: either no printer at all, or a
// sink that keeps every job and writes its PDF into a folder
// ("print-001.pdf", "print-002.pdf", ...).

#include <string>
#include <vector>

#include "base/CxPrinterPort.h"

class NullPrinter final : public CxPrinterPort {
public:
  /// No printer: the default printer's name is empty and nothing prints.
  NullPrinter() = default;
  /// A sink named name writing into folder (ending with "/"), which must exist.
  NullPrinter(std::string folder, std::string name);

  struct Job {
    std::string printer;
    std::string title;
    bool landscape = false;
    std::string path;  // where the PDF was written
  };

  std::string DefaultPrinter() override { return m_name; }
  bool DefaultMedia(const std::string& printer, CxPrintMedia* media) override;
  bool PrintPdf(const std::string& printer, const std::string& pdf, const char* title, bool landscape) override;

  /// Paper the printer reports from now on (none: the caller's A4).
  void SetMedia(const CxPrintMedia& media) {
    m_media = media;
    m_hasMedia = true;
  }
  const std::vector<Job>& Jobs() const { return m_jobs; }

private:
  std::string m_folder;
  std::string m_name;
  CxPrintMedia m_media;
  bool m_hasMedia = false;
  std::vector<Job> m_jobs;
};
