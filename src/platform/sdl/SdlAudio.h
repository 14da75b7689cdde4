#pragma once
// The audio device over SDL2: SDL's callback thread pulls the mixer through
// the device lock. Opening walks a chain of drivers (the default one, then
// the other compiled-in ones, finally the silent "dummy" one) so that on a
// machine without sound hardware sounds still take their real time to play.
// One SdlAudio owns SDL's audio driver while it is open.

#include <cstdint>
#include <string>
#include <vector>

#include "media/CxAudioDevice.h"

class SdlAudio final : public CxAudioDevice {
public:
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  /// Both interfaces walk the same driver chain; primary only says which
  /// buffer size the caller chose (SDL has no second, older interface).
  /// False, with LastError naming each driver's failure, when even "dummy"
  /// cannot open.
  bool Open(const CxAudioFormat& format, bool primary, int bufferFrames, CxAudioSource* source) override;
  /// Releases any lock still held by the engine first: SDL waits for its
  /// callback thread, which would otherwise wait for that lock forever.
  void Close() override;
  bool IsOpen() const override { return m_device != 0; }
  CxAudioFormat GetFormat() const override { return m_format; }
  void Lock() override;
  void Unlock() override;
  void SetPaused(bool paused) override;
  void Pump() override {}
  /// The SDL driver in use ("pulseaudio", "alsa", "dummy" …); "" while closed.
  const char* DriverName() const override { return m_driver.c_str(); }
  const char* LastError() const override { return m_lastError.c_str(); }

  /// Replaces SDL's compiled-in list as the drivers tried after the default
  /// one (tests use it to keep real sound hardware out of the chain).
  void SetFallbackDrivers(std::vector<std::string> drivers);
  bool OpenedPrimary() const { return m_primary; }
  bool IsPaused() const { return m_paused; }
  /// Frames per SDL buffer of the open device.
  int BufferFrames() const { return m_bufferFrames; }

private:
  static void Callback(void* userdata, uint8_t* stream, int length);
  bool OpenOn(const std::string& driver, int bufferFrames);
  void StopDriver();

  uint32_t m_device = 0;              // SDL_AudioDeviceID; 0 = closed
  CxAudioSource* m_source = nullptr;  // the mixer; borrowed while open
  CxAudioFormat m_format;
  bool m_primary = false;
  bool m_paused = false;
  int m_bufferFrames = 0;
  int m_locksHeld = 0;           // SDL device locks taken by the engine's thread
  bool m_subsystem = false;      // holds a reference on SDL's audio subsystem
  bool m_startedByName = false;  // a driver runs without that reference
  bool m_fallbackSet = false;
  std::vector<std::string> m_fallback;
  std::string m_driver;
  std::string m_lastError;
};

/// The drivers to try, in order: defaultDriver (SDL's own choice, "" when
/// none could start), then the others of compiled in their order, then
/// "dummy" (silent, paced in real time). "disk" is left out unless it is the
/// default: it writes a file into the working folder, so only an explicit
/// request may have it. Names compare case-insensitively and appear once.
std::vector<std::string> SdlAudioDriverChain(const std::string& defaultDriver,
                                             const std::vector<std::string>& compiled);

/// SDL buffer size for a wished number of frames: a power of two from 256
/// to 8192 (1024 when no wish is given).
int SdlAudioBufferFrames(int wished);
