/*
 * Checks CxWavInfo::Read against WAV images assembled in memory by WavBuilder, whose defaults
 * describe a 16-bit mono 22050 Hz file with 20 data bytes. Each good case bends a few builder
 * fields and states what Read must report: rate, bits, channels, sample count, block size and
 * ADPCM flag. It also requires the reported data range to lie inside the image. Each bad case
 * yields an image Read must refuse, and the test then requires a reason string and a cleared
 * result. A last case round-trips an image made by MakePcmImage through the test kit.
 */
#include "media/CxWavInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "MediaTestKit.h"
#include "media/CxImaAdpcm.h"

namespace {

// A WAV image built chunk by chunk, so a case can bend any field.
struct WavBuilder {
  // With the defaults a frame is blockAlign = 2 bytes, so the 20 data bytes hold 10 samples, the
  // count most good cases expect.
  int tag = 1, channels = 1, rate = 22050, bits = 16, blockAlign = 2;
  int extra = -1;  // cbSize + samples per block when >= 0
  std::string data = std::string(20, '\0');
  std::string before;  // chunks placed before "fmt "
  bool withFmt = true, withData = true;
  // A fact chunk holding this sample count is written between "fmt " and "data" only when the
  // value is zero or more.
  int factSamples = -1;
  long riffDelta = 0;  // added to the RIFF size
  long dataDelta = 0;  // added to the data chunk's size field
  std::optional<uint32_t> riffSize, dataSize;  // written instead of the sizes
  std::string after;                           // chunks placed after "data"

