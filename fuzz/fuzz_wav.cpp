// Sound file images: the RIFF reader, the WAV and MP3 decoders, the IMA
// ADPCM converters and the mixer must take any bytes without crashing, and
// what the converters write must read back with the same length.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/CxAudioDecoder.h"
#include "media/CxImaAdpcm.h"
#include "media/CxMixer.h"
#include "media/CxWavInfo.h"

namespace {

// Output frames a single input may cost, so every input finishes quickly.
constexpr int64_t kMaxFrames = 200000;

// A device that never pulls by itself: the harness calls Mix directly.
class SilentDevice final : public CxAudioDevice {
public:
  bool Open(const CxAudioFormat& format, bool, int, CxAudioSource*) override {
    m_format = format;
    return m_open = true;
  }
  void Close() override { m_open = false; }
  bool IsOpen() const override { return m_open; }
  CxAudioFormat GetFormat() const override { return m_format; }
  void Lock() override {}
  void Unlock() override {}
  void SetPaused(bool) override {}
  void Pump() override {}
  const char* DriverName() const override { return "fuzz"; }
  const char* LastError() const override { return ""; }

private:
  CxAudioFormat m_format;
  bool m_open = false;
};

void Decode(const uint8_t* data, size_t size, const char* name) {
  std::string why;
  std::unique_ptr<CxAudioDecoder> decoder = CxAudioDecoder::Open(data, size, name, &why);
  if (!decoder) return;
  if (decoder->Channels() < 1 || decoder->Channels() > 2 || decoder->Rate() <= 0) std::abort();
  std::vector<int16_t> buffer(4096 * 2);
  int64_t total = 0;
  for (int pass = 0; pass < 2; ++pass) {
    int got;
    while (total < kMaxFrames && (got = decoder->Read(buffer.data(), 4096)) > 0) {
      if (got > 4096) std::abort();
      total += got;
    }
    if (!decoder->Rewind()) break;
  }
}

void Mix(const uint8_t* data, size_t size, const char* name, int outChannels) {
  SilentDevice device;
  CxMixer mixer;
  CxAudioFormat format;
  format.channels = outChannels;
  if (!mixer.Open(&device, format, true, 512)) std::abort();
  const CxVoiceId a = mixer.AllocateVoice();
  const CxVoiceId b = mixer.AllocateVoice();
  if (!mixer.SetVoiceFile(a, name, data, size)) return;
  mixer.SetVoiceFile(b, name, data, size);
  mixer.SetVoiceLoopCount(a, 2);
  mixer.SetVoiceLoopCount(b, 0);
  mixer.SetVoiceRate(b, 7919);
  mixer.SetVoiceLevels(a, 1.0f, 0.25f);
  mixer.StartVoice(a);
  mixer.StartVoice(b);
  std::vector<uint8_t> out(4096 * 4);
  for (int i = 0; i < 8; ++i) mixer.Mix(out.data(), 4096);
}

void Convert(const uint8_t* data, size_t size) {
  CxWavInfo info;
  if (!CxWavInfo::Read(data, size, &info, nullptr)) return;
  if (static_cast<int64_t>(info.samples) > kMaxFrames) return;
  // Only PCM and IMA ADPCM convert into each other; MP3 frames stay as they are.
  if (info.formatTag != CxWavInfo::kFormatPcm && !info.isAdpcm) return;
  std::string converted;
  const char* why = "";
  const bool ok = info.isAdpcm ? CxImaAdpcm::Decompress(data, size, &converted, &why)
                               : CxImaAdpcm::Compress(data, size, &converted, &why);
  if (!ok) std::abort();
  CxWavInfo back;
  if (!CxWavInfo::Read(reinterpret_cast<const uint8_t*>(converted.data()), converted.size(), &back, &why) ||
      back.samples != info.samples || back.isAdpcm == info.isAdpcm || back.channels != info.channels)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Decode(data, size, "fuzz.wav");
  Decode(data, size, "fuzz.mp3");
  Mix(data, size, "fuzz.mp3", size & 1 ? 2 : 1);
  Convert(data, size);
  return 0;
}
