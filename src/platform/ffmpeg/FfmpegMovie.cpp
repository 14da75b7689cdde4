/*
 * A movie driver that plays Bink, Smacker and animated PNG files through FFmpeg. The file is read
 * through AVIO callbacks over a CxFile and demuxed by a named FFmpeg demuxer. Video packets are
 * decoded into MoviePicture objects, either as indexed copies or scaled to BGRA, and only the
 * tiles that changed are written to the draw surface. Open checks the signature, finds the stream,
 * counts the frames, may open a sound track, and decodes frame 0. DecodeFrame paces play on the
 * engine clock and asks Fetch for a frame, which decodes forward or reopens the file to go back,
 * and may cache every frame. Sound packets met while reading video are decoded into a
 * MovieSoundStream played by a mixer voice, which Command starts, stops, pauses and resumes.
 */
#include "platform/ffmpeg/FfmpegMovie.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "base/CxClock.h"
#include "core/CxFile.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "graphics/CxDrawSurface.h"
#include "media/CxMixer.h"
#include "media/CxSound.h"
#include "platform/ffmpeg/MoviePicture.h"
#include "platform/ffmpeg/MovieSoundStream.h"

namespace {

// The size of the buffer given to avio_alloc_context; FFmpeg pulls the file through
// ReadPacketFromFile in reads of up to this many bytes.
constexpr int kIoBufferSize = 32768;
// If a stretch of the file holds no sound packets, FillSound stops reading ahead after this many
// video packets, so the deque stays bounded.
constexpr int kMaxQueuedPackets = 64;  // video packets read ahead while filling the sound
// This fallback (about 66.67 ms) is used when the stream gives no usable time base, or when the
// computed duration falls outside 1 to 10000 ms.
constexpr double kDefaultFrameMs = 1000.0 / 15.0;

// The name put in Open's failure message, e.g. "SmackOpen(path) failed".
const char* OpenVerb(FfmpegMovie::Kind kind) {
  switch (kind) {
    case FfmpegMovie::kBink: return "BinkOpen";
    case FfmpegMovie::kSmacker: return "SmackOpen";
    default: return "ApngOpen";
  }
}

// The demuxer is chosen by this name rather than by probing, so a file is only ever read as the
// format its driver expects.
const char* DemuxerName(FfmpegMovie::Kind kind) {
  switch (kind) {
    case FfmpegMovie::kBink: return "bink";
    case FfmpegMovie::kSmacker: return "smk";
    default: return "apng";
  }
}

// Open accepts only a video stream whose codec id is this one.
AVCodecID VideoCodec(FfmpegMovie::Kind kind) {
  switch (kind) {
    case FfmpegMovie::kBink: return AV_CODEC_ID_BINKVIDEO;
    case FfmpegMovie::kSmacker: return AV_CODEC_ID_SMACKVIDEO;
    default: return AV_CODEC_ID_APNG;
  }
}

// Only the first generation of Bink ("BIKb" … "BIKi") and Smacker 2 and 4
// are decodable; anything else is refused before FFmpeg sees it.
bool SignatureFits(FfmpegMovie::Kind kind, const uint8_t* head, size_t size) {
  // Eight bytes is the longest signature compared, so a shorter read is refused for every kind.
  // The Bink test accepts fourth bytes 'b' to 'i' inclusive.
  if (size < 8) return false;
  switch (kind) {
    case FfmpegMovie::kBink:
      return head[0] == 'B' && head[1] == 'I' && head[2] == 'K' && head[3] >= 'b' && head[3] <= 'i';
    case FfmpegMovie::kSmacker:
      return std::memcmp(head, "SMK2", 4) == 0 || std::memcmp(head, "SMK4", 4) == 0;
    default:
      return std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
  }
}

// A read error and a zero-byte read both end the stream as AVERROR_EOF, so a truncated file looks
// like a normal end.
int ReadPacketFromFile(void* opaque, uint8_t* buffer, int size) {
  auto* file = static_cast<CxFile*>(opaque);
  size_t count = 0;
  if (file->Read(buffer, static_cast<size_t>(size), &count) != 0 || count == 0) return AVERROR_EOF;
  return static_cast<int>(count);
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
  auto* file = static_cast<CxFile*>(opaque);
  // AVSEEK_SIZE asks only for the file size, and the position does not move.
  if (whence & AVSEEK_SIZE) return file->GetSize();
  // The force bit is cleared so only the plain whence value is passed on to CxFile::Seek; FFmpeg
  // expects the new position back, or -1.
  whence &= ~AVSEEK_FORCE;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  if (file->Seek(offset, whence) != 0) return -1;
  return file->Tell();
}

}  // namespace

