#include "media/CxWavInfo.h"

#include <climits>
#include <cstring>

namespace {

constexpr int kFormatExtensible = 0xFFFE;
// Rates outside this range are refused: no real recording uses them, and the
// mixer's rate step must stay representable.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

// Sizes a writer leaves when it cannot go back to fill them in (it wrote to
// a pipe, or the recording never ended cleanly): 0, 0xFFFFFFFF, and the
// placeholder sox writes. The data then runs to the end of the file.
bool IsUnknownRiffSize(uint32_t size) { return size == 0 || size == 0xFFFFFFFFu; }
bool IsUnknownDataSize(uint32_t size) { return size == 0xFFFFFFFFu || size == 0x7FFFF000u; }

bool Fail(CxWavInfo* out, const char** why, const char* text) {
  *out = CxWavInfo();
  if (why) *why = text;
  return false;
}

}  // namespace

void ElkAppendLe16(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

void ElkAppendLe32(std::string* out, uint32_t value) {
  ElkAppendLe16(out, value & 0xFFFF);
  ElkAppendLe16(out, value >> 16);
}

bool CxWavInfo::Read(const uint8_t* bytes, size_t size, CxWavInfo* out, const char** why) {
  *out = CxWavInfo();
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return Fail(out, why, "not a RIFF WAVE file");
  const uint32_t riffSize = ElkReadLe32(bytes + 4);
  const bool riffUnknown = IsUnknownRiffSize(riffSize);
  // A RIFF size past the end is a truncated or lying file, unless the data
  // chunk turns out to be one of unknown size (its writer could fill in
  // neither); the walk stops at the real end either way.
  const bool riffPastEnd = !riffUnknown && 8ull + riffSize > size;
  const uint64_t riffEnd = riffUnknown || riffPastEnd ? size : 8ull + riffSize;
  const char* const pastEnd =
      riffPastEnd ? "file is shorter than its RIFF header says" : "chunk runs past the end of the file";

  const uint8_t* fmt = nullptr;
  uint32_t fmtSize = 0;
  bool haveData = false;
  bool dataToEnd = false;
  bool haveFact = false;
  uint32_t factSamples = 0;
  uint64_t pos = 12;
  while (pos + 8 <= riffEnd) {
    const uint8_t* chunk = bytes + pos;
    const uint32_t chunkSize = ElkReadLe32(chunk + 4);
    const uint64_t body = pos + 8;
    const bool isData = std::memcmp(chunk, "data", 4) == 0 && !haveData;
    // An empty data chunk is one of unknown size only when the RIFF size is
    // unknown too; otherwise it is a sound of no samples.
    if (isData && (IsUnknownDataSize(chunkSize) || (chunkSize == 0 && (riffUnknown || riffPastEnd)))) {
      haveData = dataToEnd = true;
      out->dataOffset = static_cast<size_t>(body);
      out->dataSize = static_cast<size_t>(riffEnd - body);
      break;  // nothing can follow data that runs to the end
    }
    if (body + chunkSize > riffEnd) return Fail(out, why, pastEnd);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !fmt) {
      fmt = bytes + body;
      fmtSize = chunkSize;
    } else if (isData) {
      haveData = true;
      out->dataOffset = static_cast<size_t>(body);
      out->dataSize = chunkSize;
    } else if (std::memcmp(chunk, "fact", 4) == 0 && chunkSize >= 4 && !haveFact) {
      haveFact = true;
      factSamples = ElkReadLe32(bytes + body);
    }
    // Chunks are padded to an even length.
    pos = body + chunkSize + (chunkSize & 1u);
  }
  if (riffPastEnd && !dataToEnd) return Fail(out, why, pastEnd);
  if (!fmt || fmtSize < 16) return Fail(out, why, "no format chunk");
  if (!haveData) return Fail(out, why, "no data chunk");

  int tag = ElkReadLe16(fmt);
  const int channels = ElkReadLe16(fmt + 2);
  const uint32_t rate = ElkReadLe32(fmt + 4);
  const int blockAlign = ElkReadLe16(fmt + 12);
  const int bits = ElkReadLe16(fmt + 14);
  if (tag == kFormatExtensible) {
    if (fmtSize < 40) return Fail(out, why, "short extensible format chunk");
    tag = ElkReadLe16(fmt + 24);  // first two bytes of the sub-format GUID
  }
  if (channels < 1 || channels > 2) return Fail(out, why, "only mono and stereo are supported");
  if (rate < kMinRate || rate > kMaxRate) return Fail(out, why, "sample rate out of range");

  uint64_t frames = 0;
  int samplesPerBlock = 1;
  if (tag == kFormatPcm) {
    if (bits != 8 && bits != 16) return Fail(out, why, "only 8- and 16-bit PCM is supported");
    if (blockAlign != channels * bits / 8) return Fail(out, why, "block size does not match the format");
    frames = out->dataSize / static_cast<unsigned>(blockAlign);
  } else if (tag == kFormatImaAdpcm) {
    const int header = 4 * channels;
    if (bits != 4) return Fail(out, why, "IMA ADPCM must have 4 bits per sample");
    if (blockAlign < header || (blockAlign - header) % header != 0) return Fail(out, why, "bad IMA ADPCM block size");
    samplesPerBlock = (blockAlign - header) / header * 8 + 1;
    if (fmtSize >= 20) {
      const int declared = ElkReadLe16(fmt + 18);
      if (declared != 0 && declared != samplesPerBlock)
        return Fail(out, why, "IMA ADPCM samples per block do not match the block size");
    }
    const uint64_t blocks = out->dataSize / static_cast<unsigned>(blockAlign);
    const uint64_t rest = out->dataSize % static_cast<unsigned>(blockAlign);
    frames = blocks * static_cast<unsigned>(samplesPerBlock);
    if (rest >= static_cast<unsigned>(header)) frames += 1 + (rest - header) / header * 8;
    // The encoder pads the last block; the fact chunk tells the true count.
    if (haveFact && factSamples < frames) frames = factSamples;
  } else if (tag == kFormatMpegLayer3) {
    // MPEG frames carry their own sizes; the decoder finds the length. The
    // fact chunk, when present, says how many frames the encoder put in.
    samplesPerBlock = 0;
    frames = haveFact ? factSamples : 0;
  } else {
    return Fail(out, why, "unsupported WAV encoding");
  }
  if (frames > static_cast<uint64_t>(INT_MAX)) return Fail(out, why, "too many samples");

  const size_t dataOffset = out->dataOffset;
  const size_t dataSize = out->dataSize;
  out->rate = static_cast<int>(rate);
  out->bits = bits;
  out->channels = channels;
  out->samples = static_cast<int>(frames);
  out->blockSize = blockAlign;
  out->isAdpcm = tag == kFormatImaAdpcm;
  out->formatTag = tag;
  out->samplesPerBlock = samplesPerBlock;
  out->dataOffset = dataOffset;
  out->dataSize = dataSize;
  return true;
}

std::string CxWavInfo::MakePcmImage(int rate, int bits, int channels, const void* samples, size_t bytes) {
  const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
  std::string image;
  image.reserve(44 + bytes + 1);
  image.append("RIFF");
  ElkAppendLe32(&image, static_cast<uint32_t>(36 + bytes + (bytes & 1)));
  image.append("WAVEfmt ");
  ElkAppendLe32(&image, 16);
  ElkAppendLe16(&image, kFormatPcm);
  ElkAppendLe16(&image, static_cast<uint32_t>(channels));
  ElkAppendLe32(&image, static_cast<uint32_t>(rate));
  ElkAppendLe32(&image, static_cast<uint32_t>(rate) * blockAlign);
  ElkAppendLe16(&image, blockAlign);
  ElkAppendLe16(&image, static_cast<uint32_t>(bits));
  image.append("data");
  ElkAppendLe32(&image, static_cast<uint32_t>(bytes));
  if (bytes) image.append(static_cast<const char*>(samples), bytes);
  if (bytes & 1) image.push_back('\0');
  return image;
}
