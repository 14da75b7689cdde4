/*
 * Tests CxImaAdpcm on WAV images. It compresses PCM to IMA ADPCM and back, checks the result with
 * CxWavInfo, and decodes it through CxAudioDecoder via DecodeAll. The round trips compare the
 * sample count exactly and the waveform by its RMS error against full scale. Further tests check
 * the samples stored in block headers, 8-bit input, refusal of input of the wrong kind, and calls
 * to DecodeBlock on damaged blocks.
 */
#include "media/CxImaAdpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "MediaTestKit.h"
#include "media/CxAudioDecoder.h"
#include "media/CxWavInfo.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The data is read in pieces of 300 frames, with the buffer sized for two channels. ASSERT cannot
// be used in a function that returns a value, so a failed open is only an EXPECT and returns an
// empty vector, which the caller's size check then reports.
std::vector<int16_t> DecodeAll(const std::string& image, int* channels = nullptr) {
  std::string why;
  auto decoder = CxAudioDecoder::Open(Bytes(image), image.size(), "x.wav", &why);
  EXPECT_TRUE(decoder) << why;
  if (!decoder) return {};
  if (channels) *channels = decoder->Channels();
  std::vector<int16_t> out;
  std::vector<int16_t> piece(300 * 2);
  int got;
  while ((got = decoder->Read(piece.data(), 300)) > 0)
    out.insert(out.end(), piece.begin(), piece.begin() + got * decoder->Channels());
  return out;
}

struct RoundTrip {
  const char* name;
  int rate;
  int channels;
  int frames;
  double maxRmsError;  // relative to full scale
};

class ImaAdpcmRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// PCM → ADPCM → PCM keeps the sample count exactly (the fact chunk trims the
// padded last block) and the waveform within the codec's error.
TEST_P(ImaAdpcmRoundTrip, KeepsLengthAndShape) {
  const RoundTrip& c = GetParam();
  std::vector<int16_t> pcm;
  const std::vector<int16_t> left = Sine(c.frames, c.rate, 440, 12000);
  const std::vector<int16_t> right = Sine(c.frames, c.rate, 660, 8000);
  for (int i = 0; i < c.frames; ++i) {
    pcm.push_back(left[static_cast<size_t>(i)]);
    // Stereo cases interleave left and right; mono cases use only the left sine.
    if (c.channels == 2) pcm.push_back(right[static_cast<size_t>(i)]);
  }
  const std::string image = Pcm16Image(c.rate, c.channels, pcm);
  std::string adpcm;
  const char* why = "";
  ASSERT_TRUE(CxImaAdpcm::Compress(Bytes(image), image.size(), &adpcm, &why)) << why;

  CxWavInfo info;
  ASSERT_TRUE(CxWavInfo::Read(Bytes(adpcm), adpcm.size(), &info, &why)) << why;
  EXPECT_TRUE(info.isAdpcm);
  // samples counts frames and comes from the fact chunk, so it matches the source even when the
  // last block is padded.
  EXPECT_EQ(info.samples, c.frames);
  EXPECT_EQ(info.blockSize, CxImaAdpcm::BlockAlignFor(c.rate, c.channels));
  // Only longer sounds must shrink below a third. 4-bit codes are a quarter of 16-bit samples, but
  // block headers and the file header weigh more on a short file.
  if (c.frames >= 2000) {
    EXPECT_LT(adpcm.size(), image.size() / 3);
  }

  int channels = 0;
  const std::vector<int16_t> decoded = DecodeAll(adpcm, &channels);
  ASSERT_EQ(channels, c.channels);
  ASSERT_EQ(decoded.size(), pcm.size());
  double sum = 0;
  for (size_t i = 0; i < pcm.size(); ++i) sum += std::pow(decoded[i] - pcm[i], 2);
  // The root-mean-square error is divided by 32768 so the limit is a fraction of full scale.
  EXPECT_LT(std::sqrt(sum / static_cast<double>(pcm.size())) / 32768.0, c.maxRmsError);

  // The decompressed image is plain 16-bit PCM with the same samples.
  std::string back;
  ASSERT_TRUE(CxImaAdpcm::Decompress(Bytes(adpcm), adpcm.size(), &back, &why)) << why;
  // Decompress must give exactly the samples that decoding the ADPCM gave, not merely close ones.
  EXPECT_EQ(DecodeAll(back), decoded);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ImaAdpcmRoundTrip,
                         ::testing::Values(RoundTrip{"MonoManyBlocks", 22050, 1, 5000, 0.01},
                                           RoundTrip{"StereoShortLastBlock", 44100, 2, 1100, 0.01},
                                           RoundTrip{"OneFrame", 11025, 1, 1, 0.0001},
                                           RoundTrip{"ExactlyOneBlock", 11025, 1, 505, 0.01}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first sample of every block is stored exactly in its header.
TEST(CxImaAdpcm, BlockHeadersHoldExactSamples) {
  const std::vector<int16_t> pcm = Ramp(2000, -20000, 17);
  const std::string image = Pcm16Image(22050, 1, pcm);
  std::string adpcm;
  const char* why = "";
  ASSERT_TRUE(CxImaAdpcm::Compress(Bytes(image), image.size(), &adpcm, &why));
  const std::vector<int16_t> decoded = DecodeAll(adpcm);
  // The stride assumes the compressor uses 512-byte blocks for mono at 22050 Hz; each stride then
  // starts a block whose first sample is stored unchanged.
  const int perBlock = CxImaAdpcm::SamplesPerBlock(512, 1);
  for (size_t first = 0; first < pcm.size(); first += static_cast<size_t>(perBlock))
    EXPECT_EQ(decoded[first], pcm[first]) << "block starting at " << first;
}

TEST(CxImaAdpcm, EightBitPcmCompresses) {
  std::vector<uint8_t> pcm(1000);
  // A sine of amplitude 100 around the unsigned midpoint 128.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(128 + 100 * std::sin(i / 10.0));
  const std::string image = Pcm8Image(8000, 1, pcm);
  std::string adpcm;
  const char* why = "";
  ASSERT_TRUE(CxImaAdpcm::Compress(Bytes(image), image.size(), &adpcm, &why)) << why;
  const std::vector<int16_t> decoded = DecodeAll(adpcm);
  ASSERT_EQ(decoded.size(), pcm.size());
  // Every 97th sample is compared with its 8-bit value widened to 16 bits, (pcm - 128) × 256,
  // within 1200.
  for (size_t i = 0; i < pcm.size(); i += 97) EXPECT_NEAR(decoded[i], (pcm[i] - 128) * 256, 1200);
}

TEST(CxImaAdpcm, RefusesTheWrongDirection) {
  const std::string pcm = Pcm16Image(22050, 1, Constant(100, 5));
  std::string out;
  const char* why = "";
  // PCM handed to Decompress, ADPCM handed to Compress, and four bytes of text must all be
  // refused.
  EXPECT_FALSE(CxImaAdpcm::Decompress(Bytes(pcm), pcm.size(), &out, &why));
  std::string adpcm;
  ASSERT_TRUE(CxImaAdpcm::Compress(Bytes(pcm), pcm.size(), &adpcm, &why));
  EXPECT_FALSE(CxImaAdpcm::Compress(Bytes(adpcm), adpcm.size(), &out, &why));
  EXPECT_FALSE(CxImaAdpcm::Compress(Bytes(std::string("junk")), 4, &out, &why));
}

// A block shorter than its header, or a step index out of range, decodes
// without reading outside the block.
TEST(CxImaAdpcm, DecodesDamagedBlocks) {
  int16_t out[32] = {};
  // The first two bytes are the header sample in little-endian order (0x0010 = 16), and the third
  // is the step index.
  const uint8_t header[4] = {0x10, 0x00, 200, 0};  // index 200 is clamped to 88
  // Three bytes cannot hold the 4-byte header, so nothing is decoded. Four bytes give just the
  // header sample.
  EXPECT_EQ(CxImaAdpcm::DecodeBlock(header, 3, 1, out, 32), 0);
  EXPECT_EQ(CxImaAdpcm::DecodeBlock(header, 4, 1, out, 32), 1);
  EXPECT_EQ(out[0], 16);
  const uint8_t block[8] = {0, 0, 88, 0, 0x77, 0x77, 0x77, 0x77};
  // The header sample plus 4 data bytes of two codes each gives 1 + 8 = 9 samples. Code 7 at the
  // largest step drives the value upward until it reaches the 16-bit limit.
  EXPECT_EQ(CxImaAdpcm::DecodeBlock(block, 8, 1, out, 32), 9);
  EXPECT_EQ(out[8], 32767);  // saturates instead of wrapping
}

}  // namespace