// State holds everything one open movie owns. FfmpegMovie::Close replaces it with a fresh State,
// and that State's destructor frees the old FFmpeg objects.
struct FfmpegMovie::State {
  CxFile file;
  CxString platformPath;
  AVIOContext* io = nullptr;
  // A non-null format together with a non-null video is what IsOpen tests.
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  // -1 means none. A packet's stream_index is compared with this and with audioStream to route it.
  int videoStream = -1;
  AVCodecContext* audio = nullptr;
  int audioStream = -1;
  SwrContext* resampler = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* audioFrame = nullptr;
  AVPacket* packet = nullptr;
  // Video packets that FillSound read ahead; NextVideoPacket hands them out first, in file order.
  std::deque<AVPacket*> queued;

  int width = 0;
  int height = 0;
  // After a successful Open this is at least 1 and at most kMaxFrames.
  int frameCount = 0;
  double frameMs = kDefaultFrameMs;
  int nextFrame = 0;  // the frame the decoder gives next
  int current = 0;    // the frame the next sequential decode shows
  bool eof = false;
  // Counts frames the decoder returned, whether or not they were converted; FramesDecoded reports
  // it.
  int decodedFrames = 0;

  // Converted frames.
  std::shared_ptr<MoviePicture> decoded;  // the last one converted
  // -1 means nothing converted yet. Fetch returns decoded directly when the target equals this.
  int decodedIndex = -1;
  // When caching is on, cache holds one slot per frame, filled as frames are decoded. Once caching
  // is on, it stays on until Close.
  std::vector<std::shared_ptr<MoviePicture>> cache;
  bool caching = false;
  // A pool of up to four pictures for uncached decoding. A spare is handed out again only when the
  // pool holds its sole reference.
  std::vector<std::shared_ptr<MoviePicture>> spares;
  // What the last decode wrote, and where.
  std::shared_ptr<MoviePicture> shown;
  // shownSurface is compared by address only, to tell whether the next write can be partial; it is
  // never dereferenced here.
  const CxDrawSurface* shownSurface = nullptr;
  int shownX = 0;
  int shownY = 0;
  std::unique_ptr<CxDrawSurface> own;  // the 8-bit surface of driver flag 0x08

  // Timing on the engine clock.
  bool clockRunning = false;
  // The engine tick at which play started; Resume moves it forward by the length of the pause.
  uint32_t playStart = 0;
  // The number of frames let through since StartClock. Frame n becomes due n × frameMs
  // milliseconds after playStart.
  int64_t framesSinceStart = 0;
  bool paused = false;
  uint32_t pauseTick = 0;

  // Sound.
  std::shared_ptr<MovieSoundStream> sound;
  // 0 means no mixer voice is held.
  CxVoiceId voice = 0;
  // Once set, StartSound refuses to start and the sound track stays gone until Close.
  bool soundBroken = false;
  std::vector<int16_t> soundBuffer;
  // What the scaler writes: its vector code stores whole blocks of pixels,
  // past the end of a row whose width is not a multiple of the block, so it
  // gets rows padded to 64 bytes and a spare row, never the picture itself.
  std::vector<uint8_t> scaled;

  // Sound stops first because the voice's decoder holds the sound stream. The demuxer closes
  // before the codecs it fed.
  ~State() { CloseAll(); }

  void CloseDemuxer() {
    // Queued packets come from this demuxer, so they are freed with it rather than kept for a
    // reopened one.
    for (AVPacket* p : queued) av_packet_free(&p);
    queued.clear();
    if (format) avformat_close_input(&format);
    if (io) {
      // With AVFMT_FLAG_CUSTOM_IO, avformat_close_input leaves the AVIO context alone, so its
      // buffer and the context are freed here. The buffer is read from io->buffer because FFmpeg
      // may have replaced the buffer it was given.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  void CloseAll() {
    StopSound();
    CloseDemuxer();
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    swr_free(&resampler);
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&frame);
    av_frame_free(&audioFrame);
    av_packet_free(&packet);
    file.Close();
  }

  // Reopens from the start of the file. Open calls it, the APNG frame count calls it again, and
  // Rewind calls it. It resets eof and nextFrame but leaves the decoders to Rewind.
  bool OpenDemuxer(Kind kind) {
    CloseDemuxer();
    // The demuxer reads from the file's current position, so the file goes back to its start
    // first.
    if (file.Seek(0, 0) != 0) return false;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return false;
    io = avio_alloc_context(buffer, kIoBufferSize, 0, &file, &ReadPacketFromFile, nullptr, &SeekFile);
    if (!io) {
      av_free(buffer);
      return false;
    }
    format = avformat_alloc_context();
    // io stays allocated here; the next CloseDemuxer frees it.
    if (!format) return false;
    format->pb = io;
    // This flag stops avformat_close_input from freeing io.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* input = av_find_input_format(DemuxerName(kind));
    // The name is empty because all data comes through format->pb.
    if (!input || avformat_open_input(&format, "", input, nullptr) < 0) {
      format = nullptr;  // freed by FFmpeg on failure
      return false;
    }
    eof = false;
    nextFrame = 0;
    return true;
  }

