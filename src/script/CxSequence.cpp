/*
 * Parses sequence text into a record of typed lines and problems, then builds events from it. Lua
 * lines become script events, event lines become dynamic or ordinary events, and sequence lines
 * load another file as a nested event. A CxSequence keeps its events in order and, on Begin, posts
 * each one to its private channel; Clear and Abort flush that channel. g_nesting bounds how deep
 * Load may recurse through nested files.
 */
#include "script/CxSequence.h"

#include <cstring>
#include <new>

#include "core/CxLog.h"
#include "core/CxFileSystem.h"
#include "script/CxEventKinds.h"
#include "script/CxInterpolator.h"

CxSequence::CxSequence() : m_private(ElkCreateChannel()) {}

CxSequence::~CxSequence() {
  // Clear flushes the channel, so it must run while the channel still exists.
  Clear();
  ElkDestroyChannel(m_private);
}

void CxSequence::Append(std::unique_ptr<CxEvent> event) {
  if (event) m_events.push_back(std::move(event));
}

void CxSequence::Clear() {
  // The channel is flushed before the events are destroyed, since Begin posted these same events
  // to it.
  ElkFlushChannel(m_private);
  m_events.clear();
  m_started = false;
}

void CxSequence::Begin() {
  for (const std::unique_ptr<CxEvent>& event : m_events) {
    // Owned events are reset, never deleted, when they finish.
    event->SetFlags(event->GetFlags() & ~kDeleteWhenFinished);
    event->Post(m_private);
  }
  m_started = true;
}

void CxSequence::Abort() { ElkFlushChannel(m_private); }

namespace {

// Matches keyword at p (case ignored); on success moves p past it and the
// spaces after it.
bool Keyword(const char*& p, const char* keyword) {
  const size_t length = std::strlen(keyword);
  // The keyword is compared over its own length only, with case ignored.
  if (strncasecmp(p, keyword, length) != 0) return false;
  p += length;
  while (*p == ' ' || *p == '\t') ++p;
  return true;
}

}  // namespace

CxSequenceRecord ElkParseSequenceText(const char* text, size_t length) {
  // Carriage returns become line feeds; the text is NUL-terminated for the scan.
  std::string buffer(text ? text : "", text ? length : 0);
  for (char& c : buffer) {
    if (c == '\r') c = '\n';
    // Embedded NULs become spaces, so strchr and strlen see the whole text instead of stopping
    // early.
    if (c == '\0') c = ' ';
  }
  CxSequenceRecord record;
  bool pendingContinue = false;
  bool pendingDynamic = false;
  int line = 1;
  const char* p = buffer.c_str();
  // Returns the text up to the next line feed and leaves p on it, so the main loop still counts
  // the line.
  auto restOfLine = [&p]() {
    const char* end = std::strchr(p, '\n');
    if (!end) end = p + std::strlen(p);
    std::string rest(p, end);
    p = end;
    return rest;
  };
  auto add = [&](CxSequenceLine::Kind kind, std::string value) {
    CxSequenceLine entry;
    entry.kind = kind;
    entry.text = std::move(value);
    entry.continues = pendingContinue;
    // Dynamic applies only to an event line, but both pending flags are consumed by the next added
    // line of any kind.
    entry.dynamic = pendingDynamic && kind == CxSequenceLine::kEvent;
    entry.line = line;
    record.lines.push_back(std::move(entry));
    pendingContinue = pendingDynamic = false;
  };
  while (*p) {
    if (*p == '\n') {
      ++line;
      ++p;
    } else if (*p == '#') {
      restOfLine();
    } else if (Keyword(p, "Dynamic")) {
      pendingDynamic = true;
    } else if (Keyword(p, "continue")) {
      pendingContinue = true;
    } else if (Keyword(p, "Lua")) {
      add(CxSequenceLine::kLua, restOfLine());
    } else if (Keyword(p, "Event")) {
      // The event text runs from p through the first ')' on the line, so "Event Wait(2) x" gives
      // "Wait(2)"; whatever follows is scanned again as if it started a line.
      const char* close = std::strchr(p, ')');
      const char* end = std::strchr(p, '\n');
      if (!close || (end && close > end)) {
        // No closing parenthesis on this line: the text has no end.
        record.problems.emplace_back(line, "event text without \")\": " + restOfLine());
        pendingContinue = pendingDynamic = false;
        // The loop resumes at the line feed that restOfLine stopped on.
        continue;
      }
      add(CxSequenceLine::kEvent, std::string(p, close + 1));
      p = close + 1;
    } else if (Keyword(p, "Sequence")) {
      std::string name;
      if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        const char* end = std::strchr(p + 1, '\n');
        if (!close || (end && close > end)) {
          record.problems.emplace_back(line, "file name without closing quote: " + restOfLine());
          continue;
        }
        name.assign(p + 1, close);
        p = close + 1;
      } else {
        // An unquoted name ends at the first space, tab or line feed.
        const char* stop = p;
        while (*stop && *stop != ' ' && *stop != '\t' && *stop != '\n') ++stop;
        name.assign(p, stop);
        p = stop;
      }
      add(CxSequenceLine::kSequence, name);
    } else {
      restOfLine();  // anything else: the line is ignored
    }
  }
  return record;
}

