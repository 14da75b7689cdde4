#include "media/CxSound.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/CxClock.h"
#include "base/CxIdleFunctions.h"
#include "core/CxArray.h"
#include "core/CxFileSystem.h"
#include "core/CxLinkedList.h"
#include "core/CxLog.h"
#include "core/CxOptions.h"
#include "core/CxPlainFile.h"
#include "media/CxAudioDecoder.h"
#include "media/CxAudioDevice.h"
#include "media/CxMixer.h"

namespace {

constexpr uint32_t kUpdateIntervalMs = 100;
constexpr int kFragmentFrames = 128;       // one mixer fragment of the primary output
constexpr int kLegacyBufferFrames = 2048;  // the plain fallback output buffers more
constexpr int kMinFrequency = 4000;
constexpr int kMaxFrequency = 192000;

// The main loop's idle-function list, unless a test installs another.
void MainLoopRegistrar(CxSoundIdleFunction function, bool add) {
  if (add) ElkAddIdleFunction(function);
  else ElkRemoveIdleFunction(function);
}

// The one place the system deletes the sounds it owns: those flagged
// kDeleteWhenDone (fire and forget). Every other sound belongs to whoever
// made it. The sound leaves the list in its destructor.
void DeleteSystemSound(CxSound* sound) { delete sound; }

struct SoundSystem {
  CxLinkedList<CxSound*> sounds;
  CxQueue<CxSound*> queues[CxSound::kMaxQueues];
  int numQueues = 0;
  bool initialised = false;
  std::unique_ptr<CxMixer> mixer;  // null while the mixer is off
  int masterVolume = 100;
  uint32_t updateStart = 0;  // 0: the update stopwatch is not running
  bool listChanged = false;
  bool updating = false;
  CxSoundIdleRegistrar registrar = &MainLoopRegistrar;
  bool idleRegistered = false;
};

// Never destroyed: sounds that are static objects of the game may outlive
// any other static here.
SoundSystem& System() {
  static SoundSystem* system = new SoundSystem;
  return *system;
}

// The one place sound files are read: through the mounts, so sounds may
// live in zip archives and under path macros.
int ReadSoundFile(const char* name, std::string* out) { return ElkFsReadWholeFile(name, out); }

// Whether an image is a sound the mixer can play (decodes its start).
bool IsPlayable(const uint8_t* bytes, size_t size, const char* name) {
  std::string why;
  if (CxAudioDecoder::Open(bytes, size, name, &why)) return true;
  ElkLog("Sound %s: %s", name, why.c_str());
  return false;
}

// The idle function is registered while the system is up and sounds exist.
void SyncIdleRegistration() {
  SoundSystem& s = System();
  const bool wanted = s.initialised && !s.sounds.IsEmpty() && s.registrar;
  if (wanted == s.idleRegistered) return;
  if (s.registrar) s.registrar(&CxSound::IdleFunction, wanted);
  s.idleRegistered = wanted;
}

// Among the first count queues the one with the fewest sounds; ties go to
// the highest number.
int ChooseQueue() {
  SoundSystem& s = System();
  const int count = std::max(s.numQueues, 1);
  int best = 0;
  for (int q = 1; q < count; ++q)
    if (s.queues[q].Count() <= s.queues[best].Count()) best = q;
  return best;
}

template <typename Action>
void ForEachSound(Action action) {
  // Actions here never delete sounds; walking the list directly is safe.
  for (CxSound* sound : System().sounds) action(sound);
}

}  // namespace

CxSound::CxSound() {
  SoundSystem& s = System();
  s.sounds.AddTail(this);
  s.listChanged = true;
  SyncIdleRegistration();
}

CxSound::~CxSound() {
  *m_alive = false;
  LeaveQueue();
  SoundSystem& s = System();
  s.sounds.RemoveValue(this);
  s.listChanged = true;
  SyncIdleRegistration();
}

