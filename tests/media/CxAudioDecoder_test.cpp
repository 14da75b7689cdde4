/*
 * Tests CxAudioDecoder::Open and Read on images held in memory: 8-bit and 16-bit PCM WAV, IMA
 * ADPCM WAV, bare MP3, MP3 wrapped in a WAV file, and WAV files whose RIFF and data sizes were
 * never filled in by a writer streaming to a pipe. Each test reads the whole stream through
 * ReadAll. Many read it twice, with different piece sizes around Rewind, and compare the sample
 * vectors. Tests that need the lame or sox command-line tools skip themselves when the tool is not
 * found, and build their input files in a TempDir.
 */
#include "media/CxAudioDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MediaTestKit.h"
#include "media/CxImaAdpcm.h"
#include "media/CxWavInfo.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Reads the whole stream in pieces of the given size.
std::vector<int16_t> ReadAll(CxAudioDecoder& decoder, int piece) {
  // Read takes and returns a count of frames, not samples. The buffer holds piece frames of up to
  // two channels, and got * Channels() is the number of samples to copy; a result of 0 or less
  // ends the loop.
  std::vector<int16_t> out, buffer(static_cast<size_t>(piece) * 2);
  int got;
  while ((got = decoder.Read(buffer.data(), piece)) > 0)
    out.insert(out.end(), buffer.begin(), buffer.begin() + got * decoder.Channels());
  return out;
}

TEST(CxAudioDecoder, EightBitPcmBecomesSigned16) {
  const std::string image = Pcm8Image(11025, 2, {0, 255, 128, 129});
  std::string why;
  auto decoder = CxAudioDecoder::Open(Bytes(image), image.size(), "a.wav", &why);
  ASSERT_TRUE(decoder) << why;
  EXPECT_EQ(decoder->Rate(), 11025);
  EXPECT_EQ(decoder->Channels(), 2);
  EXPECT_EQ(decoder->Length(), 2);
  // 8-bit PCM is unsigned around 128: each byte minus 128, shifted left by 8 bits, gives 0 →
  // -32768, 255 → 32512, 128 → 0 and 129 → 256. Four bytes in two channels make Length 2 frames.
  EXPECT_EQ(ReadAll(*decoder, 1), (std::vector<int16_t>{-32768, 32512, 0, 256}));
}

TEST(CxAudioDecoder, PiecesAndRewindGiveTheSameStream) {
  const std::vector<int16_t> pcm = Sine(3000, 22050, 300, 15000);
  const std::string image = Pcm16Image(22050, 1, pcm);
  std::string adpcm;
  const char* reason = "";
  // Compressing the same PCM lets the checks below run on both the plain and the ADPCM encoding.
  ASSERT_TRUE(CxImaAdpcm::Compress(Bytes(image), image.size(), &adpcm, &reason));
  for (const std::string* file : std::vector<const std::string*>{&image, &adpcm}) {
    std::string why;
    auto decoder = CxAudioDecoder::Open(Bytes(*file), file->size(), "s.wav", &why);
    ASSERT_TRUE(decoder) << why;
    // One piece larger than the 3000-frame stream, and then pieces of 7 frames after Rewind, must
    // give the same samples. This shows that the piece size and rewinding do not change the
    // decoded stream.
    const std::vector<int16_t> whole = ReadAll(*decoder, 5000);
    EXPECT_EQ(whole.size(), pcm.size());
    ASSERT_TRUE(decoder->Rewind());
    EXPECT_EQ(ReadAll(*decoder, 7), whole);
    // ADPCM loses detail, so only the PCM image must match the source exactly; the ADPCM stream is
    // only compared with its own first read.
    if (file == &image) {
      EXPECT_EQ(whole, pcm);
    }
  }
}

TEST(CxAudioDecoder, NonRiffDataNamedWavIsRefusedAtOnce) {
  const std::string data(100, 'x');
  std::string why;
  // The file name picks the parser, so an upper-case .WAV name still goes to the WAV reader, and
  // the reason text shows which parser refused the data.
  EXPECT_FALSE(CxAudioDecoder::Open(Bytes(data), data.size(), "SOUND.WAV", &why));
  EXPECT_EQ(why, "not a RIFF WAVE file");
  EXPECT_FALSE(CxAudioDecoder::Open(Bytes(data), data.size(), "sound.mp3", &why));
  EXPECT_EQ(why, "no MPEG audio found");
  // No data, zero size and an empty name are refused as well.
  EXPECT_FALSE(CxAudioDecoder::Open(nullptr, 0, "", &why));
}

