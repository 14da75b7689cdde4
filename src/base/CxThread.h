#pragma once
// A worker thread that calls its function back to back until asked to
// stop. The state word is the only field both threads touch.

#include <atomic>
#include <thread>

#include "core/CxError.h"
#include "core/CxObject.h"

class CxThread : public CxObject, public CxError {
public:
  /// Returns true to stop; must wait or sleep itself between calls.
  using Function = bool (*)(void* user);
  enum State { kRunning = 1, kStopRequested = 2, kStopped = 4 };

  CxThread(Function function = nullptr, void* user = nullptr) : m_function(function), m_user(user) {}
  ~CxThread() override { Stop(); }
  CxThread(const CxThread&) = delete;
  CxThread& operator=(const CxThread&) = delete;

  void SetFunction(Function function, void* user) {
    m_function = function;
    m_user = user;
  }
  /// 16 "No function specified for thread"; 13 "CreateThread failed".
  int Start();
  /// Requests a stop and waits until the thread has stopped.
  int Stop();
  void WaitUntilStopped();
  int GetState() const { return m_state.load(); }

private:
  void Loop();

  Function m_function;
  void* m_user;
  std::thread m_thread;
  std::atomic<int> m_state{kStopped};
};
