// MP3 images from arbitrary bytes through the feeding decoder: reads of any
// size stay within what was asked, the format stays what the first frame
// said, and a rewound stream decodes again under the same promises. (Not
// necessarily to the same samples: a damaged frame may point the library at
// reservoir bytes it never filled, so what it plays there, and whether it
// keeps the frame, depends on what memory held. Well-formed streams rewind
// exactly; the decoder's tests pin that.)
//
// Input: one byte choosing the read size, then the image.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/CxError.h"
#include "core/CxLog.h"
#include "media/CxMp3Decoder.h"

namespace {
// Output frames a single input may cost, so every input finishes quickly.
constexpr size_t kMaxSamples = 400000;

void DecodeAll(CxAudioDecoder& decoder, int piece) {
  std::vector<int16_t> buffer(static_cast<size_t>(piece) * 2 + 2, 0x5A5A);
  const int channels = decoder.Channels();
  size_t samples = 0;
  while (samples < kMaxSamples) {
    const int got = decoder.Read(buffer.data(), piece);
    FUZZ_CHECK(got >= 0 && got <= piece);
    if (got == 0) break;
    // Nothing past what was asked for is written.
    FUZZ_CHECK(buffer[static_cast<size_t>(piece) * channels] == 0x5A5A);
    samples += static_cast<size_t>(got) * channels;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  if (size < 1) return 0;
  // The mixer asks for anything from one frame to a device period.
  const int pieces[] = {1, 7, 64, 441, 1024, 4096};
  const int piece = pieces[data[0] % 6];

  std::string why;
  std::unique_ptr<CxAudioDecoder> decoder = CxMp3Decoder::Open(data + 1, size - 1, &why);
  if (!decoder) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  const int rate = decoder->Rate();
  const int channels = decoder->Channels();
  FUZZ_CHECK(channels >= 1 && channels <= 2 && rate > 0);
  DecodeAll(*decoder, piece);
  FUZZ_CHECK(decoder->Rate() == rate && decoder->Channels() == channels);
  if (!decoder->Rewind()) return 0;
  DecodeAll(*decoder, piece);
  FUZZ_CHECK(decoder->Rate() == rate && decoder->Channels() == channels);
  return 0;
}