class Mp3Decoding : public ::testing::Test {
protected:
  void SetUp() override {
    lame = FindLame();
    // GTEST_SKIP in SetUp skips the test body, so no encoder command runs.
    if (lame.empty()) GTEST_SKIP() << "no MP3 encoder (Debian package lame) installed";
  }
  // At 128 kbit/s the encoder keeps the sample rate and has room for the
  // info frame with its delay and padding, which gapless decoding needs.
  std::string Encode(int rate, int channels, const std::vector<int16_t>& pcm, const std::string& extra = "-b 128") {
    // The PCM goes through a WAV file in the temporary directory because the encoder reads and
    // writes files.
    const std::string wav = dir.Write("in.wav", Pcm16Image(rate, channels, pcm));
    const std::string mp3 = dir.File("out.mp3");
    // These are lame's mode options: -m m encodes mono and -m j encodes joint stereo.
    const std::string command = lame + " --quiet " + extra + (channels == 1 ? " -m m " : " -m j ") + wav + " " + mp3;
    EXPECT_EQ(std::system(command.c_str()), 0);
    return dir.Read("out.mp3");
  }
  std::string lame;
  TempDir dir;
};

struct Mp3Case {
  const char* name;
  int rate;
  int channels;
  // The number of frames per channel.
  int frames;
};

class Mp3Length : public Mp3Decoding, public ::testing::WithParamInterface<Mp3Case> {};