  // One video packet: read ahead earlier, or the next from the file. Sound
  // packets met on the way go to the sound track.
  bool NextVideoPacket(AVPacket* out) {
    // Read-ahead packets come before new reads, so frames keep their file order.
    if (!queued.empty()) {
      AVPacket* front = queued.front();
      queued.pop_front();
      av_packet_move_ref(out, front);
      av_packet_free(&front);
      return true;
    }
    while (!eof) {
      // Any read error is taken as the end of the file.
      if (av_read_frame(format, out) < 0) {
        eof = true;
        break;
      }
      if (out->stream_index == videoStream) return true;
      // Sound packets are decoded as they pass, so the sound keeps pace with the video reading.
      if (out->stream_index == audioStream) FeedSound(out);
      av_packet_unref(out);
    }
    return false;
  }

  // Decodes the next frame of the file; converts it into *picture unless
  // picture is null. The frame counts as passed even when it fails to decode,
  // so frame numbers stay in step with the file.
  bool DecodeNext(MoviePicture* picture) {
    // At end of file this returns false without advancing nextFrame, which Fetch uses to tell the
    // end from a bad frame.
    if (!NextVideoPacket(packet)) return false;
    const int index = nextFrame++;
    (void)index;
    // One packet must give one frame at once. If the decoder wants more input, it returns
    // AVERROR(EAGAIN) and this frame counts as failed.
    int result = avcodec_send_packet(video, packet);
    av_packet_unref(packet);
    if (result < 0) return false;
    result = avcodec_receive_frame(video, frame);
    if (result < 0) return false;
    ++decodedFrames;
    bool ok = true;
    if (picture) ok = Convert(picture);
    av_frame_unref(frame);
    return ok;
  }

