#pragma once
// An audio device without sound hardware: it pulls the mixer by the engine
// clock (so a test that moves its manual clock hears sounds end exactly when
// a player would) and can record the mix to a WAV file.

#include <cstdint>
#include <string>

#include "media/CxAudioDevice.h"

class NullAudio final : public CxAudioDevice {
public:
  NullAudio() = default;
  ~NullAudio() override;

  bool Open(const CxAudioFormat& format, bool primary, int bufferFrames, CxAudioSource* source) override;
  void Close() override;
  bool IsOpen() const override { return m_source != nullptr; }
  CxAudioFormat GetFormat() const override { return m_format; }
  /// The outermost Lock first mixes everything due by the clock.
  void Lock() override;
  void Unlock() override;
  void SetPaused(bool paused) override;
  void Pump() override;
  const char* DriverName() const override { return "null"; }
  const char* LastError() const override { return m_lastError.c_str(); }

  /// Makes Open fail on the primary interface, or on both.
  void SetRefusePrimary(bool refuse) { m_refusePrimary = refuse; }
  void SetRefuseAll(bool refuse) { m_refuseAll = refuse; }
  bool OpenedPrimary() const { return m_primary; }
  int BufferFrames() const { return m_bufferFrames; }
  /// Output frames pulled (or, while paused, skipped) since Open.
  int64_t FramesMixed() const { return static_cast<int64_t>(m_framesMixed); }

  /// Keeps the mix from now on, to be written to path as a WAV file.
  void StartCapture(const std::string& path);
  /// Writes the kept mix (replacing path atomically) and stops keeping it.
  /// 0, or the file error (4, 6). Close writes it too.
  int StopCapture();
  /// Keeps every mix from now on, across closing and opening again (a
  /// restart sets sound up anew): each Close writes all kept so far to path.
  /// May be called before the device is opened.
  void CaptureTo(const std::string& path);

private:
  void CatchUp();
  int WriteCapture();

  CxAudioSource* m_source = nullptr;  // the mixer; borrowed while open
  CxAudioFormat m_format;
  bool m_primary = false;
  bool m_paused = false;
  bool m_refusePrimary = false;
  bool m_refuseAll = false;
  int m_bufferFrames = 0;
  int m_lockDepth = 0;
  uint32_t m_lastTicks = 0;
  uint64_t m_elapsedMs = 0;
  uint64_t m_framesMixed = 0;
  bool m_capturing = false;
  bool m_captureAcrossOpens = false;
  int m_capturedRate = 0, m_capturedBits = 0, m_capturedChannels = 0;  // the format of what is kept
  std::string m_capturePath;
  std::string m_captured;
  std::string m_lastError;
};
