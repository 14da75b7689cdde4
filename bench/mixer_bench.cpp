// Mixing sixteen voices for one second of output at the default format
// (22050 Hz, 16-bit mono). The "x_realtime" counter is seconds of sound
// mixed per second of work: the margin the mixer leaves the audio thread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/CxImaAdpcm.h"
#include "media/CxMixer.h"
#include "media/CxWavInfo.h"

namespace {

// A device that never pulls by itself: the benchmark calls Mix directly.
class BenchDevice final : public CxAudioDevice {
public:
  bool Open(const CxAudioFormat& format, bool, int, CxAudioSource*) override {
    m_format = format;
    return true;
  }
  void Close() override {}
  bool IsOpen() const override { return true; }
  CxAudioFormat GetFormat() const override { return m_format; }
  void Lock() override {}
  void Unlock() override {}
  void SetPaused(bool) override {}
  void Pump() override {}
  const char* DriverName() const override { return "bench"; }
  const char* LastError() const override { return ""; }

private:
  CxAudioFormat m_format;
};

std::string SineImage(int rate, int channels, double seconds, double hz) {
  const int frames = static_cast<int>(rate * seconds);
  std::string samples;
  for (int i = 0; i < frames; ++i) {
    const auto s = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate));
    for (int c = 0; c < channels; ++c) ElkAppendLe16(&samples, static_cast<uint16_t>(s));
  }
  return CxWavInfo::MakePcmImage(rate, 16, channels, samples.data(), samples.size());
}

// Voice formats: same rate, rate conversion up and down, stereo, IMA ADPCM.
std::vector<std::string> VoiceImages(bool adpcm) {
  std::vector<std::string> images;
  for (int v = 0; v < 16; ++v) {
    const int rate = v % 4 == 0 ? 22050 : v % 4 == 1 ? 11025 : v % 4 == 2 ? 44100 : 32000;
    std::string image = SineImage(rate, v % 3 == 0 ? 2 : 1, 1.5, 200 + 50 * v);
    if (adpcm && v % 2 == 0) {
      std::string compressed;
      const char* why = "";
      CxImaAdpcm::Compress(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &compressed, &why);
      image = std::move(compressed);
    }
    images.push_back(std::move(image));
  }
  return images;
}

void MixSixteenVoices(benchmark::State& state) {
  const bool adpcm = state.range(0) != 0;
  const std::vector<std::string> images = VoiceImages(adpcm);
  BenchDevice device;
  CxMixer mixer;
  CxAudioFormat format;
  mixer.Open(&device, format, true, 1024);
  std::vector<CxVoiceId> voices;
  for (const std::string& image : images) {
    const CxVoiceId id = mixer.AllocateVoice();
    mixer.SetVoiceFile(id, "bench.wav", reinterpret_cast<const uint8_t*>(image.data()), image.size());
    mixer.SetVoiceLoopCount(id, 0);
    mixer.SetVoiceLevels(id, 0.5f, 0.5f);
    voices.push_back(id);
  }
  std::vector<uint8_t> out(static_cast<size_t>(format.rate) * format.FrameBytes());
  for (auto _ : state) {
    for (CxVoiceId id : voices) mixer.StartVoice(id);
    // One second in device-sized pieces, as an audio callback would ask.
    for (int done = 0; done < format.rate; done += 1024) {
      const int frames = std::min(1024, format.rate - done);
      mixer.Mix(out.data() + static_cast<size_t>(done) * format.FrameBytes(), frames);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(adpcm ? "half the voices IMA ADPCM" : "PCM voices");
}

BENCHMARK(MixSixteenVoices)->Name("mixer/sixteen_voices_1s")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