  bool Convert(MoviePicture* picture) {
    // Indexed frames are copied row by row to drop the linesize padding, and the palette is taken
    // from data[1]. A frame whose size differs from the header is refused, not scaled.
    if (frame->format == AV_PIX_FMT_PAL8) {
      if (frame->width != width || frame->height != height || !frame->data[1]) return false;
      picture->Reset(width, height, true);
      for (int y = 0; y < height; ++y)
        std::memcpy(picture->pixels.data() + static_cast<size_t>(y) * width,
                    frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0], static_cast<size_t>(width));
      std::memcpy(picture->palette, frame->data[1], sizeof picture->palette);
      return true;
    }
    // Other pixel formats are scaled to the header's width and height as BGRA, from any frame size
    // up to kMaxSide.
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide) return false;
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                  height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Each row is rounded up to 64 bytes. For a width of 100, rowBytes is 400 and pitch is 448.
    const size_t pitch = (rowBytes + 63) / 64 * 64;
    scaled.resize(pitch * (static_cast<size_t>(height) + 1));
    uint8_t* planes[4] = {scaled.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {static_cast<int>(pitch), 0, 0, 0};
    // Fewer output rows than height counts as a failed conversion.
    if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches) != height) return false;
    picture->Reset(width, height, false);
    // The padded rows are packed into the picture's tight width × 4 layout.
    for (int y = 0; y < height; ++y)
      std::memcpy(picture->pixels.data() + y * rowBytes, scaled.data() + y * pitch, rowBytes);
    return true;
  }

  std::shared_ptr<MoviePicture> NewPicture() {
    for (auto& spare : spares)
      if (spare.use_count() == 1) return spare;
    auto made = std::make_shared<MoviePicture>();
    // Past four pictures, new ones are not pooled and go away when their last user drops them.
    if (spares.size() < 4) spares.push_back(made);
    return made;
  }

  // Caching is allowed when frameCount frames of width × height × 4 bytes fit kCacheBudget; a 640
  // × 480 movie takes 1,228,800 bytes a frame. A zero size refuses.
  bool CacheFits() const {
    const size_t perFrame = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    return perFrame > 0 && static_cast<size_t>(frameCount) <= kCacheBudget / perFrame;
  }

  // Back to the first frame: FFmpeg cannot seek these formats, so the file
  // is opened again and the decoder starts over.
  bool Rewind(Kind kind) {
    if (!OpenDemuxer(kind)) return false;
    avcodec_flush_buffers(video);
    if (audio) avcodec_flush_buffers(audio);
    if (sound) sound->Clear();
    return true;
  }

  // The converted frame target, decoded if need be.
  std::shared_ptr<MoviePicture> Fetch(Kind kind, int target) {
    if (target < 0 || target >= frameCount) return nullptr;
    if (decoded && decodedIndex == target) return decoded;
    if (caching && cache[static_cast<size_t>(target)]) return cache[static_cast<size_t>(target)];
    if (target < nextFrame) {
      // Stepping back (a dial, backwards play) rather than looping round.
      if (target > 0 && !caching && !voice && CacheFits()) {
        caching = true;
        cache.assign(static_cast<size_t>(frameCount), nullptr);
      }
      // Going from frame 10 back to 3 reopens the file, passes frames 0 to 2 through the decoder,
      // and then converts frame 3.
      if (!Rewind(kind)) return nullptr;
    }
    while (nextFrame < target) {
      const int index = nextFrame;
      if (caching) {
        auto picture = std::make_shared<MoviePicture>();
        if (DecodeNext(picture.get())) cache[static_cast<size_t>(index)] = picture;
      } else {
        // Earlier frames still go through the decoder, unconverted, so its state reaches the
        // target.
        DecodeNext(nullptr);
      }
      // The loop stops only when a read gave nothing. A frame that fails to decode still advances
      // nextFrame, so the loop goes on past it.
      if (eof && nextFrame == index) return nullptr;
    }
    const int index = nextFrame;
    // Cached pictures are always new objects, because the cache keeps them and a pooled picture
    // would be overwritten.
    auto picture = caching ? std::make_shared<MoviePicture>() : NewPicture();
    if (!DecodeNext(picture.get())) return nullptr;
    if (caching) cache[static_cast<size_t>(index)] = picture;
    decoded = picture;
    decodedIndex = index;
    return picture;
  }

  // --- sound -------------------------------------------------------------

  void DropSoundTrack(const char* why) {
    // The message is logged only the first time; soundBroken makes later calls silent.
    if (!soundBroken) ElkLog("Movie %s: sound track dropped (%s)", file.GetPath().c_str(), why);
    soundBroken = true;
    StopSound();
    // Without audio, FeedSound, FillSound and StartSound return at once. With audioStream at -1,
    // the readers drop sound packets.
    avcodec_free_context(&audio);
    audioStream = -1;
  }

  void FeedSound(const AVPacket* source) {
    // Without a running voice, sound packets are thrown away, so sound read while stopped is lost.
    if (!audio || !voice || !sound) return;
    if (avcodec_send_packet(audio, source) < 0) return DropSoundTrack("the packet was refused");
    for (int taken = 0;; ++taken) {
      const int result = avcodec_receive_frame(audio, audioFrame);
      // EAGAIN means the packet is used up; it is the normal way out of this loop.
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      if (result < 0) return DropSoundTrack("the packet does not decode");
      if (taken >= kMaxAudioFramesPerPacket) {
        av_frame_unref(audioFrame);
        return DropSoundTrack("one packet gives too many frames");
      }
      // swr_get_out_samples gives an upper bound that includes samples still held in the
      // resampler. soundBuffer holds that many interleaved 16-bit frames.
      const int outFrames = swr_get_out_samples(resampler, audioFrame->nb_samples);
      if (outFrames > 0) {
        soundBuffer.resize(static_cast<size_t>(outFrames) * static_cast<size_t>(sound->Channels()));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(soundBuffer.data())};
        const int got = swr_convert(resampler, out, outFrames, const_cast<const uint8_t**>(audioFrame->extended_data),
                                    audioFrame->nb_samples);
        if (got > 0) sound->Append(soundBuffer.data(), got);
      }
      av_frame_unref(audioFrame);
    }
  }

  // Reads ahead until a quarter of a second of sound waits for the voice,
  // keeping the video packets met on the way for later.
  void FillSound() {
    if (!audio || !voice || !sound) return;
    // At 22050 Hz, reading stops once 5512 are buffered, at end of file, or when the video queue
    // is full.
    while (!eof && sound->Buffered() < sound->Rate() / 4 && static_cast<int>(queued.size()) < kMaxQueuedPackets) {
      AVPacket* p = av_packet_alloc();
      if (!p) return;
      if (av_read_frame(format, p) < 0) {
        eof = true;
        av_packet_free(&p);
        return;
      }
      // The video packets met here wait in queued for NextVideoPacket.
      if (p->stream_index == videoStream) {
        queued.push_back(p);
        continue;
      }
      if (p->stream_index == audioStream) FeedSound(p);
      av_packet_free(&p);
    }
  }

  // track counts audio streams only: track 1 is the second audio stream, whatever its index among
  // all streams.
  bool OpenSound(int track) {
    int seen = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVCodecParameters* parameters = format->streams[i]->codecpar;
      if (parameters->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      if (seen++ != track) continue;
      const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
      if (!codec) return false;
      audio = avcodec_alloc_context3(codec);
      if (!audio || avcodec_parameters_to_context(audio, parameters) < 0) return false;
      audio->thread_count = 1;
      if (avcodec_open2(audio, codec, nullptr) < 0) return false;
      // Output is mono or stereo; more channels are mixed down to two, and a reported zero becomes
      // one.
      const int channels = std::clamp(audio->ch_layout.nb_channels, 1, 2);
      if (audio->sample_rate <= 0 || audio->sample_rate > 192000) return false;
      AVChannelLayout outLayout;
      av_channel_layout_default(&outLayout, channels);
      // Input and output rates are the same, so the resampler only converts the sample format and
      // channel layout into interleaved 16-bit samples.
      if (swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, audio->sample_rate, &audio->ch_layout,
                              audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
          swr_init(resampler) < 0)
        return false;
      audioStream = static_cast<int>(i);
      sound = std::make_shared<MovieSoundStream>(audio->sample_rate, channels);
      return true;
    }
    return false;
  }

  void ApplyLevels(int volume) {
    CxMixer* mixer = CxSound::GetMixer();
    if (mixer && voice) {
      // The volume maps linearly onto 0..1 for both sides; kMaxVolume gives 1.0.
      const float level = static_cast<float>(volume) / static_cast<float>(kMaxVolume);
      mixer->SetVoiceLevels(voice, level, level);
    }
  }

  void StartSound(int volume) {
    // Each start stops any earlier voice and clears buffered samples, so sound begins fresh.
    StopSound();
    CxMixer* mixer = CxSound::GetMixer();
    if (!audio || !sound || soundBroken || !mixer) return;
    voice = mixer->AllocateVoice();
    if (!voice) return;
    // The voice's decoder pulls from the same stream FeedSound fills. If it cannot be attached,
    // the voice is given back and voice stays 0.
    if (!mixer->SetVoiceDecoder(voice, std::make_unique<MovieSoundDecoder>(sound))) {
      mixer->ReleaseVoice(voice);
      voice = 0;
      return;
    }
    ApplyLevels(volume);
    mixer->StartVoice(voice);
  }

  void StopSound() {
    if (voice) {
      if (CxMixer* mixer = CxSound::GetMixer()) mixer->ReleaseVoice(voice);
      voice = 0;
    }
    // Buffered samples are dropped so a later start does not play stale sound.
    if (sound) sound->Clear();
  }

  // --- timing ------------------------------------------------------------

  void StartClock() {
    // Called on the first timed decode and on every Play; the frame count restarts from 0.
    clockRunning = true;
    playStart = ElkClock().Ticks();
    framesSinceStart = 0;
    paused = false;
  }

  bool Due() {
    if (paused) return false;
    const uint32_t elapsed = ElkClock().Ticks() - playStart;
    // Unsigned subtraction keeps elapsed right across a tick wrap. With frameMs 66.67, frame 0 is
    // due at once and frame 3 at 200 ms; the 1e-6 lets an exact multiple count as due.
    return static_cast<double>(elapsed) + 1e-6 >= static_cast<double>(framesSinceStart) * frameMs;
  }
};

