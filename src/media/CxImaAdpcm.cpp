/*
 * Implements IMA ADPCM. Step turns one 4-bit code into the next sample of a channel's predictor,
 * and Encode picks the code whose Step result comes closest, so encoder and decoder stay in the
 * same state. DecodeBlock and EncodeBlock handle one block: first a 4-byte header per channel with
 * the first sample and the step index, then groups of 4 bytes per channel, each holding 8 codes,
 * low nibble first. Compress widens PCM to 16 bits, picks a starting index, encodes block after
 * block with the state carried on, and wraps the result with AdpcmImage. Decompress runs the other
 * way, into a PCM image.
 */
#include "media/CxImaAdpcm.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "media/CxWavInfo.h"

namespace {

constexpr int16_t kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Keeps every reconstructed sample inside the 16-bit range.
int16_t Clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// One nibble into the predictor; the same arithmetic serves both directions,
// so the encoder tracks exactly what a decoder will reconstruct.
int16_t Step(CxImaAdpcm::State* state, int nibble) {
  const int step = kStepTable[state->index];
  // The magnitude bits add step, step/2 and step/4 on top of step/8. With a step of 16, code 5
  // (bits 4 and 1) gives 2 + 16 + 4 = 22; bit 8 makes the change negative.
  int diff = step >> 3;
  if (nibble & 4) diff += step;
  if (nibble & 2) diff += step >> 1;
  if (nibble & 1) diff += step >> 2;
  state->predictor = Clamp16(nibble & 8 ? state->predictor - diff : state->predictor + diff);
  // Small codes shrink the step and large ones grow it; the index is held within the table's
  // 0..88.
  state->index = std::clamp(state->index + kIndexTable[nibble & 15], 0, 88);
  return static_cast<int16_t>(state->predictor);
}

int Encode(CxImaAdpcm::State* state, int sample) {
  // Chooses the bits greedily from the largest down. With step 16 and a difference of 23, bit 4
  // takes 16 and leaves 7; bit 2, which needs 8, is skipped; bit 1, which needs 4, is set. That
  // gives code 5, which Step turns back into +22.
  const int step = kStepTable[state->index];
  int diff = sample - state->predictor;
  int nibble = 0;
  if (diff < 0) {
    nibble = 8;
    diff = -diff;
  }
  if (diff >= step) {
    nibble |= 4;
    diff -= step;
  }
  if (diff >= step >> 1) {
    nibble |= 2;
    diff -= step >> 1;
  }
  if (diff >= step >> 2) nibble |= 1;
  // The state moves on by the decoder's own arithmetic rather than to the exact sample, so the
  // error does not pile up between encoder and decoder.
  Step(state, nibble);
  return nibble;
}

std::string AdpcmImage(int rate, int channels, int blockAlign, int frames, const std::string& data) {
  const int samplesPerBlock = CxImaAdpcm::SamplesPerBlock(blockAlign, channels);
  std::string image;
  image.append("RIFF");
  // The RIFF size counts "WAVE" (4), the fmt chunk with its header (8 + 20), the fact chunk (8 +
  // 4), the data header (8), the data, and a pad byte when the data's length is odd.
  ElkAppendLe32(&image, static_cast<uint32_t>(4 + 28 + 12 + 8 + data.size() + (data.size() & 1)));
  image.append("WAVEfmt ");
  // The 20-byte fmt body holds the tag, channels, rate, byte rate, block size, 4 bits per sample,
  // a 2-byte extension size and the samples per block.
  ElkAppendLe32(&image, 20);
  ElkAppendLe16(&image, CxWavInfo::kFormatImaAdpcm);
  ElkAppendLe16(&image, static_cast<uint32_t>(channels));
  ElkAppendLe32(&image, static_cast<uint32_t>(rate));
  // Average bytes per second from whole blocks. At 22050 Hz mono with 512-byte blocks of 1017
  // samples, 22050·512/1017 truncates to 11100.
  ElkAppendLe32(&image, static_cast<uint32_t>(static_cast<int64_t>(rate) * blockAlign / samplesPerBlock));
  ElkAppendLe16(&image, static_cast<uint32_t>(blockAlign));
  ElkAppendLe16(&image, 4);
  ElkAppendLe16(&image, 2);
  ElkAppendLe16(&image, static_cast<uint32_t>(samplesPerBlock));
  image.append("fact");
  ElkAppendLe32(&image, 4);
  // fact holds the true frame count, which lets a reader ignore the padding of the last block.
  ElkAppendLe32(&image, static_cast<uint32_t>(frames));
  image.append("data");
  ElkAppendLe32(&image, static_cast<uint32_t>(data.size()));
  image.append(data);
  // RIFF chunks are padded to an even length.
  if (data.size() & 1) image.push_back('\0');
  return image;
}

// The step index adapts only gradually, so a sound that starts loud would
// be smeared over its first block when starting from the smallest step. Each
// channel's first block therefore starts from the index that encodes it best;
// later blocks carry the index on.
void ChooseFirstIndex(const int16_t* pcm, size_t frames, int channels, int blockAlign, CxImaAdpcm::State* state) {
  std::vector<uint8_t> block(static_cast<size_t>(blockAlign));
  std::vector<int16_t> decoded(static_cast<size_t>(CxImaAdpcm::SamplesPerBlock(blockAlign, channels)) *
                               static_cast<size_t>(channels));
  int64_t best[2] = {INT64_MAX, INT64_MAX};
  int bestIndex[2] = {0, 0};
  // Each of the 89 indices encodes the same first block from fresh state. Per channel the smallest
  // sum of squared errors wins, and ties keep the lower index.
  for (int index = 0; index <= 88; ++index) {
    CxImaAdpcm::State trial[2];
    trial[0].index = trial[1].index = index;
    CxImaAdpcm::EncodeBlock(pcm, static_cast<int>(frames), channels, blockAlign, trial, block.data());
    CxImaAdpcm::DecodeBlock(block.data(), block.size(), channels, decoded.data(), static_cast<int>(frames));
    for (int c = 0; c < channels; ++c) {
      int64_t error = 0;
      for (size_t f = 0; f < frames; ++f) {
        const int64_t d = decoded[f * channels + c] - pcm[f * channels + c];
        error += d * d;
      }
      if (error < best[c]) {
        best[c] = error;
        bestIndex[c] = index;
      }
    }
  }
  // Only the index is taken, because EncodeBlock sets the predictor from the block's first sample
  // anyway.
  for (int c = 0; c < channels; ++c) state[c].index = bestIndex[c];
}

}  // namespace

