/*
 * Runs the shared life of a game room: the current-room pointer, the room's sounds, a state
 * machine that can switch now or after a delay, a throttled tick that reports real elapsed time,
 * and pausing. Loading registers the room, loads its sounds, hooks up the state movie, seeds the
 * random generator and enters the loaded state. Unloading stops both timers, drops any pending
 * state and leaves the room in the unloaded state. The state timer and the state movie both end in
 * SetState, so every state change reaches OnStateChange.
 */
#include "game/CBaseWindow.h"

#include "app/CxGameApp.h"
#include "base/CxClock.h"
#include "core/CxRandom.h"
#include "graphics/CxDisplayTree.h"
#include "game/CHeartlineApp.h"
#include "game/CLocalizedDialog.h"
#include "orb/COrbButton.h"
#include "script/CxEvent.h"

CBaseWindow* CBaseWindow::s_currentRoom = nullptr;
int CBaseWindow::s_effectVolume = 127;

// The room built last is current until a room loads.
CBaseWindow::CBaseWindow() : m_stateTimer(this), m_frameTimer(nullptr) { s_currentRoom = this; }

CBaseWindow::~CBaseWindow() {
  // Clears the pointer only if no other room has taken it since.
  if (s_currentRoom == this) s_currentRoom = nullptr;
  m_stateTimer.Stop();
  m_frameTimer.Stop();
  m_stateMovie.SetMovieListener(nullptr);
  m_stateMovie.Detach();
}

void CBaseWindow::LoadRoomSounds() {
  // Checks with Find before adding, so a reload never adds a sound twice.
  for (const char* file : {"Common/sfx_click.wav", "Common/sfx_rollover.wav", "Common/sfx_back_btn.wav"})
    if (!m_sounds.Find(file)) AddSound(file);
}

C_Wave* CBaseWindow::AddSound(const char* file, int category) { return m_sounds.Add(file, category, s_effectVolume); }

void CBaseWindow::SetState(int state) {
  // Returning early also leaves any pending state in place, so it can still fire later.
  if (state == GetRoomState()) return;
  m_stateTimer.Stop();
  m_pendingState = kNoState;
  SetRoomState(state);
  OnStateChange(state);
}

void CBaseWindow::SetStateAfter(int state, uint32_t ms) {
  m_stateTimer.Stop();
  m_pendingState = state;
  m_stateTimer.SetInterval(CxTimer::kNoEnd);
  m_stateTimer.Start(ms);
}

int CBaseWindow::OnRoomInit() {
  m_result = -2;
  return COrbWindow::OnRoomInit();
}

int CBaseWindow::OnRoomLoad() {
  // Every room is built at start-up: the room that loads is the current one.
  s_currentRoom = this;
  COrbWindow::OnRoomLoad();
  LoadRoomSounds();
  m_sounds.SetVolumeAll(s_effectVolume);
  // Zero marks that there is no previous tick, so the first tick after a load gets 0 ms.
  m_lastTick = 0;
  m_elapsed = 0;
  if (!m_pauseButton) m_pauseButton = FindButton("Pause");
  m_stateMovie.SetMovieListener(this);
  m_stateMovie.SetNotifyTarget(this);
  m_stateMovie.AttachTo(this);
  CxRandom::Seed(ElkClock().Ticks());
  // After an unload the state is -1, so a reload enters -17 again and OnStateChange runs.
  SetState(kLoadedState);
  return m_error;
}

int CBaseWindow::OnRoomUnload() {
  m_stateTimer.Stop();
  // Dropping the pending state stops a delayed state from firing into an unloaded room.
  m_pendingState = kNoState;
  m_frameTimer.Stop();
  m_sounds.Clear();
  m_requested.Clear();
  ClearTimerEvents();
  // Glitter flying in this room goes with it.
  if (CHeartlineApp* app = CHeartlineApp::Get()) app->GetGlitter().DeleteLiveOf(this);
  COrbWindow::OnRoomUnload();
  m_stateMovie.Close();
  m_stateMovie.Detach();
  m_pauseButton = nullptr;
  SetRoomState(kUnloadedState);
  return m_error;
}

void CBaseWindow::RoomUpdate() {
  COrbWindow::RoomUpdate();
  if (IsPaused()) return;
  // Returns while the 30 ms frame timer is still running, so OnTick runs at most that often.
  if (m_frameTimer.IsRunning() && m_frameTimer.Remaining() > 0) return;
  const uint32_t now = ElkClock().Ticks();
  // The unsigned difference stays right across a tick-count wrap. Last tick 1000 and now 1045 give
  // 45.
  m_elapsed = m_lastTick == 0 ? 0 : static_cast<int>(now - m_lastTick);
  m_lastTick = now;
  OnTick(m_elapsed);
  m_frameTimer.Start(kTickMs);
}