// m_kind is fixed for the driver's life; Close keeps it while replacing the State.
FfmpegMovie::FfmpegMovie(Kind kind) : m(std::make_unique<State>()), m_kind(kind) {}

FfmpegMovie::~FfmpegMovie() { Close(); }

bool FfmpegMovie::IsOpen() const { return m->format != nullptr && m->video != nullptr; }

int FfmpegMovie::Close() {
  // The fresh State's destructor path frees every FFmpeg object, and m_error survives for the
  // caller.
  m = std::make_unique<State>();
  m_flags = 0;
  return m_error;
}

int FfmpegMovie::Open(const char* fileName, int flags) {
  Close();
  m_error = 0;
  if (!fileName || !*fileName) return ReportError(kErrInvalidArgument, "FileName is empty");
  m->platformPath = ElkFsResolvePath(fileName);
  const char* verb = OpenVerb(m_kind);
  // The path is copied before Close, because Close destroys the State that holds it.
  auto fail = [&]() {
    const CxString path = m->platformPath;
    Close();
    return ReportError(kErrOpenFile, "%s(%s) failed", verb, path.c_str());
  };
  // A missing file is this driver's failure to report, not the file layer's.
  if (!ElkFsFileExists(fileName)) {
    ElkNoteFileMiss(fileName);
    return fail();
  }
  if (m->file.Open(fileName) != 0) return fail();
  uint8_t head[16] = {};
  size_t got = 0;
  // Fewer than 16 bytes may arrive; SignatureFits refuses reads under eight.
  m->file.Read(head, sizeof head, &got);
  if (!SignatureFits(m_kind, head, got)) return fail();
  // OpenDemuxer seeks back to 0, so FFmpeg sees the header the signature check already read.
  if (!m->OpenDemuxer(m_kind)) return fail();

  // The video stream and its decoder.
  for (unsigned i = 0; i < m->format->nb_streams; ++i)
    if (m->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        m->format->streams[i]->codecpar->codec_id == VideoCodec(m_kind)) {
      m->videoStream = static_cast<int>(i);
      break;
    }
  if (m->videoStream < 0) return fail();
  AVStream* stream = m->format->streams[m->videoStream];
  const AVCodecParameters* parameters = stream->codecpar;
  m->width = parameters->width;
  m->height = parameters->height;
  if (m->width <= 0 || m->height <= 0 || m->width > kMaxSide || m->height > kMaxSide) return fail();
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) return fail();
  m->video = avcodec_alloc_context3(codec);
  if (!m->video || avcodec_parameters_to_context(m->video, parameters) < 0) return fail();
  // A single thread makes each packet give its frame at once, which DecodeNext relies on.
  m->video->thread_count = 1;
  if (avcodec_open2(m->video, codec, nullptr) < 0) return fail();
  m->frame = av_frame_alloc();
  m->audioFrame = av_frame_alloc();
  m->packet = av_packet_alloc();
  if (!m->frame || !m->audioFrame || !m->packet) return fail();

  // Frame count and rate. Bink and Smacker say both in their headers; an
  // animated PNG is counted by reading its frames once.
  if (m_kind == kApng) {
    int64_t count = 0;
    int64_t duration = 0;
    // Packet durations are in the stream's time_base. With a time base of 1/100 and ten packets of
    // duration 10, frameMs is 100.
    while (count < kMaxFrames && av_read_frame(m->format, m->packet) >= 0) {
      if (m->packet->stream_index == m->videoStream) {
        ++count;
        if (m->packet->duration > 0) duration += m->packet->duration;
      }
      av_packet_unref(m->packet);
    }
    m->frameCount = static_cast<int>(count);
    if (count > 0 && duration > 0) m->frameMs = av_q2d(stream->time_base) * 1000.0 * duration / count;
    // The counting pass read to the end, so the demuxer is opened again at frame 0.
    if (!m->OpenDemuxer(m_kind)) return fail();
  } else {
    // With no nb_frames, duration is read as a frame count, as frameMs below also takes one
    // time_base unit as one frame.
    const int64_t count = stream->nb_frames > 0 ? stream->nb_frames : stream->duration;
    m->frameCount = count > 0 && count <= kMaxFrames ? static_cast<int>(count) : 0;
    if (stream->time_base.num > 0 && stream->time_base.den > 0) m->frameMs = av_q2d(stream->time_base) * 1000.0;
  }
  if (m->frameCount <= 0) return fail();
  if (!std::isfinite(m->frameMs) || m->frameMs < 1.0 || m->frameMs > 10000.0) m->frameMs = kDefaultFrameMs;

  // A missing or failing sound track is not fatal. The partial sound state is cleared and the
  // movie plays silent.
  if ((flags & kSound) && !m->OpenSound(m_track)) {
    avcodec_free_context(&m->audio);
    swr_free(&m->resampler);
    m->sound.reset();
    m->audioStream = -1;
  }

  // The first frame proves the file decodes and tells whether it has alpha.
  const std::shared_ptr<MoviePicture> first = m->Fetch(m_kind, 0);
  if (!first) return fail();
  bool alpha = false;
  if (m_kind == kBink) {
    alpha = m->video->pix_fmt == AV_PIX_FMT_YUVA420P;
  } else if (m_kind == kApng) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(m->video->pix_fmt);
    // For APNG, a pixel format with alpha counts unless it is PAL8. An indexed picture with
    // translucent palette entries is caught by HasTranslucency.
    alpha = (descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) && m->video->pix_fmt != AV_PIX_FMT_PAL8) ||
            first->HasTranslucency();
  }
  m_flags = flags | (alpha ? kAlpha : 0);
  // With kOwnSurface, a Smacker movie writes into its own 8-bit surface, which DecodeFrame then
  // blits to the request's surface.
  if (m_kind == kSmacker && (flags & kOwnSurface)) {
    m->own = ElkNewDrawSurface();
    if (!m->own || m->own->Create(m->width, m->height, 8) != 0) return fail();
  }
  m->current = 0;
  return 0;
}

