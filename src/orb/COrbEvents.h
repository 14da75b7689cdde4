#pragma once
// The game layer's part of the "system" events: sounds played on an audio
// channel (a sound queue), waiting for their end or not.

#include <vector>

#include "script/CxEvent.h"
#include "script/CxSystemEvents.h"

class COrbApp;
class CxWave;

/// A sound event: "Play…" waits for the end of the sound, "Start…" finishes
/// at once; "This" first stops what plays on the channel; "IfChannelEmpty"
/// skips the sound when the channel is busy.
class CSoundEvent : public CxEvent {
public:
  /// sound comes from the application's cache and is released with the event.
  CSoundEvent(COrbApp* app, CxWave* sound, int channel, bool wait, bool stopFirst, bool onlyWhenEmpty);
  ~CSoundEvent() override;
  void Reset() override { m_started = m_skipped = false; }
  void Begin() override;
  bool IsStarted() const override { return m_started; }
  void Abort() override;
  bool IsDone() override;
  void Pause() override;
  void Resume() override;
  bool IsPaused() const override { return m_paused; }

private:
  COrbApp* m_app;
  CxWave* m_sound;
  int m_channel;
  bool m_wait, m_stopFirst, m_onlyWhenEmpty;
  bool m_started = false, m_skipped = false, m_paused = false;
};

/// "system" events with the game layer's sound events.
class COrbSystemEvents : public CxSystemEventCreator {
public:
  COrbSystemEvents(COrbApp* app);
  CxEvent* CreateMediaEvent(const char* name, const std::vector<CxString>& arguments) override;

private:
  COrbApp* m_app;
};
