/*
 * Turns the program's words into a CommandLine. Each option is matched in turn, and an option with
 * a value takes the word after it. The first bad word stops parsing with a one-line message. Rules
 * that tie options together are checked only after every word is read, so where they sit on the
 * line never matters. SplitSettingName is also used by the start-up code when it applies each
 * --set.
 */
#include "game/CommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Reads a whole base-10 word as a number in low..high. Overflow (errno), trailing text such as
// "12ms" and out-of-range values all fail, and out is written only on success.
bool ParseNumber(const std::string& text, long low, long high, long* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

}  // namespace

const char* CommandLineUsage() {
  return "Usage: heartline [options]\n"
         "  --data DIR            the game's data folder (overrides Startup/InstallPath)\n"
         "  --options FILE        the options file to use instead of Heartline.ini\n"
         "  --set Section/Key=V   override one option for this run (repeatable)\n"
         "  --headless            run without a window or an audio device\n"
         "  --frames N            ask to quit after N frames\n"
         "  --fixed-step MS       advance the clock by exactly MS per frame\n"
         "  --record FILE         write this run's input and ticks to FILE for --replay\n"
         "  --replay FILE         play a recorded run headless; exit 3 where it diverges\n"
         "  --screenshot FILE     write the last presented frame to FILE as PNG\n"
         "  --audio-out FILE      with --headless or --replay: write what was heard to FILE as WAV\n"
         "  --check-data          check the data folder given by --data and exit:\n"
         "                        one line per finding, exit code 1 on any\n"
         "  --version             print the version and exit\n"
         "  --help                print this text and exit\n";
}

// The last slash splits, so "a/b/c" gives section "a/b" and key "c". A name with no slash, a
// leading slash ("/Key") or a trailing one ("Section/") fails and leaves both outputs untouched.
bool SplitSettingName(const std::string& name, std::string* section, std::string* key) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 >= name.size()) return false;
  *section = name.substr(0, slash);
  *key = name.substr(slash + 1);
  return true;
}

bool ParseCommandLine(const std::vector<std::string>& words, CommandLine* out, std::string* error) {
  *out = CommandLine();
  error->clear();
  // Index 0 is the program's name, so reading starts at 1.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Takes the next word as the value whatever it looks like, so "--data --headless" makes
    // "--headless" the data folder. Advancing i here keeps the loop from reading the value again
    // as an option.
    auto value = [&](std::string* into) {
      if (i + 1 >= words.size()) {
        *error = word + " needs a value";
        return false;
      }
      *into = words[++i];
      return true;
    };
    std::string text;
    // These flags do not stop parsing, so a later unknown word still fails the whole line.
    if (word == "--help" || word == "-h") {
      out->help = true;
    } else if (word == "--version") {
      out->version = true;
    } else if (word == "--headless") {
      out->headless = true;
    } else if (word == "--check-data") {
      out->checkData = true;
    } else if (word == "--data") {
      if (!value(&out->dataDir)) return false;
    } else if (word == "--options") {
      if (!value(&out->optionsFile)) return false;
    } else if (word == "--set") {
      if (!value(&text)) return false;
      const size_t equals = text.find('=');
      std::string section, key;
      // Only the text before the first "=" is checked, so a value may hold more of them:
      // "Game/Seed=a=b" keeps the value "a=b".
      if (equals == std::string::npos || !SplitSettingName(text.substr(0, equals), &section, &key)) {
        *error = "--set expects Section/Key=Value, not \"" + text + "\"";
        return false;
      }
      // The name is kept whole as "Section/Key" and is split again when the setting is applied.
      out->settings.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    } else if (word == "--frames") {
      long frames = 0;
      if (!value(&text) || !ParseNumber(text, 1, 1000000000L, &frames)) {
        // A missing value has already left its message from the lambda; only a bad number gets
        // this one.
        if (error->empty()) *error = "--frames expects a positive number, not \"" + text + "\"";
        return false;
      }
      out->frames = frames;
    } else if (word == "--fixed-step") {
      long step = 0;
      if (!value(&text) || !ParseNumber(text, 1, 1000, &step)) {
        if (error->empty()) *error = "--fixed-step expects 1 to 1000 milliseconds, not \"" + text + "\"";
        return false;
      }
      out->fixedStepMs = static_cast<int>(step);
    } else if (word == "--record" || word == "--replay" || word == "--screenshot" || word == "--audio-out") {
      // One branch serves four file options. A repeated option overwrites its earlier value.
      std::string* file = word == "--record"   ? &out->recordFile
                          : word == "--replay" ? &out->replayFile
                          : word == "--audio-out" ? &out->audioOutFile
                                               : &out->screenshotFile;
      if (!value(file)) return false;
      // An explicitly empty word, such as "", is refused.
      if (file->empty()) {
        *error = word + " needs a file name";
        return false;
      }
      // A replay is played on the null platform: no window, no audio device.
      if (word == "--replay") out->headless = true;
    } else {
      *error = "unknown option \"" + word + "\"";
      return false;
    }
  }
  // A player's run sends its sound to the device; only the null mixer's
  // output can be written.
  if (!out->audioOutFile.empty() && !out->headless) {
    *error = "--audio-out needs --headless or --replay";
    return false;
  }
  if (out->checkData && out->dataDir.empty()) {
    *error = "--check-data needs --data DIR, the folder to check";
    return false;
  }
  if (!out->recordFile.empty() && !out->replayFile.empty()) {
    *error = "--record and --replay cannot be used together";
    return false;
  }
  return true;
}
