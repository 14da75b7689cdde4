#pragma once
// Events: timed, ordered actions queued on event channels. Each channel runs
// its events one after the other, one step per frame; several channels run
// side by side. Channels are named by handles (numbers scripts can hold;
// 0 is none). Listeners are told when an event on a watched channel ends.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CxPauseResume.h"
#include "core/CxError.h"
#include "core/CxObject.h"
#include "core/CxString.h"

class CxInterpolator;
class CxEventChannel;

using CxChannelHandle = uint32_t;

class CxEvent : public CxObject, public CxError {
public:
  enum Flags : uint8_t {
    kDeleteWhenFinished = 0x01,
    kContinue = 0x02,  // the channel's next event starts in the same frame
  };

  CxEvent() = default;
  /// Takes the event out of its channel first.
  ~CxEvent() override;
  CxEvent(const CxEvent&) = delete;
  CxEvent& operator=(const CxEvent&) = delete;

  virtual void Reset() = 0;
  virtual void Begin() = 0;
  virtual bool IsStarted() const = 0;
  virtual void Abort() {}
  virtual bool IsDone() = 0;
  virtual void Pause() {}
  virtual void Resume() {}
  virtual bool IsPaused() const { return false; }
  virtual void OnFinished() {}
  virtual void OnRemoved() {}
  bool IsRunning() { return IsStarted() && !IsDone(); }

  /// Queues the event; 16 for a handle that names no channel.
  int Post(CxChannelHandle channel);
  /// OnRemoved, then out of its channel's queue.
  void Unqueue();

  CxChannelHandle GetChannel() const { return m_channel; }
  void SetChannel(CxChannelHandle channel) { m_channel = channel; }
  uint8_t GetFlags() const { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }
  void AddFlags(uint8_t flags) { m_flags |= flags; }
  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t value) { m_value = value; }

private:
  CxChannelHandle m_channel = 0;
  int32_t m_value = 0;
  uint8_t m_flags = 0;
};

/// Told when an event finishes on a watched channel. Listeners are ordered
/// by priority: −1 first, 0 last, others before the first of lower priority.
class CxEventListener {
public:
  explicit CxEventListener(int priority = 0x7FFFFFFF);
  virtual ~CxEventListener();
  CxEventListener(const CxEventListener&) = delete;
  CxEventListener& operator=(const CxEventListener&) = delete;

  /// True hides the event from the listeners behind this one.
  virtual bool OnEvent(CxChannelHandle channel, CxEvent* event) { return false; }

  void Watch(CxChannelHandle channel);
  void Unwatch(CxChannelHandle channel);
  bool Watches(CxChannelHandle channel) const;
  int GetPriority() const { return m_priority; }

private:
  int m_priority;
  std::vector<CxChannelHandle> m_channels;
};

/// Makes events from texts "<creator>.<name>(<arguments>)".
class CxEventCreator {
public:
  virtual ~CxEventCreator() = default;
  virtual std::unique_ptr<CxEvent> CreateEvent(const char* creator, const char* name,
                                               const std::vector<CxString>& arguments) = 0;
};

/// Receives commands (event names no creator knows as events).
class CCommandHandler {
public:
  virtual ~CCommandHandler() = default;
  virtual void OnCommand(const char* command, const std::vector<CxString>& arguments) = 0;
};

// --- channels ---------------------------------------------------------------

/// A new empty channel; 0 (error 1) when it cannot be made.
CxChannelHandle ElkCreateChannel();
int ElkDestroyChannel(CxChannelHandle channel);
int ElkFlushChannel(CxChannelHandle channel);
/// Like flush, but the current (front) event stays.
int ElkFlushRemainingEvents(CxChannelHandle channel);
/// True for 0 and for unknown handles too.
bool ElkIsChannelEmpty(CxChannelHandle channel);
void ElkPauseChannel(CxChannelHandle channel);
void ElkResumeChannel(CxChannelHandle channel);
bool ElkIsChannelPaused(CxChannelHandle channel);
bool ElkIsChannel(CxChannelHandle channel);
int ElkChannelEventCount(CxChannelHandle channel);
/// One pass over the active channels (the idle function's work).
void ElkProcessChannels();

// --- creating events from texts -------------------------------------------------

/// Registers creator under name (31 characters; replaces a definition of
/// the same name, case ignored). The creator is borrowed.
void ElkRegisterEventCreator(const char* name, CxEventCreator* creator);
void ElkRemoveEventCreator(CxEventCreator* creator);
/// Removes the definitions whose names match pattern ("*", "?").
void ElkRemoveEventCreators(const char* pattern);
CxEventCreator* ElkFindEventCreator(const char* name);

/// Splits "prefix.name(a, b)" into its parts; false when "." or "(" is missing.
bool ElkSplitEventText(const char* text, CxString* prefix, CxString* name, std::vector<CxString>* arguments);
/// Expands variables (when given), asks creator (when given), then the
/// definition named by the prefix. Error 13 "Event Create Procedure returned
/// NULL" when the definition made nothing.
std::unique_ptr<CxEvent> ElkCreateEvent(const char* text, const CxInterpolator* variables, CxEventCreator* creator);
