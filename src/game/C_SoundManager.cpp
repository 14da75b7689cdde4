/*
 * Handles a room's sounds. C_Wave wraps one engine sound and plays nothing unless it loaded.
 * C_SoundList owns its waves and finds them by file name, ignoring case. It runs sequences with
 * one timer, which polls the sounding entry every kPollMs and then waits out the gap before the
 * next. Each list joins a process-wide registry when built and leaves it when destroyed, and a
 * pause reaches the sequence timer and every non-exempt wave.
 */
#include "game/C_SoundManager.h"

#include <algorithm>

#include "core/CxFileSystem.h"
#include "core/CxString.h"
#include "media/CxWave.h"

// ---------------------------------------------------------------------------
// C_Wave

C_Wave::C_Wave(C_SoundList* list, const char* file, int category)
    : m_fileName(file ? file : ""), m_list(list), m_category(category) {}

// Unload stops and closes the engine sound before it is released.
C_Wave::~C_Wave() { Unload(); }

bool C_Wave::Load() {
  // The engine sound exists even for a missing file, so SetVolume and Unload still find it.
  m_sound = std::make_unique<CxWave>();
  // A sound that does not load stays in the list and plays nothing; a
  // missing one is no error (a damaged one reports why).
  if (!ElkFsFileExists(m_fileName.c_str())) {
    ElkNoteFileMiss(m_fileName.c_str());
    m_loaded = false;
    return false;
  }
  // Open returning 0 counts as loaded; any other result leaves the wave silent.
  m_loaded = m_sound->Open(m_fileName.c_str()) == 0;
  return m_loaded;
}

void C_Wave::Play(int argument) {
  if (!m_loaded) return;
  m_playArgument = argument;
  // kPlainPlay becomes a loop count of 1; any other argument is passed through, so Play(3) sets 3.
  m_sound->SetLoopCount(argument == kPlainPlay ? 1 : argument);
  m_sound->Play();
}

void C_Wave::PlayLooping() {
  if (!m_loaded) return;
  // Unlike Play, this leaves the stored play argument as it was.
  m_sound->SetLoopCount(0);
  m_sound->Play();
}

void C_Wave::Stop() {
  if (m_loaded) m_sound->Stop();
}

void C_Wave::Pause() {
  // Only a sound that is playing is paused, so a later Resume touches just the sounds that were
  // paused.
  if (m_loaded && m_sound->IsPlaying()) m_sound->Pause();
}

void C_Wave::Resume() {
  if (m_loaded && m_sound->IsPaused()) m_sound->Resume();
}

void C_Wave::SetVolume(int volume) {
  // Volume needs only the engine sound, not a successful load.
  if (m_sound) m_sound->SetVolume(volume);
}

void C_Wave::Unload() {
  if (m_sound) {
    m_sound->Stop();
    m_sound->Close();
  }
  m_sound.reset();
  m_loaded = false;
}

bool C_Wave::IsPlaying() const { return m_loaded && m_sound->IsPlaying(); }

// ---------------------------------------------------------------------------
// C_SoundList

namespace {

std::vector<C_SoundList*>& Lists() {
  // A function-local static, so the registry exists before the first list registers in it.
  static std::vector<C_SoundList*> lists;
  return lists;
}

}  // namespace

C_SoundList::C_SoundList(C_SoundManager* manager) : m_sequenceTimer(this), m_manager(manager) {
  Lists().push_back(this);
}

