#include "script/CxEventKinds.h"

#include "base/CxClock.h"
#include "script/CxLuaEngine.h"

void CCommandEvent::Begin() {
  m_started = true;
  if (m_handler) m_handler->OnCommand(m_command, m_arguments);
}

void CTimerEvent::Reset() {
  m_timer.Stop();
  m_started = false;
}

void CTimerEvent::Begin() {
  m_started = true;
  m_timer.Start(m_duration);
}

CxLuaTimerEvent::CxLuaTimerEvent(uint32_t duration, uint32_t interval, const char* script)
    : CTimerEvent(duration), m_inner(this, interval), m_script(script) {}

void CxLuaTimerEvent::Reset() {
  CTimerEvent::Reset();
  m_inner.Stop();
}

void CxLuaTimerEvent::Begin() {
  CTimerEvent::Begin();
  m_inner.Start(CxTimer::kNoEnd);
  // The first firing comes one interval after the start, not at once.
  m_inner.SetLastFire(ElkClock().Ticks());
}

void CxLuaTimerEvent::Abort() {
  CTimerEvent::Abort();
  m_inner.Stop();
}

void CxLuaTimerEvent::Pause() {
  CTimerEvent::Pause();
  m_inner.Pause();
}

void CxLuaTimerEvent::Resume() {
  CTimerEvent::Resume();
  m_inner.Resume();
}

void CxLuaTimerEvent::OnTimer(CxTimerCallBack*) {
  if (CxLuaEngine* engine = CxLuaEngine::Current()) engine->RunString(m_script);
}

void CxScriptEvent::Begin() {
  m_started = true;
  // A script error is logged by the engine; the event still finishes.
  if (CxLuaEngine* engine = CxLuaEngine::Current()) engine->RunString(m_script);
}

void CxDynamicEvent::Reset() {
  m_real.reset();
  m_begun = false;
}

void CxDynamicEvent::Begin() {
  m_begun = true;
  m_real = ElkCreateEvent(m_text, m_variables, m_creator);
  if (m_real) m_real->Begin();
}

void CxDynamicEvent::Abort() {
  if (m_real) m_real->Abort();
}

void CxDynamicEvent::Pause() {
  if (m_real) m_real->Pause();
}

void CxDynamicEvent::Resume() {
  if (m_real) m_real->Resume();
}

void CxDynamicEvent::OnFinished() {
  if (!m_real) return;
  m_real->OnFinished();
  // Listeners are told about this wrapper: carry the real event's value
  // (a notification's number) over before the real event goes.
  SetValue(m_real->GetValue());
  m_real.reset();
}
