/*
 * Reads and writes the replay text. It has a header with the magic word and version, then run
 * settings (seed, start tick, frame limit, options). After those come iterations, one per "i" line
 * or a batch per "r" line, then "check" lines and "end". Parse fills the ticks, the messages keyed
 * by iteration and the checkpoints, and resets everything on the first bad line. Format writes
 * them back and folds message-free iterations with equal steps into "r" lines.
 */
#include "game/InputRecording.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "base/CxKeyCodes.h"

namespace {

constexpr const char* kMagic = "heartline-replay";

// Kind names as the enumeration spells them, in its order.
constexpr const char* kKindNames[] = {
    "Activate", "ActivateApp", "Size",  "Move", "Paint", "Close", "KeyDown", "KeyUp",     "Char",     "MouseMove", "LDown", "LUp",
    "LDbl",     "MDown",       "MUp",   "MDbl", "RDown", "RUp",   "RDbl",    "Wheel",     "Timer",    "DropFiles", "Quit",
};
// The static_assert ties the table's length to the enumeration. A kind's number is its index here,
// so the order must stay in step with the enum.
constexpr int kKindCount = static_cast<int>(sizeof(kKindNames) / sizeof(kKindNames[0]));
static_assert(kKindCount == CxMessage::Quit + 1, "one name per message kind");

bool IsKeyKind(CxMessage::Kind kind) {
  return kind == CxMessage::KeyDown || kind == CxMessage::KeyUp || kind == CxMessage::Char;
}

// "%", blanks (when asked) and control bytes become %XX; everything else,
// UTF-8 included, stays readable.
std::string Escape(const std::string& text, bool blanks) {
  std::string out;
  for (unsigned char c : text) {
    // Each escape is "%" plus two upper-case hex digits. With blanks on, "a b" becomes "a%20b",
    // and "%" always becomes "%25", so Unescape can read it back.
    if (c == '%' || c < 0x20 || c == 0x7F || (blanks && c == ' ')) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // An escape needs two more characters. A "%4" at the end, or a non-hex digit as in "%G1",
    // fails the whole word; lower-case digits are accepted.
    if (i + 2 >= text.size()) return false;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    *out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// Splits at spaces and tabs. Runs of them yield no empty words, so every word has a first
// character.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ReadSigned(const std::string& text, long long low, long long high, long long* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool ReadTick(const std::string& text, uint32_t* out) {
  long long value = 0;
  // A leading digit is required, so "-1", "+5" and " 7", which strtoll would accept, are refused.
  // The range is the full 32-bit unsigned span.
  if (text.empty() || text[0] < '0' || text[0] > '9' || !ReadSigned(text, 0, 0xFFFFFFFFll, &value)) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

bool ReadHash(const std::string& text, uint64_t* out) {
  // At most 16 hex digits, so the 64-bit value cannot overflow; shorter text reads as if
  // zero-padded on the left.
  if (text.empty() || text.size() > 16) return false;
  uint64_t value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  *out = value;
  return true;
}

std::string HashText(uint64_t hash) {
  char text[20];
  // Always 16 lower-case digits with leading zeros, which ReadHash reads back. Twenty bytes leave
  // room for the terminator.
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

}  // namespace

std::string FormatInputMessage(const CxMessage& m) {
  const int kind = static_cast<int>(m.kind);
  // A kind outside the table is written as "Quit".
  std::string out = kind >= 0 && kind < kKindCount ? kKindNames[kind] : "Quit";
  auto field = [&out](const char* name, long long value) {
    // Fields equal to zero are left out of the text.
    if (value != 0) out += " " + std::string(name) + "=" + std::to_string(value);
  };
  const char* keyName = IsKeyKind(m.kind) ? ElkKeyNameFromCode(m.a) : nullptr;
  // A missing or empty name, or one that reads back as a different code, is written as a= instead.
  // Blanks inside a name are escaped so it stays one word.
  if (keyName && keyName[0]) {
    int code = 0;
    // Only a name that reads back as the same code stands for it.
    if (ElkKeyCodeFromName(keyName, &code) && code == m.a) out += " key=" + Escape(keyName, true);
    else field("a", m.a);
  } else {
    field("a", m.a);
  }
  field("b", m.b);
  field("x", m.x);
  field("y", m.y);
  field("buttons", m.buttons);
  // Each dropped file becomes its own file= word, escaped the same way.
  for (const std::string& file : m.files) out += " file=" + Escape(file, true);
  return out;
}

// Reads from words[first]: the kind name, then name=value fields in any order, each unescaped
// before use. A repeated field keeps its last value, except file=, which adds one file each time.
bool ParseInputMessage(const std::vector<std::string>& words, size_t first, CxMessage* message, std::string* error) {
  *message = CxMessage();
  if (first >= words.size()) {
    *error = "missing message kind";
    return false;
  }
  const std::string& kindName = words[first];
  const auto found = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                  [&](const char* name) { return kindName == name; });
  if (found == std::end(kKindNames)) {
    *error = "unknown message kind \"" + kindName + "\"";
    return false;
  }
  message->kind = static_cast<CxMessage::Kind>(found - std::begin(kKindNames));
  for (size_t i = first + 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) {
      *error = "expected field=value, not \"" + word + "\"";
      return false;
    }
    const std::string name = word.substr(0, equals);
    std::string value;
    if (!Unescape(word.substr(equals + 1), &value)) {
      *error = "bad %-escape in \"" + word + "\"";
      return false;
    }
    if (name == "file") {
      message->files.push_back(value);
      continue;
    }
    if (name == "key") {
      int code = 0;
      if (!ElkKeyCodeFromName(value.c_str(), &code)) {
        *error = "unknown key name \"" + value + "\"";
        return false;
      }
      message->a = code;
      continue;
    }
    long long number = 0;
    const bool isButtons = name == "buttons";
    // buttons spans 0 to 4294967295; a, b, x and y are signed 32-bit. The field's name is checked
    // only after its number, so an unknown field with a bad value reports the number.
    if (!ReadSigned(value, isButtons ? 0 : INT32_MIN, isButtons ? UINT32_MAX : INT32_MAX, &number)) {
      *error = "\"" + word + "\" needs a 32-bit number";
      return false;
    }
    if (name == "a") message->a = static_cast<int32_t>(number);
    else if (name == "b") message->b = static_cast<int32_t>(number);
    else if (name == "x") message->x = static_cast<int32_t>(number);
    else if (name == "y") message->y = static_cast<int32_t>(number);
    else if (isButtons) message->buttons = static_cast<uint32_t>(number);
    else {
      *error = "unknown message field \"" + name + "\"";
      return false;
    }
  }
  return true;
}

// Binary search over m_messages, which AddIteration keeps in rising iteration order. Returns
// nullptr when that iteration had no message.
const CxMessage* InputRecording::MessageAt(long iteration) const {
  const auto it = std::lower_bound(m_messages.begin(), m_messages.end(), iteration,
                                   [](const std::pair<long, CxMessage>& entry, long n) { return entry.first < n; });
  return it != m_messages.end() && it->first == iteration ? &it->second : nullptr;
}

void InputRecording::AddIteration(uint32_t tick, const CxMessage* message) {
  m_ticks.push_back(tick);
  // The message is keyed by IterationCount() taken after its tick is pushed, the same numbering
  // Format walks from 1.
  if (message) m_messages.emplace_back(IterationCount(), *message);
}

bool InputRecording::Parse(const std::string& text, std::string* error) {
  *this = InputRecording();
  error->clear();
  bool sawHeader = false;
  size_t lineStart = 0;
  // Because lineStart may equal text.size(), the piece after the last newline is read even when it
  // is empty. A trailing "\r" is dropped so CRLF files read the same.
  for (long lineNumber = 1; lineStart <= text.size(); ++lineNumber) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::string line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    auto fail = [&](const std::string& reason) {
      *error = "line " + std::to_string(lineNumber) + ": " + reason;
      *this = InputRecording();
      return false;
    };
    const std::vector<std::string> words = Words(line);
    // Blank lines and lines whose first word starts with "#" are skipped anywhere, even before the
    // header.
    if (words.empty() || words[0][0] == '#') continue;
    const std::string& verb = words[0];

    // The first line that counts must be the magic word followed by a version equal to kVersion.
    if (!sawHeader) {
      long long version = 0;
      if (verb != kMagic || words.size() != 2 || !ReadSigned(words[1], 0, INT32_MAX, &version))
        return fail("not a replay file (expected \"" + std::string(kMagic) + " " + std::to_string(kVersion) + "\")");
      if (version != kVersion)
        return fail("replay version " + words[1] + " is not supported (this program reads " +
                    std::to_string(kVersion) + ")");
      sawHeader = true;
      continue;
    }
    // After "end" no more iterations may come; checks and settings still may.
    if (endIteration >= 0 && (verb == "i" || verb == "r")) return fail("iterations after \"end\"");

    if (verb == "seed") {
      uint32_t value = 0;
      if (words.size() != 2 || !ReadTick(words[1], &value)) return fail("\"seed\" needs a number 0 to 4294967295");
      seed = value;
    } else if (verb == "start") {
      long long wall = 0;
      if (words.size() < 2 || words.size() > 3 || !ReadTick(words[1], &startTick) ||
          (words.size() == 3 && !ReadSigned(words[2], 0, INT64_MAX, &wall)))
        return fail("\"start\" needs a tick and optionally the wall-clock seconds");
      if (words.size() == 3) startWall = static_cast<std::time_t>(wall);
    } else if (verb == "frames") {
      long long value = 0;
      if (words.size() != 2 || !ReadSigned(words[1], 0, 1000000000ll, &value))
        return fail("\"frames\" needs a number 0 to 1000000000");
      frameLimit = static_cast<long>(value);
    } else if (verb == "set") {
      // The rest of the line after "set ", blanks kept: values such as "0, 0, 9, 9".
      size_t at = line.find("set") + 3;
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      std::string setting;
      const std::string rest = line.substr(at);
      if (!Unescape(rest, &setting)) return fail("bad %-escape in \"set\"");
      const size_t equals = setting.find('=');
      // The slash is searched only before the "=", so the value may hold slashes: "Video/Size=a/b"
      // keeps the value "a/b".
      const size_t slash = equals == std::string::npos ? std::string::npos : setting.rfind('/', equals);
      if (equals == std::string::npos || slash == std::string::npos || slash == 0 || slash + 1 >= equals)
        return fail("\"set\" expects Section/Key=Value");
      settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    } else if (verb == "i") {
      // "+N": N ms after the iteration before (or after the start).
      uint32_t tick = 0;
      const bool relative = words.size() >= 2 && words[1][0] == '+';
      if (words.size() < 2 || !ReadTick(relative ? words[1].substr(1) : words[1], &tick))
        return fail("\"i\" needs the iteration's tick or +ms");
      // With start 1000, "i +16" gives 1016 and a second "i +16" gives 1032. Sums wrap modulo 2^32
      // as uint32_t arithmetic.
      if (relative) tick += m_ticks.empty() ? startTick : m_ticks.back();
      // The limit is checked before the tick is added, so a recording never holds more than
      // kMaxIterations.
      if (IterationCount() >= kMaxIterations) return fail("too many iterations");
      CxMessage message;
      std::string reason;
      // Any words after the tick form one message; without them the iteration carries none.
      if (words.size() > 2 && !ParseInputMessage(words, 2, &message, &reason)) return fail(reason);
      AddIteration(tick, words.size() > 2 ? &message : nullptr);
    } else if (verb == "r") {
      long long count = 0, step = 0;
      if (words.size() != 3 || !ReadSigned(words[1], 1, kMaxIterations, &count) ||
          !ReadSigned(words[2], 0, 0xFFFFFFFFll, &step))
        return fail("\"r\" needs a count of iterations and their step in ms");
      // Written as a subtraction so that count plus the current total cannot overflow. Each new
      // tick is step ms after the one before, starting from the last tick or startTick.
      if (count > kMaxIterations - IterationCount()) return fail("too many iterations");
      uint32_t tick = m_ticks.empty() ? startTick : m_ticks.back();
      for (long long k = 0; k < count; ++k) {
        tick += static_cast<uint32_t>(step);
        m_ticks.push_back(tick);
      }
    } else if (verb == "check") {
      InputCheckpoint check;
      long long iteration = 0;
      if (words.size() < 3 || !ReadSigned(words[1], 0, kMaxIterations, &iteration))
        return fail("\"check\" needs an iteration and room= or frame=");
      check.iteration = static_cast<long>(iteration);
      for (size_t k = 2; k < words.size(); ++k) {
        const std::string& word = words[k];
        if (word.rfind("room=", 0) == 0) {
          check.checkRoom = true;
          const std::string value = word.substr(5);
          // room=- sets checkRoom with an empty room, which Format writes back as "-". A room
          // really named "-" arrives as "%2D".
          if (value != "-" && !Unescape(value, &check.room)) return fail("bad %-escape in \"" + word + "\"");
        } else if (word.rfind("frame=", 0) == 0) {
          check.checkFrame = true;
          if (!ReadHash(word.substr(6), &check.frameHash)) return fail("frame= needs up to 16 hex digits");
        } else {
          return fail("unknown check \"" + word + "\"");
        }
      }
      checkpoints.push_back(check);
    } else if (verb == "end") {
      long long value = 0;
      if (words.size() != 2 || !ReadSigned(words[1], 0, kMaxIterations, &value))
        return fail("\"end\" needs the iteration count");
      // end must equal the iterations read so far: "end 5" after four iterations fails.
      if (value != IterationCount())
        return fail("\"end " + words[1] + "\" but " + std::to_string(IterationCount()) + " iterations were given");
      endIteration = static_cast<long>(value);
    } else {
      return fail("unknown line \"" + verb + "\"");
    }
  }
  // A text holding only blanks and comments never saw a header, so it is refused too.
  if (!sawHeader) {
    *error = "line 1: not a replay file (empty)";
    return false;
  }
  // stable_sort keeps file order among checks on the same iteration; Format's flushChecks needs
  // rising iterations.
  std::stable_sort(checkpoints.begin(), checkpoints.end(),
                   [](const InputCheckpoint& a, const InputCheckpoint& b) { return a.iteration < b.iteration; });
  return true;
}