int CxSound::Play() {
  SoundSystem& s = System();
  if (!s.initialised || GetError()) return GetError();
  Stop();
  // "Started" tells about this play, so a re-played fire-and-forget sound is
  // not taken for finished while it waits in its queue.
  m_state &= static_cast<uint8_t>(~kStateStarted);
  m_loopsLeft = m_loopCount - 1;

  if (m_flags & kQueued) {
    if (m_queue < 0) m_queue = ChooseQueue();
    s.queues[m_queue].Push(this);
    m_state |= kStateWaiting;
    // A sound that finds its queue empty starts now, not at the next update.
    UpdateAll();
    return 0;
  }

  const uint32_t flags = m_flags;
  const int group = m_group;
  std::shared_ptr<bool> alive = m_alive;
  if (flags & kExclusive) PauseGroup(group);
  const bool started = StartNow();
  int result = *alive ? GetError() : 0;
  if (flags & (kWait | kExclusive)) {
    if (started) {
      while (!IsDone()) ElkClock().Sleep(1);
      Stop();
      result = GetError();
      CallCompletion();
    }
    if (flags & kExclusive) ResumeGroup(group);
  }
  return result;
}

int CxSound::Stop() {
  PlatformStop();
  LeaveQueue();
  m_state &= static_cast<uint8_t>(~(kStateWaiting | kStatePlaying | kStatePaused));
  return 0;
}

int CxSound::Pause() {
  if (!System().initialised) return 0;
  if (IsPlaying() && !IsPaused()) {
    PlatformPause();
    m_state |= kStatePaused;
  }
  return 0;
}

int CxSound::Resume() {
  if (!System().initialised) return 0;
  if (IsPaused()) {
    PlatformResume();
    m_state &= static_cast<uint8_t>(~kStatePaused);
  }
  return 0;
}

int CxSound::Open(const char* name) {
  Close();
  if (!name) name = "";
  if (const int code = LoadFile(name)) return code;
  m_name = name;
  return SetErrorCode(0);
}

int CxSound::OpenMemory(const void* bytes, size_t size, bool borrow) {
  Close();
  m_name.Clear();
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  if (!data || size == 0 || !IsPlayable(data, size, "(memory)"))
    return ReportError(kErrOpenFile, "Could not open sound file: %s", "(memory)");
  if (borrow) {
    m_data = data;
  } else {
    m_owned.assign(reinterpret_cast<const char*>(data), size);
    m_data = reinterpret_cast<const uint8_t*>(m_owned.data());
  }
  m_size = size;
  return SetErrorCode(0);
}

int CxSound::Close() {
  Stop();
  FreeData();
  return 0;
}

int CxSound::Update() {
  SoundSystem& s = System();
  if (!s.initialised || IsPaused()) return 0;
  if (HasStarted() && IsPlaying()) {
    if (!IsDone()) return 0;
    Stop();
    std::shared_ptr<bool> alive = m_alive;
    CallCompletion();
    if (!*alive) return 0;
    // Loops left are tested before counting down: loop count n plays n times.
    if ((m_flags & kCountedLoop) && m_loopsLeft > 0) {
      --m_loopsLeft;
      StartNow();
    }
    return 0;
  }
  // A queued sound stays first in its queue until it is stopped, so the next
  // one starts only after the previous one has finished.
  if (IsQueued() && m_queue >= 0) {
    const CxQueue<CxSound*>& queue = s.queues[m_queue];
    if (!queue.IsEmpty() && queue.Front() == this) StartNow();
  }
  return 0;
}

void CxSound::SetVolume(int volume) { m_volume = std::clamp(volume, 0, kMaxVolume); }

bool CxSound::StartNow() {
  PlatformStart();
  m_state |= kStateStarted;
  if (IsPlaying()) {
    m_state |= kStatePlaying;
    return true;
  }
  // Could not play (mixer off, no voice, no data): it counts as finished at once.
  Stop();
  CallCompletion();
  return false;
}

