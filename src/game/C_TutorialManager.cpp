/*
 * Tracks one tutorial run. StartTutorial clears its timers, pending event, pause flags and
 * subjects and begins at the start step. ReportEvent and UpdateTutorial act only while the run is
 * on, and ReleaseTutorial frees the text box, arrows and triggers and ends the run.
 */
#include "game/C_TutorialManager.h"

#include "game/C_HintBox.h"
#include "graphics/CxSprite.h"

C_TutorialManager::C_TutorialManager() = default;
C_TutorialManager::~C_TutorialManager() = default;

void C_TutorialManager::StartTutorial(CxDisplayObject* owner) {
  m_owner = owner;
  m_textElapsed = m_textDuration = 0;
  m_eventElapsed = m_eventDelay = m_pendingEvent = 0;
  m_pauseRequests = m_pauseShop = m_pauseBar = m_pauseJokes = false;
  m_subjectTable = m_subjectItem = nullptr;
  m_step = m_startStep;
  m_running = true;
}

void C_TutorialManager::ReportEvent(int kind, const char* name) { ReportEvent(kind, name, nullptr, nullptr); }

void C_TutorialManager::ReportEvent(int kind, const char* name, CxDisplayObject* table, CxDisplayObject* item) {
  if (!m_running) return;
  // A null table or item keeps the subject reported earlier.
  if (table) m_subjectTable = table;
  if (item) m_subjectItem = item;
  (void)kind;
  (void)name;
}

void C_TutorialManager::UpdateTutorial(int elapsedMs) {
  if (!m_running) return;
  (void)elapsedMs;
}

void C_TutorialManager::ReleaseTutorial() {
  m_textBox.reset();
  m_arrows.clear();
  m_triggers.clear();
  m_running = false;
}
