/*
 * Stands in for a printer: one named destination that reports media only once SetMedia has set it,
 * writes each PDF to a numbered file in its folder and records the job.
 */
#include "platform/null/NullPrinter.h"

#include <cstdio>
#include <utility>

#include "core/CxPlainFile.h"

NullPrinter::NullPrinter(std::string folder, std::string name) : m_folder(std::move(folder)), m_name(std::move(name)) {}

bool NullPrinter::DefaultMedia(const std::string& printer, CxPrintMedia* media) {
  if (!m_hasMedia || printer != m_name || !media) return false;
  *media = m_media;
  return true;
}

bool NullPrinter::PrintPdf(const std::string& printer, const std::string& pdf, const char* title, bool landscape) {
  // An unnamed printer refuses every job.
  if (m_name.empty() || printer != m_name) return false;
  // Files are numbered, never named after the title, so a title cannot
  // steer where the sink writes.
  char name[32];
  // Numbered from the jobs kept so far: after two jobs the next is print-003.pdf, and a failed
  // write adds no job, so its number is used again.
  std::snprintf(name, sizeof name, "print-%03zu.pdf", m_jobs.size() + 1);
  Job job{printer, title ? title : "", landscape, m_folder + name};
  if (ElkWriteFileAtomic(job.path.c_str(), pdf.data(), pdf.size()) != 0) return false;
  m_jobs.push_back(std::move(job));
  return true;
}