void CBaseWindow::OnKeyHit(int key, int flags) {
  if (key == 27) {
    ShowPauseDialog();
    return;
  }
  if (key == 'P' || key == 'p') {
    if (IsPaused()) Resume();
    else Pause();
    return;
  }
  // While paused, keys go to the orb window; otherwise they skip it and go to the sprite handler.
  if (IsPaused()) COrbWindow::OnKeyHit(key, flags);
  else CxSprite::OnKeyHit(key, flags);
}

void CBaseWindow::OnKeyUp(int key, int flags) {
  // While not paused, the release of A goes nowhere.
  if (!IsPaused() && (key == 'A' || key == 'a')) return;
  CxSprite::OnKeyUp(key, flags);
}

void CBaseWindow::OnNotify(int a, int b, int c, int d) {
  if (a == 99) {
    OnControlNotify(b, c, d);
    return;
  }
  if (a == 0 || a == 2) {
    COrbWindow::OnNotify(a, b, c, d);
    return;
  }
  if (CxDisplayObject* parent = GetParent()) parent->OnNotify(a, b, c, d);
}

int CBaseWindow::OnControlNotify(int senderId, int code, intptr_t data) {
  if (senderId == C_StateMovie::kControlId && code == 2) {
    m_stateMovie.Update();
    return 0;
  }
  if (senderId == kVoiceQuerySender && code == kVoiceQuery) return m_sounds.IsVoicePlaying() ? 1 : 0;
  // Unhandled notifications return the sender's id.
  return senderId;
}

void CBaseWindow::OnTimer(CxTimerCallBack* timer) {
  if (timer == &m_stateTimer) {
    if (m_pendingState == kNoState) return;
    // Copied first, because the pending value is cleared before SetState runs.
    const int state = m_pendingState;
    m_stateTimer.Stop();
    m_pendingState = kNoState;
    SetState(state);
    return;
  }
  COrbWindow::OnTimer(timer);
}

void CBaseWindow::OnMovieStopped(CxMovie* movie) {
  if (movie != &m_stateMovie) return;
  m_stateMovie.Close();
  // Marks the room's rectangle dirty, so the area the movie covered is redrawn.
  CxDisplayTree::AddDirtyRect(GetRect());
  const int state = m_stateMovie.GetStateAfter();
  if (state != C_StateMovie::kNoState) SetState(state);
}

void CBaseWindow::OnPause() {
  m_stateMovie.Pause();
  m_stateTimer.Pause();
  m_frameTimer.Pause();
  m_sounds.Pause();
  PauseTimerEvents();
  if (CxChannelHandle channel = GetRoomChannel()) ElkPauseChannel(channel);
  COrbWindow::OnPause();
}

void CBaseWindow::OnResume() {
  // Resumes in the reverse order of OnPause.
  COrbWindow::OnResume();
  if (CxChannelHandle channel = GetRoomChannel()) ElkResumeChannel(channel);
  ResumeTimerEvents();
  m_sounds.Resume();
  m_frameTimer.Resume();
  m_stateTimer.Resume();
  m_stateMovie.Resume();
  // The paused time is not handed to the next tick.
  m_lastTick = ElkClock().Ticks();
}

void CBaseWindow::ShowPauseDialog() {
  CYesNoDialog dialog;
  dialog.LoadDefinition(kPauseDialogFile);
  // A dialog that failed to load returns without pausing anything.
  if (dialog.GetError() != 0) return;
  dialog.SetZOrder(0);
  dialog.SetMessage("Game Paused");
  // Records whether the button was shown and enabled, so it is put back as it was. While hidden
  // and disabled it cannot be clicked during the modal loop.
  const bool buttonShown = m_pauseButton && m_pauseButton->IsVisible();
  const bool buttonEnabled = m_pauseButton && m_pauseButton->IsEnabled();
  if (m_pauseButton) {
    m_pauseButton->Hide();
    m_pauseButton->Disable();
  }
  Pause();
  dialog.DoModal();
  Resume();
  if (m_pauseButton) {
    if (buttonShown) m_pauseButton->Show();
    if (buttonEnabled) m_pauseButton->Enable();
  }
  // A yes answer leaves the room, but only when the app is a CxGameApp.
  if (dialog.GetAnswer()) {
    if (CxGameApp* app = dynamic_cast<CxGameApp*>(CxApp::Get())) app->GotoRoom("MainMenu");
  }
}
