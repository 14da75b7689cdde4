#pragma once
// The game layer's part of the "system" events: sounds played on an audio
// channel (a sound queue), waiting for their end or not, subtitle files
// played like sounds, and movies shown above everything.

#include <memory>
#include <vector>

#include "script/CxEvent.h"
#include "script/CxSystemEvents.h"

class COrbApp;
class CxMovie;
class CxSound;
class CxWave;

/// A sound event: "Play…" waits for the end of the sound, "Start…" finishes
/// at once; "This" first stops what plays on the channel; "IfChannelEmpty"
/// skips the sound when the channel is busy.
class CSoundEvent : public CxEvent {
public:
  /// A sound from the application's cache: the event holds it (so a flush of
  /// the cache never frees it underneath) and gives its use back when deleted.
  /// A sound flushed from the cache before the event begins is skipped.
  CSoundEvent(COrbApp* app, std::shared_ptr<CxWave> sound, int channel, bool wait, bool stopFirst, bool onlyWhenEmpty);
  /// A sound of the event's own (a subtitle file).
  CSoundEvent(std::unique_ptr<CxSound> sound, int channel, bool wait, bool stopFirst, bool onlyWhenEmpty);
  ~CSoundEvent() override;
  void Reset() override { m_started = m_skipped = false; }
  void Begin() override;
  bool IsStarted() const override { return m_started; }
  void Abort() override;
  bool IsDone() override;
  void Pause() override;
  void Resume() override;
  bool IsPaused() const override { return m_paused; }

  CxSound* GetSound() const { return m_sound.get(); }

private:
  COrbApp* m_app = nullptr;            // set for a cached sound
  std::shared_ptr<CxSound> m_sound;    // shared with the cache, or the event's own
  const CxWave* m_cached = nullptr;    // the cache's object, to give the use back
  int m_channel;
  bool m_wait, m_stopFirst, m_onlyWhenEmpty;
  bool m_started = false, m_skipped = false, m_paused = false;
};

/// A movie event: a movie sprite of its own above everything on the display
/// root, played when the event begins and done when the movie has ended or
/// been skipped. The cursor is hidden while it plays.
class CMovieEvent : public CxEvent {
public:
  struct Options {
    int x = -1, y = -1;         // −1 for either: centred on the root
    bool modal = false;         // the play option: Begin returns when it has ended
    bool transparent = false;   // per-pixel alpha for 32-bit frames, else the top-left pixel's colour key
    bool looping = false;
    bool hideCursor = true;
  };
  CMovieEvent(const char* file, const Options& options);
  ~CMovieEvent() override;
  void Reset() override;
  void Begin() override;
  bool IsStarted() const override { return m_started; }
  void Abort() override;
  bool IsDone() override;
  void Pause() override;
  void Resume() override;
  bool IsPaused() const override { return m_paused; }
  void OnFinished() override;

  CxMovie* GetMovie() const { return m_movie.get(); }

private:
  void ShowCursorAgain();

  CxString m_file;
  Options m_options;
  std::unique_ptr<CxMovie> m_movie;
  bool m_started = false, m_paused = false, m_cursorHidden = false;
};

/// "system" events with the game layer's sound, subtitle and movie events.
class COrbSystemEvents : public CxSystemEventCreator {
public:
  COrbSystemEvents(COrbApp* app);
  std::unique_ptr<CxEvent> CreateMediaEvent(const char* name, const std::vector<CxString>& arguments) override;

private:
  COrbApp* m_app;
};
