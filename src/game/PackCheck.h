#pragma once
// The data pack's checker ("heartline --check-data --data DIR"). It proves a
// pack complete before any game runs from it: the folder is mounted as the
// game mounts it and every file the manifest ("pack-manifest.tsv") lists,
// and every file those files name in turn, is read into its plain record by
// the engine's own readers with an error recorder in place, so the checker
// cannot disagree with the game. It also accounts for every file of the
// pack (named, a licence text, or one of the pack's own lists; made by a
// recipe or a Debian package) and compares each file's bytes with the hash
// list that travels with the pack.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

/// One problem: printed as "path: rule: detail".
struct PackFinding {
  std::string path;
  std::string rule;
  std::string detail;
  std::string Line() const { return path + ": " + rule + ": " + detail; }
};

/// One row of the manifest: a file the code names and what it must be.
struct PackManifestRow {
  int line = 0;
  std::string path;  // as the code spells it
  std::string room;  // the room whose folder is mounted while it loads; "" for none ("-")
  std::string kind;
  std::vector<std::pair<std::string, std::string>> constraints;  // name=value, in order

  /// The value of a constraint, or nullptr when the row has none of that name.
  const std::string* Constraint(const char* name) const;
};

/// The pack's own files, beside its content.
constexpr const char* kPackManifestName = "pack-manifest.tsv";
constexpr const char* kPackProvenanceName = "pack-provenance.tsv";
constexpr const char* kPackHashListName = "content.sha256";

/// Reads the manifest's rows (tab-separated; "#" comments and blank lines
/// skipped). Rows that cannot be used are left out and each adds a finding.
std::vector<PackManifestRow> ParsePackManifest(const std::string& text, std::vector<PackFinding>* findings);

/// Checks the pack in dataDir and returns the findings in the order found.
/// installMovieDrivers (may be null) registers the movie drivers animations
/// decode through; the checker removes them again. Nothing is reported to
/// the error callback or written to the log while it runs.
std::vector<PackFinding> CheckPack(const std::string& dataDir, void (*installMovieDrivers)() = nullptr);

/// The "--check-data" run: one line per finding on out and a summary on
/// err. Exit code 1 on any finding, 0 otherwise, 2 when dataDir is not a
/// folder.
int RunPackCheck(const std::string& dataDir, void (*installMovieDrivers)(), std::FILE* out, std::FILE* err);
