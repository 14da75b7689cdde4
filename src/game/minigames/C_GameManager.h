#pragma once
// Runs the conversation mini-games at the tables, taking types from its
// queue first. Empty until the mini-games are written.

#include <vector>

#include "base/CxPauseResume.h"
#include "game/C_HeartlineControl.h"

class C_GameManager : public CxPauseResume, public C_ControlID {
public:
  C_GameManager() : C_ControlID(8) {}
  void QueueGame(int type) { m_queue.push_back(type); }
  const std::vector<int>& GetQueue() const { return m_queue; }
  void StopGame() {}
  void Update(int elapsedMs) { (void)elapsedMs; }
  void Clear() { m_queue.clear(); }

private:
  std::vector<int> m_queue;
};
