/*
 * Turns an event's name and text arguments into an event. Media names go to CreateMediaEvent, and
 * a few names become timers, nested sequence files, notifications or channel waits. Every other
 * name becomes a command for the handler. Numeric arguments are read with ElkEventArgumentToInt.
 */
#include "script/CxSystemEvents.h"

#include <cstdlib>

#include "core/CxRandom.h"
#include "script/CxEventKinds.h"
#include "script/CxSequence.h"

// strtol also skips leading blanks and takes a sign, so " -5" gives -5; the long result is cast to
// int.
int ElkEventArgumentToInt(const CxString& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

bool CxSystemEventCreator::IsMediaEventName(const char* name) {
  static const char* const kNames[] = {"PlaySound", "PlayThisSound", "StartSound", "StartThisSound",
                                       "PlaySoundIfChannelEmpty", "StartSoundIfChannelEmpty", "PlayMovie"};
  for (const char* known : kNames)
    if (ElkCompareNoCase(known, name) == 0) return true;
  return false;
}

std::unique_ptr<CxEvent> CxSystemEventCreator::CreateEvent(const char*, const char* name,
                                                           const std::vector<CxString>& arguments) {
  const CxString event(name);
  const size_t count = arguments.size();
  // Media names are caught before any other name, so a media name that the override does not make
  // yields nullptr and never becomes a command.
  if (IsMediaEventName(name)) return CreateMediaEvent(name, arguments);
  if (event.EqualsNoCase("Sleep")) {
    if (count < 1) return nullptr;
    return std::make_unique<CTimerEvent>(static_cast<uint32_t>(ElkEventArgumentToInt(arguments[0])));
  }
  if (event.EqualsNoCase("SleepRandomRange")) {
    if (count < 2) return nullptr;
    const int low = ElkEventArgumentToInt(arguments[0]);
    const int high = ElkEventArgumentToInt(arguments[1]);
    return std::make_unique<CTimerEvent>(static_cast<uint32_t>(CxRandom::Range(low, high)));
  }
  if (event.EqualsNoCase("Sequence")) {
    if (count < 1) return nullptr;
    auto sequence = std::make_unique<CxEventSequenceFile>(nullptr);
    // With several files one is picked at random: three arguments give the index
    // CxRandom::Range(0, 2). The sequence is returned whatever Load returns.
    const CxString& file = arguments[static_cast<size_t>(CxRandom::Range(0, static_cast<int>(count) - 1))];
    sequence->Load(file, m_variables);
    return sequence;
  }
  if (event.EqualsNoCase("Notify")) {
    if (count != 1) return nullptr;
    return std::make_unique<CInfoEvent>(ElkEventArgumentToInt(arguments[0]));
  }
  if (event.EqualsNoCase("WaitForChannel")) {
    if (count < 1) return nullptr;
    return std::make_unique<CWaitForChannelEvent>(static_cast<CxChannelHandle>(ElkEventArgumentToInt(arguments[0])));
  }
  // Unknown names, with any number of arguments, become commands for the borrowed handler.
  return std::make_unique<CCommandEvent>(m_handler, name, arguments);
}