C_SoundList::~C_SoundList() {
  m_sequenceTimer.Stop();
  Clear();
  auto& lists = Lists();
  // Erase-remove drops every entry equal to this list.
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

const std::vector<C_SoundList*>& C_SoundList::AllLists() { return Lists(); }

C_Wave* C_SoundList::Add(const char* file, int category, int volume) {
  // Null or empty names add nothing; duplicates are not checked, and Find returns the first match.
  if (!file || !file[0]) return nullptr;
  auto wave = std::make_unique<C_Wave>(this, file, category);
  // A failed load still keeps the wave in the list.
  wave->Load();
  wave->SetVolume(volume);
  m_waves.push_back(std::move(wave));
  return m_waves.back().get();
}

C_Wave* C_SoundList::Find(const char* file) const {
  if (!file) return nullptr;
  for (const auto& wave : m_waves)
    if (wave->GetFileName().EqualsNoCase(file)) return wave.get();
  return nullptr;
}

bool C_SoundList::Play(const char* file, int argument) {
  C_Wave* wave = Find(file);
  if (!wave) return false;
  wave->Play(argument);
  return true;
}

bool C_SoundList::PlayLooping(const char* file) {
  C_Wave* wave = Find(file);
  if (!wave) return false;
  wave->PlayLooping();
  return true;
}

void C_SoundList::Remove(const char* file) {
  auto it = std::find_if(m_waves.begin(), m_waves.end(),
                         [file](const auto& w) { return file && w->GetFileName().EqualsNoCase(file); });
  // Only the first match is erased, and its destructor unloads it.
  if (it != m_waves.end()) m_waves.erase(it);
}

void C_SoundList::StopAll() {
  // A sound's stop can call back into the list; one stop at a time.
  if (m_stopping) return;
  m_stopping = true;
  for (auto& wave : m_waves) wave->Stop();
  m_stopping = false;
}

void C_SoundList::Clear() {
  m_sequenceTimer.Stop();
  m_sequence.clear();
  StopAll();
  m_waves.clear();
}

void C_SoundList::SetVolumeAll(int volume) {
  m_volume = volume;
  for (auto& wave : m_waves) wave->SetVolume(volume);
}

void C_SoundList::PlaySequence(const std::vector<std::string>& names, int argument, uint32_t gap) {
  // A new sequence replaces any sequence that is running.
  m_sequenceTimer.Stop();
  m_sequence = names;
  m_sequencePosition = 0;
  m_gap = gap;
  m_sequenceArgument = argument;
  if (m_sequence.empty()) return;
  // A first entry that is missing is added as an effect at the list's volume.
  if (!Find(m_sequence[0].c_str())) Add(m_sequence[0].c_str(), C_Wave::kEffect, m_volume);
  Play(m_sequence[0].c_str(), argument);
  m_inGap = false;
  m_sequenceTimer.SetInterval(CxTimer::kNoEnd);
  m_sequenceTimer.Start(kPollMs);
}

void C_SoundList::OnTimer(CxTimerCallBack* timer) {
  // Only the sequence timer drives this; other callbacks are ignored.
  if (timer != &m_sequenceTimer) return;
  if (!m_inGap) {
    // The current entry still sounds: look again shortly.
    C_Wave* current = m_sequencePosition < m_sequence.size() ? Find(m_sequence[m_sequencePosition].c_str()) : nullptr;
    if (current && current->IsPlaying()) {
      m_sequenceTimer.Start(kPollMs);
      return;
    }
    // With three names, once entry 2 ends, position + 1 = 3 reaches the size and the sequence is
    // cleared.
    if (m_sequencePosition + 1 >= m_sequence.size()) {
      m_sequence.clear();
      return;  // the timer has stopped at its end
    }
    // It has ended: the next one starts one gap later.
    m_inGap = true;
    // With the default gap, the next entry starts 200 ms after the poll that saw the end, so up to
    // one 10 ms poll later still.
    m_sequenceTimer.Start(m_gap);
    return;
  }
  m_inGap = false;
  // The position advances only here, after a gap that the check above allowed, so the index stays
  // within the names.
  const char* name = m_sequence[++m_sequencePosition].c_str();
  if (!Find(name)) Add(name, C_Wave::kEffect, m_volume);
  Play(name, m_sequenceArgument);
  // Polling resumes on the entry that just started.
  m_sequenceTimer.Start(kPollMs);
}

bool C_SoundList::IsVoicePlaying() const {
  for (const auto& wave : m_waves)
    if (wave->GetCategory() == C_Wave::kVoice && wave->IsPlaying()) return true;
  return false;
}

void C_SoundList::OnPause() {
  m_sequenceTimer.Pause();
  // Exempt waves keep playing through a pause.
  for (auto& wave : m_waves)
    if (!wave->IsExempt()) wave->Pause();
}

void C_SoundList::OnResume() {
  m_sequenceTimer.Resume();
  // Every wave is asked, but Resume acts only on paused ones, so exempt waves that played through
  // are untouched.
  for (auto& wave : m_waves) wave->Resume();
}