  // The layout is optional leading chunks, "fmt ", optional "fact", "data", then trailing chunks.
  // With the defaults the image is 12 bytes of RIFF header, 24 of "fmt ", 8 of data header and 20
  // of data, 64 bytes in all.
  std::string Build() const {
    std::string body = "WAVE" + before;
    if (withFmt) {
      std::string fmt;
      ElkAppendLe16(&fmt, static_cast<uint32_t>(tag));
      ElkAppendLe16(&fmt, static_cast<uint32_t>(channels));
      ElkAppendLe32(&fmt, static_cast<uint32_t>(rate));
      // The byte rate is derived as rate times blockAlign, so it stays consistent with whatever a
      // case sets.
      ElkAppendLe32(&fmt, static_cast<uint32_t>(rate * blockAlign));
      ElkAppendLe16(&fmt, static_cast<uint32_t>(blockAlign));
      ElkAppendLe16(&fmt, static_cast<uint32_t>(bits));
      if (extra >= 0) {
        // The extension size is 2, covering just the samples-per-block word written next.
        ElkAppendLe16(&fmt, 2);
        ElkAppendLe16(&fmt, static_cast<uint32_t>(extra));
      }
      body += "fmt ";
      ElkAppendLe32(&body, static_cast<uint32_t>(fmt.size()));
      body += fmt;
    }
    if (factSamples >= 0) {
      body += "fact";
      ElkAppendLe32(&body, 4);
      ElkAppendLe32(&body, static_cast<uint32_t>(factSamples));
    }
    if (withData) {
      body += "data";
      // The size field is written before the pad byte below, so an odd payload reports its true
      // length while the chunk still ends on an even offset.
      ElkAppendLe32(&body, dataSize.value_or(static_cast<uint32_t>(static_cast<long>(data.size()) + dataDelta)));
      body += data;
      if (data.size() & 1) body += '\0';
    }
    body += after;
    std::string image = "RIFF";
    // The RIFF size counts everything after its own field, starting at "WAVE", so a riffDelta of 0
    // gives a consistent image.
    ElkAppendLe32(&image, riffSize.value_or(static_cast<uint32_t>(static_cast<long>(body.size()) + riffDelta)));
    return image + body;
  }
};

// Returns a 12-byte chunk whose declared size 3 is odd, followed by its pad byte, so the reader
// must skip padding when walking chunks.
std::string OddChunk() {
  std::string chunk = "LIST";
  ElkAppendLe32(&chunk, 3);
  return chunk + "abc" + '\0';  // odd size, padded
}

struct GoodCase {
  const char* name;
  std::function<void(WavBuilder&)> bend;
  int rate, bits, channels, samples, blockSize;
  bool adpcm;
};

class WavInfoGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(WavInfoGood, ReadsTheFormat) {
  WavBuilder builder;
  GetParam().bend(builder);
  const std::string image = builder.Build();
  CxWavInfo info;
  // The reason starts as an empty string so the failure message prints something even if Read
  // leaves it unset.
  const char* why = "";
  ASSERT_TRUE(CxWavInfo::Read(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &info, &why)) << why;
  EXPECT_EQ(info.rate, GetParam().rate);
  EXPECT_EQ(info.bits, GetParam().bits);
  EXPECT_EQ(info.channels, GetParam().channels);
  EXPECT_EQ(info.samples, GetParam().samples);
  EXPECT_EQ(info.blockSize, GetParam().blockSize);
  EXPECT_EQ(info.isAdpcm, GetParam().adpcm);
  // Whatever sizes the header claims, the data range Read reports must fit in the bytes it was
  // given.
  EXPECT_LE(info.dataOffset + info.dataSize, image.size());
}

// Each case is named by its name field, so a failure shows which bend broke.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavInfoGood,
    ::testing::Values(GoodCase{"Pcm16Mono", [](WavBuilder&) {}, 22050, 16, 1, 10, 2, false},
                      GoodCase{"Pcm8Stereo",
                               [](WavBuilder& b) {
                                 // 8-bit stereo also has a 2-byte frame, so the 20 bytes again
                                 // make 10 frames, now at 11025 Hz.
                                 b.bits = 8;
                                 b.channels = 2;
                                 b.blockAlign = 2;
                                 b.rate = 11025;
                               },
                               11025, 8, 2, 10, 2, false},
                      GoodCase{"PartialFrameIgnored", [](WavBuilder& b) { b.data = std::string(21, '\0'); }, 22050, 16,
                               1, 10, 2, false},
                      GoodCase{"OddChunkBeforeFormat", [](WavBuilder& b) { b.before = OddChunk(); }, 22050, 16, 1, 10,
                               2, false},
                      GoodCase{"AdpcmFullBlocks",
                               [](WavBuilder& b) {
                                 b.tag = 17;
                                 b.bits = 4;
                                 b.blockAlign = 256;
                                 b.extra = 505;
                                 // Two 256-byte blocks of 505 samples each, as the extension
                                 // declares, give the expected 1010.
                                 b.data = std::string(512, '\0');
                               },
                               22050, 4, 1, 1010, 256, true},
                      GoodCase{"AdpcmShortLastBlockAndFact",
                               [](WavBuilder& b) {
                                 b.tag = 17;
                                 b.bits = 4;
                                 b.channels = 2;
                                 b.blockAlign = 512;
                                 b.data = std::string(512 + 8 + 16, '\0');  // one block, then header + two groups
                                 // The fact count 510 is taken as the length because it does not
                                 // exceed what the data holds. The full stereo block alone gives
                                 // 505 per channel from 8 header bytes and 504 bytes of nibbles,
                                 // and the short block adds more.
                                 b.factSamples = 510;
                               },
                               22050, 4, 2, 510, 512, true},
                      GoodCase{"EmptyDataChunkBeforeAnotherChunk",
                               [](WavBuilder& b) {
                                 // An empty data chunk followed by another chunk must still read
                                 // as valid, with zero samples.
                                 b.data.clear();
                                 b.after = OddChunk();
                               },
                               22050, 16, 1, 0, 2, false},
                      GoodCase{"SizesLeftUnknownRunToTheEnd",
                               [](WavBuilder& b) {
                                 // Both sizes set to all ones must be read as unknown, with the
                                 // data running to the end of the image: the 20 default bytes, 10
                                 // samples.
                                 b.riffSize = 0xFFFFFFFF;
                                 b.dataSize = 0xFFFFFFFF;
                               },
                               22050, 16, 1, 10, 2, false},
                      GoodCase{"Mp3Frames",
                               [](WavBuilder& b) {
                                 b.tag = 0x55;
                                 b.bits = 0;
                                 b.blockAlign = 1;
                                 // For this MPEG tag the sample count comes from the fact chunk,
                                 // and the file is not treated as ADPCM.
                                 b.factSamples = 1152;
                               },
                               22050, 0, 1, 1152, 1, false},
                      GoodCase{"AdpcmFactLargerThanDataIgnored",
                               [](WavBuilder& b) {
                                 b.tag = 17;
                                 b.bits = 4;
                                 b.blockAlign = 256;
                                 b.data = std::string(256, '\0');
                                 // A fact count of 100000 exceeds the 505 samples one 256-byte
                                 // mono block holds: a 4-byte header carrying one sample plus 252
                                 // bytes at two samples each. It is therefore ignored in favour of
                                 // 505.
                                 b.factSamples = 100000;
                               },
                               22050, 4, 1, 505, 256, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::function<std::string()> image;
};

class WavInfoBad : public ::testing::TestWithParam<BadCase> {};

// Read must not only return false but also set a reason and clear the result, so rate is preset to
// 99 to prove it is overwritten with zero.
TEST_P(WavInfoBad, IsRefused) {
  const std::string image = GetParam().image();
  CxWavInfo info;
  info.rate = 99;
  const char* why = nullptr;
  EXPECT_FALSE(CxWavInfo::Read(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &info, &why));
  EXPECT_NE(why, nullptr);
  EXPECT_EQ(info.rate, 0);
  EXPECT_EQ(info.samples, 0);
}

// Builds a default image with one case's changes applied, for cases that then cut it or use it
// whole.
std::string Bent(const std::function<void(WavBuilder&)>& bend) {
  WavBuilder builder;
  bend(builder);
  return builder.Build();
}

// The 64-byte default image is cut at 30 bytes, inside the "fmt " chunk, and at 50, inside the
// data. Each other case breaks one field or size, including sizes that overrun the image and a
// size near the signed 32-bit limit. An unknown RIFF size does not excuse a data size that
// overruns.
INSTANTIATE_TEST_SUITE_P(
    Broken, WavInfoBad,
    ::testing::Values(
        BadCase{"Empty", [] { return std::string(); }},
        BadCase{"NotRiff", [] { return std::string("RIFX\x10\0\0\0WAVEfmt ", 16); }},
        BadCase{"TruncatedInHeader", [] { return Bent([](WavBuilder&) {}).substr(0, 30); }},
        BadCase{"TruncatedInData", [] { return Bent([](WavBuilder&) {}).substr(0, 50); }},
        BadCase{"DataSizeLies", [] { return Bent([](WavBuilder& b) { b.dataDelta = 1000; }); }},
        BadCase{"DataSizeHuge", [] { return Bent([](WavBuilder& b) { b.dataDelta = 0x7FFFFFF0; }); }},
        BadCase{"RiffSizeLies", [] { return Bent([](WavBuilder& b) { b.riffDelta = 64; }); }},
        BadCase{"RiffSizeUnknownButDataSizeLies",
                [] { return Bent([](WavBuilder& b) { b.riffSize = 0xFFFFFFFF, b.dataDelta = 1000; }); }},
        BadCase{"RiffSizeZeroButDataSizeLies",
                [] { return Bent([](WavBuilder& b) { b.riffSize = 0, b.dataDelta = 2; }); }},
        BadCase{"RiffSizePastTheEndAndDataSizeLies",
                [] { return Bent([](WavBuilder& b) { b.riffDelta = 64, b.dataDelta = 64; }); }},
        BadCase{"NoFormat", [] { return Bent([](WavBuilder& b) { b.withFmt = false; }); }},
        BadCase{"NoData", [] { return Bent([](WavBuilder& b) { b.withData = false; }); }},
        BadCase{"ThreeChannels", [] { return Bent([](WavBuilder& b) { b.channels = 3, b.blockAlign = 6; }); }},
        BadCase{"TwelveBits", [] { return Bent([](WavBuilder& b) { b.bits = 12; }); }},
        BadCase{"BlockAlignWrong", [] { return Bent([](WavBuilder& b) { b.blockAlign = 4; }); }},
        BadCase{"RateZero", [] { return Bent([](WavBuilder& b) { b.rate = 0; }); }},
        BadCase{"Float", [] { return Bent([](WavBuilder& b) { b.tag = 3, b.bits = 32, b.blockAlign = 4; }); }},
        BadCase{"AdpcmBlockTooSmall",
                [] { return Bent([](WavBuilder& b) { b.tag = 17, b.bits = 4, b.blockAlign = 2; }); }},
        BadCase{"AdpcmSamplesPerBlockLie",
                [] { return Bent([](WavBuilder& b) { b.tag = 17, b.bits = 4, b.blockAlign = 256, b.extra = 600; }); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CxWavInfo, MakePcmImageReadsBack) {
  // Ramp gives -100, -75, -50 and so on, so 8 values in stereo make 4 frames. The second 16-bit
  // value after dataOffset is -75, the right channel of the first frame.
  const std::string image = Pcm16Image(44100, 2, Ramp(8, -100, 25));
  CxWavInfo info;
  ASSERT_TRUE(CxWavInfo::Read(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &info, nullptr));
  EXPECT_EQ(info.rate, 44100);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samples, 4);
  EXPECT_EQ(static_cast<int16_t>(ElkReadLe16(reinterpret_cast<const uint8_t*>(image.data()) + info.dataOffset + 2)),
            -75);
}

}  // namespace
