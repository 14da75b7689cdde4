#include "orb/COrbEvents.h"

#include "core/CxRandom.h"
#include "core/CxString.h"
#include "media/CxWave.h"
#include "orb/COrbApp.h"

CSoundEvent::CSoundEvent(COrbApp* app, CxWave* sound, int channel, bool wait, bool stopFirst, bool onlyWhenEmpty)
    : m_app(app), m_sound(sound), m_channel(channel), m_wait(wait), m_stopFirst(stopFirst),
      m_onlyWhenEmpty(onlyWhenEmpty) {}

CSoundEvent::~CSoundEvent() {
  if (m_app && m_sound) m_app->ReleaseCachedSound(m_sound);
}

void CSoundEvent::Begin() {
  m_started = true;
  m_paused = false;
  if (!m_sound) {
    m_skipped = true;
    return;
  }
  const bool channelGiven = m_channel >= 0 && m_channel <= 7;
  if (channelGiven && m_onlyWhenEmpty && !CxSound::IsQueueEmpty(m_channel)) {
    m_skipped = true;
    return;
  }
  if (channelGiven && m_stopFirst) CxSound::StopQueue(m_channel);
  if (channelGiven) m_sound->SetQueue(m_channel);
  m_sound->Play();
}

void CSoundEvent::Abort() {
  if (m_sound && !m_skipped) m_sound->Stop();
}

bool CSoundEvent::IsDone() {
  if (m_skipped || !m_wait || !m_sound) return true;
  return !m_sound->IsPlaying() && !m_sound->IsQueued();
}

void CSoundEvent::Pause() {
  m_paused = true;
  if (m_sound && !m_skipped) m_sound->Pause();
}

void CSoundEvent::Resume() {
  m_paused = false;
  if (m_sound && !m_skipped) m_sound->Resume();
}

COrbSystemEvents::COrbSystemEvents(COrbApp* app) : CxSystemEventCreator(app, app->GetGlobals()), m_app(app) {}

CxEvent* COrbSystemEvents::CreateMediaEvent(const char* name, const std::vector<CxString>& arguments) {
  const CxString event(name);
  if (event.EqualsNoCase("PlayMovie")) return nullptr;  // movies join with the movie layer
  if (arguments.size() < 2) return nullptr;
  const int channel = ElkEventArgumentToInt(arguments[0]);
  const size_t pick = 1 + static_cast<size_t>(CxRandom::Range(0, static_cast<int>(arguments.size()) - 2));
  const CxString& file = arguments[pick];
  CxString upper = file;
  upper.MakeUpper();
  if (upper.Find(".TXT") >= 0) return nullptr;  // subtitles join with the movie layer
  CxString kind = event;  // names are compared without regard to case
  kind.MakeUpper();
  const bool wait = kind.Find("PLAY") == 0;
  const bool stopFirst = kind.Find("THIS") >= 0;
  const bool onlyWhenEmpty = kind.Find("IFCHANNELEMPTY") >= 0;
  return new CSoundEvent(m_app, m_app->GetCachedSound(file), channel, wait, stopFirst, onlyWhenEmpty);
}