void CxSound::CallCompletion() {
  if (m_completion) m_completion(0, this);
}

int CxSound::LoadFile(const char* name) {
  std::string bytes;
  if (ReadSoundFile(name, &bytes) != kErrNone || bytes.empty() ||
      !IsPlayable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name))
    return ReportError(kErrOpenFile, "Could not open sound file: %s", name);
  m_owned = std::move(bytes);
  m_data = reinterpret_cast<const uint8_t*>(m_owned.data());
  m_size = m_owned.size();
  return 0;
}

void CxSound::FreeData() {
  std::string().swap(m_owned);
  m_data = nullptr;
  m_size = 0;
}

void CxSound::LeaveQueue() {
  if (!(m_state & kStateWaiting)) return;
  for (CxQueue<CxSound*>& queue : System().queues) {
    bool found = false;
    CxQueue<CxSound*> kept;
    while (!queue.IsEmpty()) {
      CxSound* sound = queue.Pop();
      if (sound == this)
        found = true;
      else
        kept.Push(sound);
    }
    while (!kept.IsEmpty()) queue.Push(kept.Pop());
    if (found) break;
  }
  m_state &= static_cast<uint8_t>(~kStateWaiting);
}

// ---------------------------------------------------------------------------
// The sound system.

int CxSound::Setup(CxOptions& options, const CxSoundSettings* settings) {
  SoundSystem& s = System();
  if (s.initialised) Shutdown();

  CxSoundSettings config = settings ? *settings : CxSoundSettings();
  config.numQueues = options.GetInt("Engine.Sound", "NumQueues", config.numQueues);
  config.frequency = options.GetInt("Engine.Sound", "Frequency", config.frequency);
  config.bitsPerSample = options.GetInt("Engine.Sound", "BitsPerSample", config.bitsPerSample);
  config.numChannels = options.GetInt("Engine.Sound", "NumChannels", config.numChannels);
  // The mixer needs no support files; the key is read for completeness only.
  config.redistPath = options.GetString("Engine.Sound.MSS", "RedistPath", config.redistPath.c_str());

  // Queues: all sixteen always exist (a sound may name any of them); the
  // number set tells among how many Play chooses.
  s.numQueues = std::clamp(config.numQueues, 0, kMaxQueues);
  for (CxQueue<CxSound*>& queue : s.queues) queue.RemoveAll();
  s.initialised = true;
  s.updateStart = 0;
  SyncIdleRegistration();

  CxAudioFormat format;
  format.rate = config.frequency >= kMinFrequency && config.frequency <= kMaxFrequency ? config.frequency : 22050;
  format.bits = config.bitsPerSample == 8 ? 8 : 16;
  format.channels = config.numChannels == 2 ? 2 : 1;
  auto mixer = std::make_unique<CxMixer>();
  CxAudioDevice* device = ElkAudioDevice();
  bool opened = false;
  if (device) {
    if (options.GetInt("Engine", "UseDirectSound", 1) == 1) {
      const int fragments = std::clamp(options.GetInt("Engine.Sound", "MixFragmentCount", 8), 2, 64);
      opened = mixer->Open(device, format, true, fragments * kFragmentFrames);
    }
    if (!opened) opened = mixer->Open(device, format, false, kLegacyBufferFrames);
  }
  int result = 0;
  if (opened) {
    s.mixer = std::move(mixer);
  } else {
    ElkLog("Sound: no audio output (%s); sounds finish at once", device ? mixer->LastError() : "no device");
    result = kErrUnknown;
  }
  SetMasterVolume(options.GetInt("Engine.Sound", "MasterVolume", s.masterVolume));
  return result;
}

