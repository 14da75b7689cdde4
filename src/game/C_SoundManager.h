#pragma once
// A room's named sound effects: loaded once, played by name, played in
// sequences with a gap between entries, paused with the room (all but the
// exempt ones), and asked whether a voice line is playing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/CxPauseResume.h"
#include "base/CxTimer.h"
#include "core/CxString.h"

class CxWave;
class C_SoundList;
class C_SoundManager;

/// One named sound of a list.
class C_Wave {
public:
  static constexpr int kPlainPlay = 0xEEEE;
  static constexpr int kEffect = -1;
  static constexpr int kVoice = 99;

  C_Wave(C_SoundList* list, const char* file, int category);
  ~C_Wave();
  const CxString& GetFileName() const { return m_fileName; }
  int GetCategory() const { return m_category; }
  bool IsLoaded() const { return m_loaded; }
  void SetExempt(bool exempt) { m_exempt = exempt; }
  bool IsExempt() const { return m_exempt; }
  /// Loads the file; false (the sound kept, silent) when it does not load.
  bool Load();
  /// kPlainPlay: one plain play; other values are loop counts for the engine sound.
  void Play(int argument = kPlainPlay);
  void PlayLooping();
  void Stop();
  void Pause();
  void Resume();
  void SetVolume(int volume);
  void Unload();
  bool IsPlaying() const;

private:
  CxString m_fileName;
  C_SoundList* m_list;  // the owning list
  int m_playArgument = kPlainPlay;
  std::unique_ptr<CxWave> m_sound;
  bool m_loaded = false;
  int m_category;
  bool m_exempt = false;
};

class C_SoundList : public CxPauseResume, public CxTimerListener {
public:
  static constexpr uint32_t kDefaultGap = 200;
  static constexpr uint32_t kPollMs = 10;  // how often a sounding entry is asked whether it ended

  explicit C_SoundList(C_SoundManager* manager = nullptr);
  ~C_SoundList() override;
  C_SoundList(const C_SoundList&) = delete;
  C_SoundList& operator=(const C_SoundList&) = delete;

  /// Every living list, in construction order.
  static const std::vector<C_SoundList*>& AllLists();

  /// Adds a sound (loaded, at volume); an empty name adds nothing.
  C_Wave* Add(const char* file, int category, int volume);
  /// The sound of that file (case ignored), or nullptr.
  C_Wave* Find(const char* file) const;
  /// Plays a sound already in the list; unknown names play nothing.
  bool Play(const char* file, int argument = C_Wave::kPlainPlay);
  bool PlayLooping(const char* file);
  void Remove(const char* file);
  void StopAll();
  /// Stops, unloads and deletes every sound.
  void Clear();
  void SetVolumeAll(int volume);
  /// Plays the names one after another, each gap ms after the one before
  /// ended; names not in the list are added first.
  void PlaySequence(const std::vector<std::string>& names, int argument = C_Wave::kPlainPlay,
                    uint32_t gap = kDefaultGap);
  bool IsSequencePlaying() const { return m_sequenceTimer.IsRunning(); }
  bool IsVoicePlaying() const;
  int Count() const { return static_cast<int>(m_waves.size()); }
  const std::vector<std::unique_ptr<C_Wave>>& Waves() const { return m_waves; }

  void OnTimer(CxTimerCallBack* timer) override;
  void OnPause() override;
  void OnResume() override;

private:
  std::vector<std::unique_ptr<C_Wave>> m_waves;
  CxTimerCallBack m_sequenceTimer;
  std::vector<std::string> m_sequence;
  size_t m_sequencePosition = 0;
  uint32_t m_gap = kDefaultGap;
  int m_sequenceArgument = C_Wave::kPlainPlay;
  C_SoundManager* m_manager;  // borrowed; owns this list
  int m_volume = 127;
  bool m_stopping = false;
  bool m_inGap = false;  // the entry ended; the next waits out the gap
};

class C_SoundManager {
public:
  C_SoundManager() : m_sounds(this) {}
  virtual ~C_SoundManager() = default;
  C_SoundList& GetSoundList() { return m_sounds; }
  const CxString& GetRequestedSound() const { return m_requested; }
  void SetRequestedSound(const char* name) { m_requested = name ? name : ""; }

protected:
  C_SoundList m_sounds;
  CxString m_requested;
  CxString m_spare;
};
