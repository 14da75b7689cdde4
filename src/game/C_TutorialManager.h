#pragma once
// The tutorial's state machine as every game room carries it. It is idle
// until Start (only the floor starts it, on a tutorial level): until then
// the events rooms report change nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CxString.h"

class CxDisplayObject;
class CxSprite;
class C_HintBox;

class C_TutorialManager {
public:
  struct stTrigger {
    CxString condition;  // an event name
    CxString data;       // empty or a kind name
    CxString next;       // a step name
  };

  C_TutorialManager();
  virtual ~C_TutorialManager();
  /// The room's hook for the game events the tutorial passes on; nothing here.
  virtual void OnTutorialGameEvent(int code) {}

  /// Begins at the step "start" with the room as the parent of its text box
  /// and arrows (borrowed).
  void StartTutorial(CxDisplayObject* owner);
  bool IsTutorialRunning() const { return m_running; }
  const CxString& GetTutorialStep() const { return m_step; }

  // The floor's reports; ignored while idle.
  void ReportEvent(int kind, const char* name);
  void ReportEvent(int kind, const char* name, CxDisplayObject* table, CxDisplayObject* item);
  void UpdateTutorial(int elapsedMs);
  /// Frees the text box, the arrows and the triggers.
  void ReleaseTutorial();

  bool AreRequestsPaused() const { return m_pauseRequests; }
  bool IsShopPaused() const { return m_pauseShop; }
  bool IsBarPaused() const { return m_pauseBar; }
  bool AreJokesPaused() const { return m_pauseJokes; }
  CxDisplayObject* GetSubjectTable() const { return m_subjectTable; }
  CxDisplayObject* GetSubjectItem() const { return m_subjectItem; }

protected:
  CxDisplayObject* m_owner = nullptr;  // the room, borrowed
  CxString m_startStep = "start";
  CxString m_step;
  bool m_pauseRequests = false, m_pauseShop = false, m_pauseBar = false, m_pauseJokes = false;
  int m_textElapsed = 0, m_textDuration = 0;
  int m_eventElapsed = 0, m_eventDelay = 0, m_pendingEvent = 0;
  std::unique_ptr<C_HintBox> m_textBox;
  CxDisplayObject* m_subjectTable = nullptr;  // borrowed from the floor
  CxDisplayObject* m_subjectItem = nullptr;   // borrowed from the floor
  CxDisplayObject* m_host = nullptr;          // the floor's objects, borrowed
  CxDisplayObject* m_bar = nullptr;
  CxDisplayObject* m_shop = nullptr;
  CxDisplayObject* m_busStation = nullptr;
  std::vector<std::unique_ptr<stTrigger>> m_triggers;
  std::vector<std::unique_ptr<CxSprite>> m_arrows;
  bool m_running = false;
};