int CxImaAdpcm::DecodeBlock(const uint8_t* block, size_t bytes, int channels, int16_t* out, int maxFrames) {
  // Each channel's header and each channel's share of a group take 4 bytes, so both advance by 4 ×
  // channels.
  const size_t header = 4u * static_cast<size_t>(channels);
  // Less than a header, or no room, yields no frames; otherwise the header alone gives one frame.
  if (bytes < header || maxFrames <= 0) return 0;
  State state[2];
  for (int c = 0; c < channels; ++c) {
    const uint8_t* h = block + 4 * c;
    state[c].predictor = static_cast<int16_t>(ElkReadLe16(h));
    // An index byte over 88 is cut so that the table lookup stays in range.
    state[c].index = std::min<int>(h[2], 88);
    out[c] = static_cast<int16_t>(state[c].predictor);
  }
  int frames = 1;
  const uint8_t* group = block + header;
  size_t left = bytes - header;
  // Only whole groups are read, and a trailing partial group is ignored. A 512-byte mono block has
  // 508 bytes after the header, which is 127 groups, so 1 + 127 × 8 = 1017 frames.
  while (left >= header && frames < maxFrames) {
    // maxFrames may cut the last group short; codes past it are not decoded.
    const int count = std::min(8, maxFrames - frames);
    for (int c = 0; c < channels; ++c) {
      const uint8_t* p = group + 4 * c;
      for (int k = 0; k < count; ++k) {
        // An even k takes the low nibble of byte k/2, an odd k the high one.
        const int nibble = (k & 1) ? p[k >> 1] >> 4 : p[k >> 1] & 15;
        out[(frames + k) * channels + c] = Step(&state[c], nibble);
      }
    }
    frames += count;
    group += header;
    left -= header;
  }
  return frames;
}

void CxImaAdpcm::EncodeBlock(const int16_t* in, int frames, int channels, int blockAlign, State* state, uint8_t* out) {
  const int samplesPerBlock = SamplesPerBlock(blockAlign, channels);
  // Codes are ORed into place, so the block must start zeroed; unused space stays 0.
  std::fill(out, out + blockAlign, 0);
  // Frames past the end repeat the last frame, which pads a short block.
  auto sampleAt = [&](int frame, int c) { return in[std::min(frame, frames - 1) * channels + c]; };
  for (int c = 0; c < channels; ++c) {
    // The header holds the block's first sample exactly.
    state[c].predictor = sampleAt(0, c);
    uint8_t* h = out + 4 * c;
    h[0] = static_cast<uint8_t>(state[c].predictor & 0xFF);
    h[1] = static_cast<uint8_t>((state[c].predictor >> 8) & 0xFF);
    // The header stores the index carried in, which is where the decoder resumes.
    h[2] = static_cast<uint8_t>(state[c].index);
    h[3] = 0;
  }
  const int header = 4 * channels;
  // Groups start at frame 1 and take 8 frames each until the block is full: 1017 samples give 127
  // groups.
  for (int frame = 1, group = 0; frame < samplesPerBlock; frame += 8, ++group) {
    for (int c = 0; c < channels; ++c) {
      uint8_t* p = out + header + group * header + 4 * c;
      for (int k = 0; k < 8; ++k) {
        const int nibble = Encode(&state[c], sampleAt(frame + k, c));
        p[k >> 1] |= static_cast<uint8_t>((k & 1) ? nibble << 4 : nibble);
      }
    }
  }
}

