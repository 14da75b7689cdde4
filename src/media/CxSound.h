#pragma once
// A sound effect, voice or piece of music held whole in memory and played at
// once or in one of the numbered sound queues; the static part is the
// engine-wide sound system: the list of sounds, the queues, groups, the
// master volume and the idle update that notices finished sounds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/CxError.h"
#include "core/CxObject.h"
#include "core/CxString.h"

class CxMixer;
class CxOptions;
class CxSound;

/// Called with (0, sound) when a sound finishes or cannot play.
using CxSoundCompletion = void (*)(int code, CxSound* sound);
/// The sound system's idle function, as the main loop calls it.
using CxSoundIdleFunction = void (*)();
/// Adds (add true) or removes the sound system's idle function in the
/// application's main loop. Installed by the application, which sits above
/// the sound system.
using CxSoundIdleRegistrar = void (*)(CxSoundIdleFunction function, bool add);

/// Set-up values the options of "Engine.Sound" are read over.
struct CxSoundSettings {
  int numQueues = 8;
  int frequency = 22050;
  int bitsPerSample = 16;
  int numChannels = 1;
  CxString redistPath;
};

class CxSound : public CxObject, public CxError {
public:
  // Flags.
  static constexpr uint32_t kQueued = 0x001;          // Play puts it in a sound queue
  static constexpr uint32_t kExclusive = 0x002;       // pauses the rest of its group while it plays (waits)
  static constexpr uint32_t kFreeOnStop = 0x004;      // the data goes when it stops
  static constexpr uint32_t kDeleteWhenDone = 0x008;  // the idle update deletes it once finished
  static constexpr uint32_t kWait = 0x040;            // Play returns only when it has finished
  static constexpr uint32_t kCountedLoop = 0x200;     // the idle update replays it loop-count times

  // State bits.
  static constexpr uint8_t kStatePaused = 0x01;
  static constexpr uint8_t kStateWaiting = 0x02;
  static constexpr uint8_t kStatePlaying = 0x04;
  static constexpr uint8_t kStateStarted = 0x08;

  static constexpr int kMaxQueues = 16;
  static constexpr int kMaxVolume = 127;

  CxSound();
  /// Leaves the list of sounds and its queue.
  ~CxSound() override;
  CxSound(const CxSound&) = delete;
  CxSound& operator=(const CxSound&) = delete;

  // Virtual operations in slot order.
  virtual int Play();
  virtual int Stop();
  virtual int Pause();
  virtual int Resume();
  /// Reads the whole file into memory; a file that cannot be read or holds
  /// no sound the engine plays gives 2, "Could not open sound file: %s".
  virtual int Open(const char* name);
  /// Wraps bytes (copied unless borrow; a borrowed block must outlive the
  /// sound's use of it). Data that is no playable sound gives 2.
  virtual int OpenMemory(const void* bytes, size_t size, bool borrow);
  virtual int Close();
  /// One step of the idle update (nothing while paused).
  virtual int Update();
  virtual void SetName(const char* name) { m_name = name; }
  virtual const CxString& GetName() const { return m_name; }
  virtual bool IsQueued() const { return (m_state & kStateWaiting) != 0; }
  virtual bool IsOpen() const { return m_data != nullptr; }
  virtual bool IsPaused() const { return (m_state & kStatePaused) != 0; }
  virtual bool HasStarted() const { return (m_state & kStateStarted) != 0; }
  virtual bool IsPlaying() const { return (m_state & kStatePlaying) != 0; }
  virtual bool IsDone() const { return !IsPlaying(); }
  /// 0..127; values outside are clamped.
  virtual void SetVolume(int volume);
  virtual int GetVolume() const { return m_volume; }
  virtual int PlatformStart() = 0;
  virtual int PlatformStop() = 0;
  virtual int PlatformPause() = 0;
  virtual int PlatformResume() = 0;

  void SetGroup(int group) { m_group = group; }
  int GetGroup() const { return m_group; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  uint32_t GetFlags() const { return m_flags; }
  /// Plays in all: 1 once, n times, 0 endlessly (endless only without kCountedLoop).
  void SetLoopCount(int count) { m_loopCount = count < 0 ? 0 : count; }
  int GetLoopCount() const { return m_loopCount; }
  int GetLoopsLeft() const { return m_loopsLeft; }
  /// 0..15, or −1 to let Play choose the emptiest queue; other values mean −1.
  void SetQueue(int queue) { m_queue = queue >= 0 && queue < kMaxQueues ? queue : -1; }
  int GetQueue() const { return m_queue; }
  void SetCompletionFunction(CxSoundCompletion function) { m_completion = function; }
  uint8_t GetState() const { return m_state; }
  const uint8_t* GetData() const { return m_data; }
  size_t GetDataSize() const { return m_size; }

  // The sound system.
  /// Reads "Engine.Sound" over the defaults (or settings), makes the queues
  /// and opens the mixer on the installed audio device. 13 when no output
  /// can be opened: sounds then finish at once.
  static int Setup(CxOptions& options, const CxSoundSettings* settings = nullptr);
  /// Deletes the fire-and-forget sounds, stops the rest, empties the queues
  /// and closes the mixer.
  static void Shutdown();
  static bool IsInitialised();
  static void StopQueue(int queue);
  static void StopAllQueues();
  static void PauseGroup(int group);
  static void ResumeGroup(int group);
  /// False when the system is not initialised or queue is not 0..15.
  static bool IsQueueEmpty(int queue);
  /// Sounds waiting in queue (the playing first one included); 0 for bad numbers.
  static int QueueLength(int queue);
  static int GetNumQueues();
  static void SetMasterVolume(int volume);
  /// The mixer's level read back on the 0–127 scale; −1 without a mixer.
  static int GetMasterVolume();
  /// Installs the application's idle-function registry (nullptr removes it).
  static void SetIdleRegistrar(CxSoundIdleRegistrar registrar);
  /// The registry in use (the main loop's until another is installed), so
  /// whoever replaces it for a while can put it back.
  static CxSoundIdleRegistrar GetIdleRegistrar();
  /// The idle function: runs UpdateAll when at least 100 ms have passed.
  static void IdleFunction();
  /// One walk of the idle update over every sound, at once. Not re-entrant.
  static void UpdateAll();
  /// The mixer, or nullptr while it is off.
  static CxMixer* GetMixer();
  static int SoundCount();

protected:
  /// PlatformStart and the state bits after it. False when the sound could
  /// not play: it is then stopped and its completion function has been
  /// called, which may have deleted it.
  bool StartNow();
  void CallCompletion();
  /// Reads a file into the held data without stopping the sound.
  int LoadFile(const char* name);
  /// Drops the held data.
  void FreeData();
  /// Removes the sound from its queue when it waits there.
  void LeaveQueue();

  CxString m_name;
  int m_group = 0;
  std::string m_owned;  // the data when owned
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  uint32_t m_flags = 0;
  int m_loopCount = 1;
  int m_loopsLeft = 1;
  int m_queue = -1;
  int m_volume = 100;
  uint8_t m_state = 0;
  CxSoundCompletion m_completion = nullptr;
  // Turns false when the sound is deleted, so code that called out to a
  // completion function (which may delete the sound) can tell.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
