#include "orb/COrbEvents.h"

#include <utility>

#include "core/CxRandom.h"
#include "core/CxString.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDrawSurface.h"
#include "media/CxAudioSubTitle.h"
#include "media/CxMovie.h"
#include "media/CxMovieDriver.h"
#include "media/CxWave.h"
#include "orb/COrbApp.h"

CSoundEvent::CSoundEvent(COrbApp* app, std::shared_ptr<CxWave> sound, int channel, bool wait, bool stopFirst,
                         bool onlyWhenEmpty)
    : m_app(app), m_sound(sound), m_cached(sound.get()), m_channel(channel), m_wait(wait), m_stopFirst(stopFirst),
      m_onlyWhenEmpty(onlyWhenEmpty) {}

CSoundEvent::CSoundEvent(std::unique_ptr<CxSound> sound, int channel, bool wait, bool stopFirst, bool onlyWhenEmpty)
    : m_sound(std::move(sound)), m_channel(channel), m_wait(wait), m_stopFirst(stopFirst),
      m_onlyWhenEmpty(onlyWhenEmpty) {}

CSoundEvent::~CSoundEvent() {
  // A sound of the event's own must not go on playing (a subtitle strip
  // would stay on screen); a cached one may, the cache keeps it.
  if (!m_cached && m_sound) m_sound->Stop();
  if (m_app && m_cached) m_app->ReleaseCachedSound(m_cached);
}

void CSoundEvent::Begin() {
  m_started = true;
  m_paused = false;
  // A flushed cache took the sound out: the event holds it still, stopped,
  // and counts as done.
  if (!m_sound || (m_cached && m_app && !m_app->IsCachedSound(m_cached))) {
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

CMovieEvent::CMovieEvent(const char* file, const Options& options) : m_file(file), m_options(options) {}

CMovieEvent::~CMovieEvent() {
  ShowCursorAgain();
  if (m_movie) m_movie->Close();
}

void CMovieEvent::Reset() {
  ShowCursorAgain();
  if (m_movie) m_movie->Close();
  m_movie.reset();
  m_started = m_paused = false;
}

void CMovieEvent::Begin() {
  m_started = true;
  m_paused = false;
  m_movie = std::make_unique<CxMovie>();
  CxMovie& movie = *m_movie;
  movie.SetLooping(m_options.looping);
  // A keyed movie shows its first frame at once, so its key colour can be read.
  const bool keyed = m_options.transparent;
  movie.SetShowFirstFrame(keyed);
  if (movie.Open(m_file, nullptr) != 0) return;  // the movie has reported why; the event is done
  if (keyed) {
    const CxDrawSurface* surface = movie.GetSurface();
    if (surface && surface->GetBitsPerPixel() == 32)
      movie.SetBlitMode(kBlitAlpha);  // the frames' own alpha
    else
      movie.SetTransparentPixelAt(CxPoint{0, 0});
  }
  movie.SetZOrder(0x3FFFFFFF);
  movie.AttachToRoot();
  if (m_options.x == -1 || m_options.y == -1)
    movie.CenterInParent();
  else
    movie.SetPosition(m_options.x, m_options.y, CxDisplayObject::kTopLeft);
  if (m_options.hideCursor) {
    CxCursorManager::HideCursor();
    m_cursorHidden = true;
  }
  movie.Play(m_options.modal, !keyed);
}

void CMovieEvent::Abort() {
  if (m_movie) m_movie->Stop();
  OnFinished();
}

bool CMovieEvent::IsDone() {
  if (!m_movie || m_movie->GetError() != 0) return true;
  if (m_movie->IsPlaying()) return false;
  m_movie->Hide();
  return true;
}

void CMovieEvent::Pause() {
  m_paused = true;
  // Its pictures stop; a sound track it has plays on.
  if (m_movie) static_cast<CxPauseResume&>(*m_movie).Pause();
}

void CMovieEvent::Resume() {
  m_paused = false;
  if (m_movie) static_cast<CxPauseResume&>(*m_movie).Resume();
}

void CMovieEvent::OnFinished() {
  ShowCursorAgain();
  if (m_movie) m_movie->Hide();
}

void CMovieEvent::ShowCursorAgain() {
  if (!m_cursorHidden) return;
  m_cursorHidden = false;
  CxCursorManager::ShowCursor();
}

COrbSystemEvents::COrbSystemEvents(COrbApp* app) : CxSystemEventCreator(app, app->GetGlobals()), m_app(app) {}

std::unique_ptr<CxEvent> COrbSystemEvents::CreateMediaEvent(const char* name, const std::vector<CxString>& arguments) {
  const CxString event(name);
  if (event.EqualsNoCase("PlayMovie")) {
    // file, x, y, play option, transparency option[, loop option]
    if (arguments.size() < 5) return nullptr;
    CMovieEvent::Options options;
    options.x = ElkEventArgumentToInt(arguments[1]);
    options.y = ElkEventArgumentToInt(arguments[2]);
    options.modal = ElkEventArgumentToInt(arguments[3]) != 0;
    options.transparent = ElkEventArgumentToInt(arguments[4]) != 0;
    options.looping = arguments.size() > 5 && ElkEventArgumentToInt(arguments[5]) != 0;
    return std::make_unique<CMovieEvent>(arguments[0], options);
  }
  if (arguments.size() < 2) return nullptr;
  const int channel = ElkEventArgumentToInt(arguments[0]);
  const size_t pick = 1 + static_cast<size_t>(CxRandom::Range(0, static_cast<int>(arguments.size()) - 2));
  const CxString& file = arguments[pick];
  CxString kind = event;  // names are compared without regard to case
  kind.MakeUpper();
  const bool wait = kind.Find("PLAY") == 0;
  const bool stopFirst = kind.Find("THIS") >= 0;
  const bool onlyWhenEmpty = kind.Find("IFCHANNELEMPTY") >= 0;
  CxString upper = file;
  upper.MakeUpper();
  if (upper.Find(".TXT") >= 0) {
    auto subtitle = std::make_unique<CxAudioSubTitle>();
    subtitle->Open(file);  // a missing file leaves it without lines: done at once
    return std::make_unique<CSoundEvent>(std::move(subtitle), channel, wait, stopFirst, onlyWhenEmpty);
  }
  return std::make_unique<CSoundEvent>(m_app, m_app->GetCachedSound(file), channel, wait, stopFirst, onlyWhenEmpty);
}