int CxImaAdpcm::BlockAlignFor(int rate, int channels) {
  // For example, 22050 Hz stereo gives 1024 bytes, and so does 44100 Hz mono.
  const int perChannel = rate <= 11025 ? 256 : rate <= 22050 ? 512 : 1024;
  return perChannel * channels;
}

bool CxImaAdpcm::Compress(const uint8_t* bytes, size_t size, std::string* out, const char** why) {
  CxWavInfo info;
  if (!CxWavInfo::Read(bytes, size, &info, why)) return false;
  if (info.formatTag != CxWavInfo::kFormatPcm) {
    *why = "only PCM can be compressed";
    return false;
  }
  const int channels = info.channels;
  const size_t frames = static_cast<size_t>(info.samples);
  std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
  const uint8_t* data = bytes + info.dataOffset;
  // 8-bit PCM is widened the same way the WAV decoder does it.
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] =
        info.bits == 8 ? static_cast<int16_t>((data[i] - 128) * 256) : static_cast<int16_t>(ElkReadLe16(data + 2 * i));

  const int blockAlign = BlockAlignFor(info.rate, channels);
  const int samplesPerBlock = SamplesPerBlock(blockAlign, channels);
  // Rounds up: 2500 frames at 1017 per block need 3 blocks, and the last holds 466 frames, padded
  // with its final frame.
  const size_t blocks = (frames + static_cast<size_t>(samplesPerBlock) - 1) / static_cast<size_t>(samplesPerBlock);
  std::string encoded(blocks * static_cast<size_t>(blockAlign), '\0');
  State state[2];
  // With no frames there are no blocks, and the image gets an empty data chunk.
  if (blocks > 0)
    ChooseFirstIndex(pcm.data(), std::min(frames, static_cast<size_t>(samplesPerBlock)), channels, blockAlign, state);
  for (size_t b = 0; b < blocks; ++b) {
    const size_t first = b * static_cast<size_t>(samplesPerBlock);
    const int count = static_cast<int>(std::min(frames - first, static_cast<size_t>(samplesPerBlock)));
    EncodeBlock(pcm.data() + first * static_cast<size_t>(channels), count, channels, blockAlign, state,
                reinterpret_cast<uint8_t*>(&encoded[b * static_cast<size_t>(blockAlign)]));
  }
  *out = AdpcmImage(info.rate, channels, blockAlign, info.samples, encoded);
  return true;
}

bool CxImaAdpcm::Decompress(const uint8_t* bytes, size_t size, std::string* out, const char** why) {
  CxWavInfo info;
  if (!CxWavInfo::Read(bytes, size, &info, why)) return false;
  if (!info.isAdpcm) {
    *why = "not IMA ADPCM";
    return false;
  }
  const int channels = info.channels;
  std::vector<int16_t> pcm(static_cast<size_t>(info.samples) * static_cast<size_t>(channels));
  std::vector<int16_t> block(static_cast<size_t>(info.samplesPerBlock) * static_cast<size_t>(channels));
  size_t done = 0;
  const size_t blockAlign = static_cast<size_t>(info.blockSize);
  for (size_t offset = 0; offset < info.dataSize && done < static_cast<size_t>(info.samples); offset += blockAlign) {
    const size_t bytesHere = std::min(blockAlign, info.dataSize - offset);
    // want stops at the fact count, so the padding of the last block is never copied: with 2500
    // frames the third block yields 466.
    const int want = static_cast<int>(std::min(static_cast<size_t>(info.samplesPerBlock), info.samples - done));
    const int got = DecodeBlock(bytes + info.dataOffset + offset, bytesHere, channels, block.data(), want);
    std::copy(block.begin(), block.begin() + got * channels, pcm.begin() + static_cast<ptrdiff_t>(done) * channels);
    done += static_cast<size_t>(got);
  }
  std::string samples;
  samples.reserve(done * static_cast<size_t>(channels) * 2);
  // Samples are written little-endian for MakePcmImage.
  for (size_t i = 0; i < done * static_cast<size_t>(channels); ++i)
    ElkAppendLe16(&samples, static_cast<uint16_t>(pcm[i]));
  *out = CxWavInfo::MakePcmImage(info.rate, 16, channels, samples.data(), samples.size());
  return true;
}
