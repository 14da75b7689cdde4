#pragma once
// The words the program understands on its command line: where the data is,
// which options apply, and how to run without a window for tests and scripts.

#include <string>
#include <utility>
#include <vector>

struct CommandLine {
  std::string dataDir;                                          // --data DIR
  std::string optionsFile;                                      // --options FILE
  std::vector<std::pair<std::string, std::string>> settings;    // --set Section/Key=Value: ("Section/Key", "Value")
  bool headless = false;                                        // --headless
  long frames = 0;                                              // --frames N
  int fixedStepMs = 0;                                          // --fixed-step MS
  std::string recordFile;                                       // --record FILE
  std::string replayFile;                                       // --replay FILE (implies --headless)
  std::string screenshotFile;                                   // --screenshot FILE
  std::string audioOutFile;                                     // --audio-out FILE (runs without a player only)
  bool checkData = false;                                       // --check-data: check the pack in --data DIR
  bool help = false;
  bool version = false;
};

/// Parses argv[1..]. On failure returns false with a one-line message in error.
bool ParseCommandLine(const std::vector<std::string>& words, CommandLine* out, std::string* error);

/// The text printed by --help.
const char* CommandLineUsage();

/// Splits "Section/Key" at its last "/" (sections hold dots, never slashes).
bool SplitSettingName(const std::string& name, std::string* section, std::string* key);