namespace {
// Files may include each other; a file that includes itself must not
// recurse until the stack runs out.
constexpr int kMaxNesting = 16;
int g_nesting = 0;
}  // namespace

int CxEventSequenceFile::Load(const char* path, const CxInterpolator* variables) {
  // Clearing first means a failed load leaves no events and no file name behind.
  Clear();
  m_fileName.Clear();
  // The refused load still returns 0 after logging, so the file that asked for it gets an empty
  // nested sequence.
  if (g_nesting >= kMaxNesting) {
    ElkLog("%s: sequence files nested more than %d deep; not loaded", path ? path : "", kMaxNesting);
    return SetErrorCode(0);
  }
  struct Nesting {
    // The guard decrements on every return below, error returns included.
    Nesting() { ++g_nesting; }
    ~Nesting() { --g_nesting; }
  } nesting;
  std::string contents;
  const int code = ElkFsReadWholeFile(path ? path : "", &contents);
  if (code != 0) return ReportError(code, "Could not open %s", path ? path : "");
  m_fileName = path;

  const CxSequenceRecord record = ElkParseSequenceText(contents.data(), contents.size());
  // Problems are only logged; the lines that did parse are still loaded.
  for (const auto& [line, message] : record.problems) ElkLog("%s:%d: %s", m_fileName.c_str(), line, message.c_str());
  for (const CxSequenceLine& entry : record.lines) {
    std::unique_ptr<CxEvent> event;
    switch (entry.kind) {
      case CxSequenceLine::kLua:
        event = std::make_unique<CxScriptEvent>(entry.text.c_str());
        break;
      case CxSequenceLine::kEvent:
        if (entry.dynamic)
          event = std::make_unique<CxDynamicEvent>(entry.text.c_str(), variables, m_creator);
        else
          event = ElkCreateEvent(entry.text.c_str(), variables, m_creator);
        break;
      case CxSequenceLine::kSequence: {
        std::unique_ptr<CxEventSequenceFile> nested(new (std::nothrow) CxEventSequenceFile(m_creator));
        if (!nested) return ReportError(kErrOutOfMemory, "Out of memory reading %s", m_fileName.c_str());
        // The file name is expanded with the variables, so a name such as "$dir/intro.seq" can
        // choose the file.
        const CxString name = variables ? variables->Expand(entry.text.c_str()) : CxString(entry.text.c_str());
        // The nested load's result is not checked; a nested file that fails to load still becomes
        // an event, with no events of its own.
        nested->Load(name, variables);
        event = std::move(nested);
        break;
      }
    }
    if (!event) {
      ElkLog("%s:%d: no event made from \"%s\"", m_fileName.c_str(), entry.line, entry.text.c_str());
      continue;
    }
    // kContinue is added to whatever flags the event already has.
    if (entry.continues) event->AddFlags(kContinue);
    Append(std::move(event));
  }
  return SetErrorCode(0);
}
