#pragma once
// The engine's own event kinds: notifications, waits, commands, timers,
// script lines and events created only when they run.

#include <memory>
#include <vector>

#include "base/CxTimer.h"
#include "core/CxString.h"
#include "script/CxEvent.h"

class CxInterpolator;

/// A notification: finishes as soon as it begins, so listeners receive it.
class CInfoEvent : public CxEvent {
public:
  explicit CInfoEvent(int32_t value = 0) { SetValue(value); }
  void Reset() override { m_started = m_paused = false; }
  void Begin() override { m_started = true; }
  bool IsStarted() const override { return m_started; }
  bool IsDone() override { return true; }
  void Pause() override { m_paused = true; }
  void Resume() override { m_paused = false; }
  bool IsPaused() const override { return m_paused; }

protected:
  bool m_started = false;
  bool m_paused = false;
};

/// Finishes when the watched channel is empty.
class CWaitForChannelEvent : public CInfoEvent {
public:
  explicit CWaitForChannelEvent(CxChannelHandle watched) : m_watched(watched) {}
  bool IsDone() override { return ElkIsChannelEmpty(m_watched); }

private:
  CxChannelHandle m_watched;
};

/// Hands a command to its handler when it begins; finishes at once.
class CCommandEvent : public CInfoEvent {
public:
  /// handler is borrowed (the application); nullptr drops the command.
  CCommandEvent(CCommandHandler* handler, const char* command, std::vector<CxString> arguments)
      : m_handler(handler), m_command(command), m_arguments(std::move(arguments)) {}
  void Begin() override;
  const CxString& GetCommand() const { return m_command; }
  const std::vector<CxString>& GetArguments() const { return m_arguments; }

private:
  CCommandHandler* m_handler;
  CxString m_command;
  std::vector<CxString> m_arguments;
};

/// Waits for a duration in milliseconds; pausing stops the time.
class CTimerEvent : public CxEvent {
public:
  explicit CTimerEvent(uint32_t duration) : m_duration(duration) {}
  void Reset() override;
  void Begin() override;
  bool IsStarted() const override { return m_started; }
  void Abort() override { m_timer.Stop(); }
  bool IsDone() override { return m_timer.IsRunning() && m_timer.HasEnd() && m_timer.Remaining() <= 0; }
  void Pause() override { m_timer.Pause(); }
  void Resume() override { m_timer.Resume(); }
  bool IsPaused() const override { return m_timer.GetPauseCount() > 0; }
  uint32_t GetDuration() const { return m_duration; }

protected:
  CxTimer m_timer;
  uint32_t m_duration;
  bool m_started = false;
};

/// A timer event that also runs a script text every interval while it waits.
class CxLuaTimerEvent : public CTimerEvent, public CxTimerListener {
public:
  CxLuaTimerEvent(uint32_t duration, uint32_t interval, const char* script);
  void Reset() override;
  void Begin() override;
  void Abort() override;
  void Pause() override;
  void Resume() override;
  void OnTimer(CxTimerCallBack* timer) override;

private:
  CxTimerCallBack m_inner;
  CxString m_script;
};

/// Runs a script text when it begins; finishes at once.
class CxScriptEvent : public CxEvent {
public:
  explicit CxScriptEvent(const char* script) : m_script(script) {}
  void Reset() override { m_started = false; }
  void Begin() override;
  bool IsStarted() const override { return m_started; }
  bool IsDone() override { return m_started; }
  const CxString& GetScript() const { return m_script; }

private:
  CxString m_script;
  bool m_started = false;
};

/// Holds an event text and creates the real event only when it begins, so
/// variables are read when the event runs.
class CxDynamicEvent : public CxEvent {
public:
  /// variables and creator are borrowed and must outlive the event.
  CxDynamicEvent(const char* text, const CxInterpolator* variables, CxEventCreator* creator)
      : m_text(text), m_variables(variables), m_creator(creator) {}
  void Reset() override;
  void Begin() override;
  bool IsStarted() const override { return m_begun; }
  void Abort() override;
  bool IsDone() override { return !m_real || m_real->IsDone(); }
  void Pause() override;
  void Resume() override;
  bool IsPaused() const override { return m_real && m_real->IsPaused(); }
  void OnFinished() override;
  CxEvent* GetRealEvent() const { return m_real.get(); }

private:
  CxString m_text;
  const CxInterpolator* m_variables;
  CxEventCreator* m_creator;
  std::unique_ptr<CxEvent> m_real;
  bool m_begun = false;  // Begin ran, even when it made nothing
};
