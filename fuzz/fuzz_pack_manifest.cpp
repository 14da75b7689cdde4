// The pack manifest: any bytes must read into rows or findings without
// crashing; every row kept has a path and a kind, and a line that is
// refused names its line number.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/PackCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<PackFinding> findings;
  const std::vector<PackManifestRow> rows =
      ParsePackManifest(std::string(reinterpret_cast<const char*>(data), size), &findings);
  for (const PackManifestRow& row : rows)
    if (row.path.empty() || row.kind.empty() || row.line < 1) std::abort();
  for (const PackFinding& finding : findings)
    if (finding.detail.rfind("line ", 0) != 0) std::abort();
  return 0;
}