int FfmpegMovie::GetWidth() const { return m->width; }
int FfmpegMovie::GetHeight() const { return m->height; }

// Smacker is always 8-bit; the others are 32-bit with alpha and 24-bit without.
int FfmpegMovie::GetDepth() const {
  if (m_kind == kSmacker) return 8;
  return (m_flags & kAlpha) ? 32 : 24;
}

int FfmpegMovie::GetFrameCount() const { return m->frameCount; }

void FfmpegMovie::GotoFrame(int frame) {
  if (m->frameCount <= 0) return;
  // With 50 frames, GotoFrame(80) lands on 49 and GotoFrame(-3) on 0.
  m->current = std::clamp(frame, 0, m->frameCount - 1);
}

int FfmpegMovie::GetCurrentFrame() const { return m->current; }

double FfmpegMovie::GetFrameDuration() const { return m->frameMs; }
bool FfmpegMovie::IsCaching() const { return m->caching; }
int FfmpegMovie::FramesDecoded() const { return m->decodedFrames; }
bool FfmpegMovie::IsSoundPlaying() const { return m->voice != 0; }
bool FfmpegMovie::IsSoundBroken() const { return m->soundBroken; }
void* FfmpegMovie::GetHandle() const { return m->format; }

int FfmpegMovie::DecodeFrame(CxDecodeRequest* request) {
  // A request that already carries a result is left alone and gets 0.
  if (!request || (request->flags & CxDecodeRequest::kResultMask)) return 0;
  // The dirty list is emptied first, so it lists only this call's rectangles.
  if (request->dirty) request->dirty->RemoveAll();
  if (!IsOpen() || !request->surface) {
    request->flags |= CxDecodeRequest::kFailed;
    return CxDecodeRequest::kFailed;
  }
  const bool timed = (request->flags & CxDecodeRequest::kTimed) != 0;
  const bool sequential = (request->flags & CxDecodeRequest::kSequential) != 0;
  if (timed) {
    if (!m->clockRunning) m->StartClock();
    // A frame that is not yet due decodes nothing; framesSinceStart rises only when a frame is let
    // through.
    if (!m->Due()) {
      request->flags |= CxDecodeRequest::kNotDue;
      return CxDecodeRequest::kNotDue;
    }
    ++m->framesSinceStart;
  }
  // Sequential play takes the driver's own position; otherwise the request's frame is clamped into
  // range.
  const int target = sequential ? m->current : std::clamp(request->frame, 0, m->frameCount - 1);
  // Sound is read ahead only during sequential play.
  if (sequential) m->FillSound();
  const std::shared_ptr<MoviePicture> picture = m->Fetch(m_kind, target);
  // With 50 frames, frame 49 moves the position to 0. The position moves even when Fetch fails, so
  // a bad frame is skipped next time.
  m->current = sequential ? (target + 1) % m->frameCount : target;
  if (!picture) {
    request->flags |= CxDecodeRequest::kFailed;
    return CxDecodeRequest::kFailed;
  }

  // Only the tiles that differ from what this surface already shows.
  CxDrawSurface* destination = m->own ? m->own.get() : request->surface;
  const int x = m->own ? 0 : request->x;
  const int y = m->own ? 0 : request->y;
  std::vector<CxRect> changed;
  // A partial write needs the same picture state on the same surface at the same place; anything
  // else writes the whole frame.
  if (m->shown && m->shownSurface == destination && m->shownX == x && m->shownY == y) {
    // Handing back the same picture object gives an empty list of changes.
    if (m->shown != picture) changed = ElkMovieChangedRects(*m->shown, *picture);
  } else {
    // The rectangle's corners are inclusive, so a 320 × 240 movie gives {0, 0, 319, 239}.
    changed.push_back(CxRect{0, 0, m->width - 1, m->height - 1});
  }
  if (!ElkWriteMoviePicture(*picture, destination, x, y, changed)) {
    // After a failed write, the surface's contents are unknown, so the next write covers the whole
    // frame.
    m->shown.reset();
    request->flags |= CxDecodeRequest::kFailed;
    return CxDecodeRequest::kFailed;
  }
  m->shown = picture;
  m->shownSurface = destination;
  m->shownX = x;
  m->shownY = y;
  // The whole own surface is blitted on every decode, even when few tiles changed.
  if (m->own) m->own->BlitTo(request->surface, request->x, request->y, nullptr, -1, nullptr);
  if (request->dirty)
    for (const CxRect& rect : changed) request->dirty->AddTail(rect);
  request->flags |= CxDecodeRequest::kDecoded;
  return CxDecodeRequest::kDecoded;
}

