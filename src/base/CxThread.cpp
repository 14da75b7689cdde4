/*
 * Runs the function on a worker thread until it returns true or a stop is requested. Start stops
 * any earlier thread first, and Stop waits for the worker to set kStopped before joining.
 */
#include "base/CxThread.h"

#include <system_error>

#include "base/CxClock.h"

int CxThread::Start() {
  Stop();
  if (!m_function) return ReportError(kErrInvalidArgument, "No function specified for thread");
  // Set before the thread starts, so Loop's first check sees kRunning.
  m_state = kRunning;
  try {
    m_thread = std::thread(&CxThread::Loop, this);
  } catch (const std::system_error&) {
    m_state = kStopped;
    return ReportError(kErrUnknown, "CreateThread failed");
  }
  return SetErrorCode(0);
}

int CxThread::Stop() {
  if (!m_thread.joinable()) return SetErrorCode(0);
  // When the worker has already stopped itself, kStopped is kept, since overwriting it would make
  // the wait below spin forever.
  if (m_state.load() != kStopped) m_state = kStopRequested;
  WaitUntilStopped();
  m_thread.join();
  return SetErrorCode(0);
}

void CxThread::WaitUntilStopped() {
  // Real sleep: the worker does not move a test's manual clock.
  while (m_state.load() != kStopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CxThread::Loop() {
  while (m_state.load() == kRunning) {
    if (m_function(m_user)) break;
  }
  m_state = kStopped;
}
