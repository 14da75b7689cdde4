#pragma once
// Port: the audio output device that pulls the mixed sound. Backends: null
// (pulls by the engine clock and can record the mix) and SDL (a real device
// with its own callback thread).

#include <cstdint>

/// Output format of the mix: interleaved, signed 16-bit or unsigned 8-bit samples.
struct CxAudioFormat {
  int rate = 22050;  // frames per second
  int bits = 16;     // 8 or 16
  int channels = 1;  // 1 or 2

  int FrameBytes() const { return channels * bits / 8; }
};

/// What a device pulls from: the mixer.
class CxAudioSource {
public:
  virtual ~CxAudioSource() = default;
  /// Writes frames frames of the device's format to out. Called with the
  /// device's lock held, on the device's own thread for real devices.
  virtual void Mix(uint8_t* out, int frames) = 0;
};

class CxAudioDevice {
public:
  virtual ~CxAudioDevice() = default;

  /// Opens the device in exactly this format (a backend converts for the
  /// hardware itself) and starts pulling from source (borrowed until Close).
  /// primary selects the platform's main audio interface; otherwise the
  /// plain fallback output. bufferFrames is a hint for the device's buffer.
  /// False when no output can be opened; LastError then tells why.
  virtual bool Open(const CxAudioFormat& format, bool primary, int bufferFrames, CxAudioSource* source) = 0;
  /// Stops pulling and closes; the source is no longer called afterwards.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual CxAudioFormat GetFormat() const = 0;
  /// Keeps the source from being pulled while the engine changes voices.
  /// Nested pairs are allowed. A device without a thread of its own mixes
  /// up to the present moment here, so what the engine reads is current.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  /// While paused the device plays silence and pulls nothing.
  virtual void SetPaused(bool paused) = 0;
  /// Mixes whatever is due now (devices with their own thread do nothing).
  virtual void Pump() = 0;
  /// Name of the driver that was opened ("null", "pulseaudio", "dummy" …).
  virtual const char* DriverName() const = 0;
  /// Text of the last failure, "" when none.
  virtual const char* LastError() const = 0;
};

/// Holds the device lock for a scope.
class CxAudioLock {
public:
  explicit CxAudioLock(CxAudioDevice* device) : m_device(device) {
    if (m_device) m_device->Lock();
  }
  ~CxAudioLock() {
    if (m_device) m_device->Unlock();
  }
  CxAudioLock(const CxAudioLock&) = delete;
  CxAudioLock& operator=(const CxAudioLock&) = delete;

private:
  CxAudioDevice* m_device;
};

/// The audio device in use, or nullptr when none was installed (sound then
/// runs with the mixer off: sounds finish at once).
CxAudioDevice* ElkAudioDevice();
/// Borrows device (the installer owns it); main() or a test installs it.
void ElkSetAudioDevice(CxAudioDevice* device);