// Gapless decoding gives back exactly the frames that were encoded, however
// the stream is read.
TEST_P(Mp3Length, IsExact) {
  const Mp3Case& c = GetParam();
  std::vector<int16_t> pcm;
  const std::vector<int16_t> wave = Sine(c.frames, c.rate, 440, 12000);
  // The same sample is written to every channel, so stereo cases carry identical sides.
  for (int16_t s : wave)
    for (int ch = 0; ch < c.channels; ++ch) pcm.push_back(s);
  const std::string mp3 = Encode(c.rate, c.channels, pcm);
  std::string why;
  auto decoder = CxAudioDecoder::Open(Bytes(mp3), mp3.size(), "music.mp3", &why);
  ASSERT_TRUE(decoder) << why;
  EXPECT_EQ(decoder->Rate(), c.rate);
  EXPECT_EQ(decoder->Channels(), c.channels);
  const std::vector<int16_t> first = ReadAll(*decoder, 1000);
  // The sample count must equal frames × channels exactly, so the encoder's delay and padding have
  // to be removed.
  EXPECT_EQ(first.size(), pcm.size());
  ASSERT_TRUE(decoder->Rewind());
  EXPECT_EQ(ReadAll(*decoder, 333), first);
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3Length,
                         ::testing::Values(Mp3Case{"OneSecondMono22k", 22050, 1, 22050},
                                           Mp3Case{"OneSecondStereo44k", 44100, 2, 44100},
                                           Mp3Case{"ShortMono", 22050, 1, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cut-off file plays what it has and ends; garbage after the music is not
// taken for more music.
TEST_F(Mp3Decoding, TruncatedFileEndsEarly) {
  // One second of mono at 22050 Hz, encoded at 64 kbit/s.
  const std::string mp3 = Encode(22050, 1, Sine(22050, 22050, 440, 12000), "-b 64");
  // Half the bytes holds about half of the 22050 frames. The bounds of 5000 and 16000 leave room
  // for the header and for where the cut falls between MP3 frames.
  const std::string cut = mp3.substr(0, mp3.size() / 2);
  std::string why;
  auto decoder = CxAudioDecoder::Open(Bytes(cut), cut.size(), "cut.mp3", &why);
  ASSERT_TRUE(decoder) << why;
  const size_t frames = ReadAll(*decoder, 512).size();
  EXPECT_GT(frames, 5000u);
  EXPECT_LT(frames, 16000u);
}

// MP3 frames inside a RIFF WAVE file (format 0x55), as Windows' audio codecs
// save them: the same samples as the bare MP3 stream.
TEST_F(Mp3Decoding, Mp3InAWavFileDecodesLikeTheBareStream) {
  for (int channels : {1, 2}) {
    std::vector<int16_t> pcm;
    for (int16_t s : Sine(22050, 22050, 440, 12000))
      for (int ch = 0; ch < channels; ++ch) pcm.push_back(s);
    const std::string mp3 = Encode(22050, channels, pcm);
    // Mp3InWav wraps the stream in a RIFF file with format 0x55. Its last argument is the sample
    // count that CxWavInfo reports below.
    const std::string wav = Mp3InWav(mp3, 22050, channels, 22050);
    CxWavInfo info;
    ASSERT_TRUE(CxWavInfo::Read(Bytes(wav), wav.size(), &info, nullptr));
    EXPECT_EQ(info.formatTag, CxWavInfo::kFormatMpegLayer3);
    EXPECT_EQ(info.samples, 22050);
    EXPECT_EQ(info.channels, channels);
    std::string why;
    auto bare = CxAudioDecoder::Open(Bytes(mp3), mp3.size(), "music.mp3", &why);
    ASSERT_TRUE(bare) << why;
    auto wrapped = CxAudioDecoder::Open(Bytes(wav), wav.size(), "music.wav", &why);
    ASSERT_TRUE(wrapped) << why;
    EXPECT_EQ(wrapped->Rate(), 22050);
    EXPECT_EQ(wrapped->Channels(), channels);
    const std::vector<int16_t> samples = ReadAll(*wrapped, 1000);
    EXPECT_EQ(samples.size(), pcm.size());
    // The bare decoder is opened separately, so both decoders start at the beginning of their
    // streams.
    EXPECT_EQ(samples, ReadAll(*bare, 1000));
  }
}

// WAV files a recorder wrote to a pipe: it could not go back to fill in the
// sizes. sox leaves its own placeholder; other writers leave 0 or
// 0xFFFFFFFF. Each plays exactly what sox wrote to a seekable file.
struct StreamedCase {
  const char* name;
  // -2, used in the case list, stands for the real file size minus 8 for the RIFF size.
  long riffSize, dataSize;  // written over sox's piped header; −1 keeps sox's own
};

class StreamedWav : public ::testing::TestWithParam<StreamedCase> {
protected:
  void SetUp() override {
    sox = FindTool("sox");
    if (sox.empty()) GTEST_SKIP() << "no sox (Debian package sox) installed";
  }
  std::string sox;
  TempDir dir;
};

TEST_P(StreamedWav, PlaysToTheEndOfTheFile) {
  const StreamedCase& c = GetParam();
  // 16-bit stereo at 22050 Hz for 0.5 s gives 11025 frames, the Length expected below.
  const std::string synth = " -n -e signed -b 16 -c 2 -r 22050 -t wav ";
  const std::string effects = " synth 0.5 sine 440 sine 660";
  // No dither (-D): both runs must give the same samples.
  ASSERT_TRUE(RunCommand(sox + " -D" + synth + ShellQuote(dir.File("file.wav")) + effects));
  // With - as its output, sox writes to standard output through cat. The output cannot be rewound,
  // so sox cannot go back to fill in the sizes.
  ASSERT_TRUE(RunCommand(sox + " -D" + synth + "-" + effects + " | cat > " + ShellQuote(dir.File("piped.wav"))));
  const std::string reference = dir.Read("file.wav");
  std::string piped = dir.Read("piped.wav");
  ASSERT_EQ(piped.compare(0, 4, "RIFF"), 0);
  // In this 44-byte header the data tag sits at offset 36, so the data size is at 40 and the RIFF
  // size is at 4; the patches and the cut below depend on this layout.
  ASSERT_EQ(piped.compare(36, 4, "data"), 0);
  auto patch = [&piped](size_t at, long value) {
    // A negative value keeps the bytes that sox wrote.
    if (value < 0) return;
    std::string le;
    ElkAppendLe32(&le, static_cast<uint32_t>(value));
    piped.replace(at, 4, le);
  };
  patch(4, c.riffSize == -2 ? static_cast<long>(piped.size()) - 8 : c.riffSize);
  patch(40, c.dataSize);

  std::string why;
  auto want = CxAudioDecoder::Open(Bytes(reference), reference.size(), "file.wav", &why);
  ASSERT_TRUE(want) << why;
  auto got = CxAudioDecoder::Open(Bytes(piped), piped.size(), "piped.wav", &why);
  ASSERT_TRUE(got) << why;
  EXPECT_EQ(got->Rate(), 22050);
  EXPECT_EQ(got->Channels(), 2);
  EXPECT_EQ(got->Length(), 11025);
  const std::vector<int16_t> samples = ReadAll(*got, 1000);
  EXPECT_EQ(samples.size(), 2u * 11025);
  EXPECT_EQ(samples, ReadAll(*want, 1000));

  // Cut short, the same file plays what it still has.
  const std::string cut = piped.substr(0, 44 + 4 * 1000 + 3);
  auto shorter = CxAudioDecoder::Open(Bytes(cut), cut.size(), "cut.wav", &why);
  ASSERT_TRUE(shorter) << why;
  EXPECT_EQ(shorter->Length(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Files, StreamedWav,
                         ::testing::Values(StreamedCase{"AsSoxWritesToAPipe", -1, -1},
                                           StreamedCase{"BothSizesZero", 0, 0},
                                           StreamedCase{"BothSizesAllOnes", 0xFFFFFFFFL, 0xFFFFFFFFL},
                                           StreamedCase{"RiffZeroDataAllOnes", 0, 0xFFFFFFFFL},
                                           StreamedCase{"RiffAllOnesDataZero", 0xFFFFFFFFL, 0},
                                           StreamedCase{"RiffKnownDataAllOnes", -2, 0xFFFFFFFFL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