void FfmpegMovie::SetVolume(int volume, int track) {
  CxMovieDriver::SetVolume(volume, track);
  // m_volume is applied after the base call, and reaches the voice only while one is held.
  m->ApplyLevels(m_volume);
}

int FfmpegMovie::SetupSurface(CxDrawSurface* surface, int screenDepth) {
  if (!surface) return ReportError(kErrInvalidArgument, "pSurf must have already been allocated");
  if (!IsOpen()) return 16;
  int depth;
  // Smacker gets 8 or 16 bits, a movie with alpha always 32, and any other movie follows the
  // screen depth.
  if (m_kind == kSmacker) depth = screenDepth <= 8 ? 8 : 16;
  else if (m_flags & kAlpha) depth = 32;
  else depth = screenDepth <= 8 ? 8 : screenDepth <= 16 ? 16 : 24;
  if (surface->Create(m->width, m->height, depth) != 0) return surface->GetError();
  // A fresh surface's contents are unknown, so the next write covers the whole frame.
  m->shown.reset();
  // The palette is set only when the last converted frame was indexed. Each entry splits into red
  // from bits 16–23, green from bits 8–15 and blue from the low byte, giving 256 triples.
  if (depth == 8 && m->decoded && m->decoded->indexed) {
    uint8_t rgb[768];
    for (int i = 0; i < 256; ++i) {
      rgb[3 * i] = static_cast<uint8_t>(m->decoded->palette[i] >> 16);
      rgb[3 * i + 1] = static_cast<uint8_t>(m->decoded->palette[i] >> 8);
      rgb[3 * i + 2] = static_cast<uint8_t>(m->decoded->palette[i]);
    }
    surface->SetPalette(rgb, 768);
  }
  return 0;
}