void CxSound::Shutdown() {
  SoundSystem& s = System();
  if (!s.initialised) return;
  // Fire-and-forget sounds belong to the system; the walk restarts after
  // each deletion because the list has changed.
  for (bool again = true; again;) {
    again = false;
    for (CxSound* sound : s.sounds) {
      if (sound->GetFlags() & kDeleteWhenDone) {
        DeleteSystemSound(sound);
        again = true;
        break;
      }
    }
  }
  // The others stay with their owners, without voices.
  ForEachSound([](CxSound* sound) { sound->Stop(); });
  for (CxQueue<CxSound*>& queue : s.queues) queue.RemoveAll();
  s.numQueues = 0;
  s.initialised = false;
  s.updateStart = 0;
  SyncIdleRegistration();
  if (s.mixer) s.mixer->Close();
  s.mixer.reset();
}

bool CxSound::IsInitialised() { return System().initialised; }

void CxSound::StopQueue(int queue) {
  ForEachSound([queue](CxSound* sound) {
    if (sound->GetQueue() == queue) sound->Stop();
  });
}

void CxSound::StopAllQueues() {
  for (int q = 0; q < kMaxQueues; ++q) StopQueue(q);
}

void CxSound::PauseGroup(int group) {
  ForEachSound([group](CxSound* sound) {
    if (sound->GetGroup() == group) sound->Pause();
  });
}

void CxSound::ResumeGroup(int group) {
  ForEachSound([group](CxSound* sound) {
    if (sound->GetGroup() == group) sound->Resume();
  });
}

bool CxSound::IsQueueEmpty(int queue) {
  SoundSystem& s = System();
  if (!s.initialised || queue < 0 || queue >= kMaxQueues) return false;
  return s.queues[queue].IsEmpty();
}

int CxSound::QueueLength(int queue) {
  if (queue < 0 || queue >= kMaxQueues) return 0;
  return System().queues[queue].Count();
}

int CxSound::GetNumQueues() { return System().numQueues; }

void CxSound::SetMasterVolume(int volume) {
  SoundSystem& s = System();
  s.masterVolume = std::clamp(volume, 0, kMaxVolume);
  if (s.mixer) s.mixer->SetMasterLevel(static_cast<float>(s.masterVolume) / 127.0f);
}

int CxSound::GetMasterVolume() {
  SoundSystem& s = System();
  if (!s.mixer) return -1;
  return static_cast<int>(s.mixer->GetMasterLevel() * 127.99f);
}

void CxSound::SetIdleRegistrar(CxSoundIdleRegistrar registrar) {
  SoundSystem& s = System();
  if (s.idleRegistered && s.registrar) s.registrar(&CxSound::IdleFunction, false);
  s.idleRegistered = false;
  s.registrar = registrar;
  SyncIdleRegistration();
}

CxSoundIdleRegistrar CxSound::GetIdleRegistrar() { return System().registrar; }

void CxSound::IdleFunction() {
  SoundSystem& s = System();
  const uint32_t now = ElkClock().Ticks();
  if (s.updateStart != 0 && now - s.updateStart <= kUpdateIntervalMs) return;
  UpdateAll();
  s.updateStart = now ? now : 1;
}

void CxSound::UpdateAll() {
  SoundSystem& s = System();
  if (s.updating) return;
  s.updating = true;
  for (bool restart = true; restart;) {
    restart = false;
    s.listChanged = false;
    for (CxListNode<CxSound*>* node = s.sounds.Head(); node;) {
      CxSound* sound = node->Value();
      sound->Update();
      // A completion function may have created or deleted sounds (this one
      // too): start the walk again from the first sound.
      if (s.listChanged) {
        restart = true;
        break;
      }
      if (sound->HasStarted() && sound->IsDone() && (sound->GetFlags() & kDeleteWhenDone)) {
        DeleteSystemSound(sound);
        restart = true;
        break;
      }
      node = node->Next();
    }
  }
  s.updating = false;
}

CxMixer* CxSound::GetMixer() {
  SoundSystem& s = System();
  return s.mixer && s.mixer->IsOpen() ? s.mixer.get() : nullptr;
}

int CxSound::SoundCount() { return System().sounds.Count(); }