std::string InputRecording::Format() const {
  std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
  out += "# Played by heartline --replay FILE --data DIR; \"i\" and \"r\" lines are main-loop iterations.\n";
  out += "seed " + std::to_string(seed) + "\n";
  out += "start " + std::to_string(startTick) + " " + std::to_string(static_cast<long long>(startWall)) + "\n";
  if (frameLimit > 0) out += "frames " + std::to_string(frameLimit) + "\n";
  // Blanks stay unescaped because Parse takes the whole rest of a set line.
  for (const auto& [name, value] : settings) out += "set " + Escape(name + "=" + value, false) + "\n";

  size_t nextMessage = 0;
  size_t nextCheck = 0;
  // Writes each checkpoint not yet written whose iteration is at most upTo. Each check thus
  // follows the line of its iteration, and those at iteration 0 come before the first.
  auto flushChecks = [&](long upTo) {
    for (; nextCheck < checkpoints.size() && checkpoints[nextCheck].iteration <= upTo; ++nextCheck) {
      const InputCheckpoint& c = checkpoints[nextCheck];
      out += "check " + std::to_string(c.iteration);
      // "-" is no room; a room really named "-" is escaped.
      if (c.checkRoom) out += " room=" + (c.room.empty() ? std::string("-") : c.room == "-" ? "%2D" : Escape(c.room, true));
      if (c.checkFrame) out += " frame=" + HashText(c.frameHash);
      out += "\n";
    }
  };
  flushChecks(0);
  uint32_t previous = startTick;
  const long count = IterationCount();
  // n advances by one "i" line or by a whole "r" run. previous holds the tick the next step is
  // measured from.
  for (long n = 1; n <= count;) {
    const bool hasMessage = nextMessage < m_messages.size() && m_messages[nextMessage].first == n;
    if (!hasMessage) {
      // A run of iterations without messages, each the same step after the one before.
      const uint32_t step = TickAt(n) - previous;
      long run = 1;
      // The run stops before an iteration with a message, or once it covers a pending check, so
      // that check is written right after the run. Example: start 84, ticks 100, 116, 132, 148 and
      // a check at iteration 2 give "r 2 16", the check, then "r 2 16".
      while (n + run <= count && TickAt(n + run) - TickAt(n + run - 1) == step &&
             !(nextMessage < m_messages.size() && m_messages[nextMessage].first == n + run) &&
             !(nextCheck < checkpoints.size() && checkpoints[nextCheck].iteration < n + run))
        ++run;
      if (run > 1) {
        out += "r " + std::to_string(run) + " " + std::to_string(step) + "\n";
        n += run;
        previous = TickAt(n - 1);
        flushChecks(n - 1);
        continue;
      }
    }
    // A lone iteration, or one with a message, is written with its absolute tick, never as "+ms".
    out += "i " + std::to_string(TickAt(n));
    if (hasMessage) out += " " + FormatInputMessage(m_messages[nextMessage++].second);
    out += "\n";
    previous = TickAt(n);
    flushChecks(n);
    ++n;
  }
  // Checks beyond the last iteration are still written, after every iteration line.
  flushChecks(kMaxIterations);
  // The end line is written only when endIteration is not negative.
  if (endIteration >= 0) out += "end " + std::to_string(endIteration) + "\n";
  return out;
}