void FfmpegMovie::Command(const char* name, void* argument) {
  if (!name) return;
  // Command names match without regard to case; unknown names go to CxMovieDriver::Command.
  if (strcasecmp(name, "Stop") == 0) {
    m->StopSound();
    m->clockRunning = false;
  } else if (strcasecmp(name, "Play") == 0) {
    m->StartClock();
    m->shown.reset();  // the surface may have been cleared: write it whole
    if (m_flags & kSound) m->StartSound(m_volume);
  } else if (strcasecmp(name, "Pause") == 0) {
    // Smacker movies ignore Pause and Resume, and so does a repeated call.
    if (m_kind == kSmacker || m->paused) return;
    m->paused = true;
    m->pauseTick = ElkClock().Ticks();
    if (CxMixer* mixer = CxSound::GetMixer(); mixer && m->voice) mixer->StopVoice(m->voice);
  } else if (strcasecmp(name, "Resume") == 0) {
    if (m_kind == kSmacker || !m->paused) return;
    m->paused = false;
    // playStart moves by the length of the pause, so due times shift rather than jump: after 500
    // ms paused, every frame falls due 500 ms later.
    m->playStart += ElkClock().Ticks() - m->pauseTick;
    if (CxMixer* mixer = CxSound::GetMixer(); mixer && m->voice) mixer->ResumeVoice(m->voice);
  } else {
    CxMovieDriver::Command(name, argument);
  }
}

namespace {

template <FfmpegMovie::Kind kind>
std::unique_ptr<CxMovieDriver> OpenMovie(const char* fileName, int flags) {
  // Allocation failure gives a null driver. A failed Open still returns the driver, closed, so
  // that IsOpen is false.
  std::unique_ptr<FfmpegMovie> driver(new (std::nothrow) FfmpegMovie(kind));
  if (driver) driver->Open(fileName, flags);
  return driver;
}

}  // namespace

std::unique_ptr<CxMovieDriver> ElkOpenBinkMovie(const char* fileName, int flags) {
  return OpenMovie<FfmpegMovie::kBink>(fileName, flags);
}
std::unique_ptr<CxMovieDriver> ElkOpenSmackerMovie(const char* fileName, int flags) {
  return OpenMovie<FfmpegMovie::kSmacker>(fileName, flags);
}
std::unique_ptr<CxMovieDriver> ElkOpenApngMovie(const char* fileName, int flags) {
  return OpenMovie<FfmpegMovie::kApng>(fileName, flags);
}

void ElkRegisterFfmpegMovieDrivers() {
  // Failures reach the engine through the drivers' own error codes; the
  // decoders' chatter about skipped trees and the like is not wanted.
  av_log_set_level(AV_LOG_QUIET);
  ElkRegisterMovieDriver(".bik", &ElkOpenBinkMovie, 0);
  ElkRegisterMovieDriver(".smk", &ElkOpenSmackerMovie, 0);
  // Bink and Smacker are registered by their extensions; animated PNG uses kElkOpenMovieExtension.
  ElkRegisterMovieDriver(kElkOpenMovieExtension, &ElkOpenApngMovie, 0);
}
