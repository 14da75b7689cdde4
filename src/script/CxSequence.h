#pragma once
// Event sequences: a list of events run one after the other on a private
// channel while the sequence holds its place on the outer channel; and the
// sequence file, a text format that describes one.

#include <memory>
#include <string>
#include <vector>

#include "core/CxString.h"
#include "script/CxEvent.h"

class CxInterpolator;

class CxSequence : public CxEvent {
public:
  CxSequence();
  /// Flushes the private channel, deletes the events and the channel.
  ~CxSequence() override;

  void Append(std::unique_ptr<CxEvent> event);
  /// Flushes and deletes every event.
  void Clear();
  int Count() const { return static_cast<int>(m_events.size()); }
  CxEvent* EventAt(int index) const { return m_events[static_cast<size_t>(index)].get(); }
  CxChannelHandle GetPrivateChannel() const { return m_private; }

  void Reset() override { m_started = false; }
  void Begin() override;
  bool IsStarted() const override { return m_started; }
  void Abort() override;
  bool IsDone() override { return ElkIsChannelEmpty(m_private); }
  void Pause() override { ElkPauseChannel(m_private); }
  void Resume() override { ElkResumeChannel(m_private); }
  bool IsPaused() const override { return ElkIsChannelPaused(m_private); }

private:
  std::vector<std::unique_ptr<CxEvent>> m_events;
  CxChannelHandle m_private;
  bool m_started = false;
};

/// One line of a sequence file as read, before any event is made.
struct CxSequenceLine {
  enum Kind { kEvent, kLua, kSequence };
  Kind kind = kEvent;
  std::string text;       // event text, script text or file name
  bool continues = false; // "continue" came before it
  bool dynamic = false;   // "Dynamic" came before it (events only)
  int line = 0;           // 1-based, for messages
};

/// What a sequence file says, and the lines it could not read.
struct CxSequenceRecord {
  std::vector<CxSequenceLine> lines;
  std::vector<std::pair<int, std::string>> problems;  // line, message
};

/// Parses sequence-file text: "#" comments, "continue", "Dynamic",
/// "Lua <script>", "Event <creator.name(args)>", "Sequence <file>" (quoted
/// when it holds spaces). Keywords ignore case; other lines are ignored.
CxSequenceRecord ElkParseSequenceText(const char* text, size_t length);

class CxEventSequenceFile : public CxSequence {
public:
  /// creator is borrowed; events are asked of it before the definitions.
  explicit CxEventSequenceFile(CxEventCreator* creator = nullptr) : m_creator(creator) {}

  /// Empties the sequence, then reads and builds it. Lines that make no
  /// event are logged with file and line and skipped. Returns the file's
  /// error (an unreadable file leaves an empty sequence, done at once).
  /// variables are borrowed by dynamic events and must outlive them.
  int Load(const char* path, const CxInterpolator* variables);
  const CxString& GetFileName() const { return m_fileName; }

private:
  CxEventCreator* m_creator;
  CxString m_fileName;
};
