/*
 * Prints through CUPS. Each call fetches a fresh list of destinations, freed on return, and names
 * a destination as "name" or "name/instance". DefaultMedia converts the destination's default
 * media from hundredths of a millimetre to points. PrintPdf writes the PDF to a private temporary
 * file, queues it with the destination's options plus the orientation, then deletes the file.
 */
#include "platform/posix/CupsPrinter.h"

#include <cups/cups.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/CxLog.h"

namespace {

// CUPS sizes are in hundredths of a millimetre, 2540 to the inch of 72 points: an A4 width of
// 21000 gives about 595.3 points.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

// Every destination CUPS knows, freed with the object.
class Destinations {
public:
  // The list is fetched once at construction; with no destinations, Default and Find find nothing.
  Destinations() { m_count = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests); }
  ~Destinations() { cupsFreeDests(m_count, m_dests); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  // A null name asks cupsGetDest for the default destination.
  cups_dest_t* Default() { return cupsGetDest(nullptr, nullptr, m_count, m_dests); }
  /// "name" or "name/instance" as DefaultPrinter spells it.
  cups_dest_t* Find(const std::string& printer) {
    // "office/duplex" becomes name "office" and instance "duplex"; without a slash substr keeps
    // the whole string and the instance is passed as null.
    const size_t slash = printer.find('/');
    const std::string name = printer.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : printer.substr(slash + 1);
    return cupsGetDest(name.c_str(), instance.empty() ? nullptr : instance.c_str(), m_count, m_dests);
  }

private:
  cups_dest_t* m_dests = nullptr;
  int m_count = 0;
};

std::string TempFolder() {
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  // Falls back to /tmp when the standard library finds no temporary folder.
  if (ec || dir.empty()) dir = "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// Writes bytes to a new private file (mode 0600, a name nobody can guess
// ahead); its path, or empty when it could not be written.
std::string WriteTempFile(const std::string& bytes) {
  std::string path = TempFolder() + "heartline-print-XXXXXX";
  // mkstemp replaces the XXXXXX in place, so path then holds the real name.
  const int fd = mkstemp(path.data());
  if (fd < 0) return std::string();
  const char* p = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    // Interrupted writes are retried; a short write carries on with the rest.
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write with bytes left would loop forever, so it counts as failure.
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // close can report a delayed write error, so its failure fails the file too.
  if (close(fd) != 0) ok = false;
  if (!ok) {
    // A partial file is removed rather than left in the temporary folder.
    unlink(path.c_str());
    return std::string();
  }
  return path;
}

}  // namespace

std::string CupsPrinter::DefaultPrinter() {
  Destinations dests;
  const cups_dest_t* dest = dests.Default();
  if (!dest || !dest->name) return std::string();
  std::string name = dest->name;
  // An empty instance is left off, so the name matches the spelling Find accepts.
  if (dest->instance && *dest->instance) name += std::string("/") + dest->instance;
  return name;
}

bool CupsPrinter::DefaultMedia(const std::string& printer, CxPrintMedia* media) {
  if (!media) return false;
  Destinations dests;
  cups_dest_t* dest = dests.Find(printer);
  if (!dest) return false;
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  if (!info) return false;
  cups_size_t size{};
  const bool found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
  cupsFreeDestInfo(info);
  // A zero or negative size counts as no media.
  if (!found || size.width <= 0 || size.length <= 0) return false;
  media->width = size.width * kPointsPerHundredthMm;
  media->height = size.length * kPointsPerHundredthMm;
  media->left = size.left * kPointsPerHundredthMm;
  media->bottom = size.bottom * kPointsPerHundredthMm;
  media->right = size.right * kPointsPerHundredthMm;
  media->top = size.top * kPointsPerHundredthMm;
  return true;
}

bool CupsPrinter::PrintPdf(const std::string& printer, const std::string& pdf, const char* title, bool landscape) {
  Destinations dests;
  cups_dest_t* dest = dests.Find(printer);
  if (!dest) {
    ElkLog("CUPS: no printer named %s", printer.c_str());
    return false;
  }
  const std::string path = WriteTempFile(pdf);
  if (path.empty()) {
    ElkLog("CUPS: could not write the print file: %s", std::strerror(errno));
    return false;
  }
  // The destination's saved options (an instance's above all) first, then
  // the orientation: IPP's 4 is landscape, 3 portrait.
  cups_option_t* options = nullptr;
  int count = 0;
  for (int i = 0; i < dest->num_options; ++i)
    count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
  count = cupsAddOption("orientation-requested", landscape ? "4" : "3", count, &options);
  // The job goes to dest->name, so an instance's settings reach it only through the copied
  // options.
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, path.c_str(), title ? title : "", count, options);
  cupsFreeOptions(count, options);
  // CUPS has read the whole file by the time it answers.
  unlink(path.c_str());
  // cupsPrintFile2 returns job id 0 on failure.
  if (job == 0) {
    ElkLog("CUPS: printing on %s failed: %s", printer.c_str(), cupsLastErrorString());
    return false;
  }
  return true;
}
