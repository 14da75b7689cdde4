/*
 * Pulls the mixer at the rate the engine clock sets, with no hardware behind it. The outermost
 * Lock, Pump while unlocked, SetPaused, the capture calls and Close all run CatchUp first; it
 * mixes the frames owed since Open in chunks and appends them to the kept capture, with silence
 * for paused time. Open resets the counters, so FramesMixed counts from each Open. The kept bytes
 * become one WAV image, written by StopCapture or, in across-opens mode, by every Close.
 */
#include "platform/null/NullAudio.h"

#include <algorithm>
#include <vector>

#include "base/CxClock.h"
#include "core/CxPlainFile.h"
#include "media/CxWavInfo.h"

namespace {
// Frames per Mix call; a longer backlog is pulled in several chunks.
constexpr int kChunkFrames = 4096;
}  // namespace

NullAudio::~NullAudio() { Close(); }

bool NullAudio::Open(const CxAudioFormat& format, bool primary, int bufferFrames, CxAudioSource* source) {
  // Closing first writes out any capture of a device that is already open before its state is
  // reset.
  Close();
  // A refused Open leaves the device closed, since Close has already run.
  if (m_refuseAll || (primary && m_refusePrimary)) {
    m_lastError = primary ? "primary output refused" : "output refused";
    return false;
  }
  m_format = format;
  if (m_captureAcrossOpens && (format.rate != m_capturedRate || format.bits != m_capturedBits ||
                               format.channels != m_capturedChannels)) {
    // One file holds one format: a device opened with another starts it over.
    m_captured.clear();
    m_capturedRate = format.rate;
    m_capturedBits = format.bits;
    m_capturedChannels = format.channels;
  }
  m_primary = primary;
  m_bufferFrames = bufferFrames;
  m_source = source;
  m_paused = false;
  m_lockDepth = 0;
  // Taking the clock base here means no frames are owed for time before Open.
  m_lastTicks = ElkClock().Ticks();
  m_elapsedMs = 0;
  m_framesMixed = 0;
  m_lastError.clear();
  return true;
}

void NullAudio::Close() {
  // In across-opens mode each Close writes everything kept so far and keeps capturing; otherwise
  // the capture ends with the device.
  if (m_captureAcrossOpens) {
    CatchUp();
    // Skips the write only when no device is open and nothing is kept.
    if (m_source || !m_captured.empty()) WriteCapture();
  } else if (m_capturing) {
    StopCapture();
  }
  m_source = nullptr;
}

void NullAudio::Lock() {
  // Only the outermost Lock catches up; nested ones just count.
  if (m_lockDepth++ == 0) CatchUp();
}

void NullAudio::Unlock() {
  if (m_lockDepth > 0) --m_lockDepth;
}

void NullAudio::SetPaused(bool paused) {
  CatchUp();
  m_paused = paused;
}

void NullAudio::Pump() {
  if (m_lockDepth == 0) CatchUp();
}

// Mixes floor(elapsed ms × rate / 1000) frames in all since Open, so the
// output follows the clock exactly without drifting by rounding.
void NullAudio::CatchUp() {
  if (!m_source) return;
  const uint32_t now = ElkClock().Ticks();
  const uint32_t delta = now - m_lastTicks;
  m_lastTicks = now;
  if (delta < 0x80000000u) m_elapsedMs += delta;  // a clock set backwards adds nothing
  // At 22050 Hz after 1001 ms, due = 1001 × 22050 / 1000 = 22072 frames; working from the total
  // keeps the fraction that a per-call rounding would lose.
  const uint64_t due = m_elapsedMs * static_cast<uint64_t>(m_format.rate) / 1000u;
  if (due <= m_framesMixed) return;
  const size_t frameBytes = static_cast<size_t>(m_format.FrameBytes());
  std::vector<uint8_t> chunk(static_cast<size_t>(kChunkFrames) * frameBytes);
  // 8-bit PCM is unsigned with silence at 0x80; wider samples are signed with silence at 0.
  const uint8_t silence = m_format.bits == 8 ? 0x80 : 0;
  while (m_framesMixed < due) {
    // A 10000-frame backlog goes out as 4096, 4096 and 1808 frames.
    const int frames = static_cast<int>(std::min<uint64_t>(due - m_framesMixed, kChunkFrames));
    const size_t bytes = static_cast<size_t>(frames) * frameBytes;
    if (m_paused)
      std::fill(chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(bytes), silence);
    else
      m_source->Mix(chunk.data(), frames);
    // Paused silence is kept too, so the file's length follows the clock.
    if (m_capturing) m_captured.append(reinterpret_cast<const char*>(chunk.data()), bytes);
    m_framesMixed += static_cast<uint64_t>(frames);
  }
}

void NullAudio::StartCapture(const std::string& path) {
  CatchUp();
  m_capturing = true;
  m_capturePath = path;
  m_captured.clear();
}

int NullAudio::StopCapture() {
  if (!m_capturing) return 0;
  CatchUp();
  m_capturing = false;
  // Also ends across-opens mode, so later Closes write nothing.
  m_captureAcrossOpens = false;
  const int result = WriteCapture();
  // Swapping with an empty string frees the buffer's memory, which clear would keep.
  std::string().swap(m_captured);
  return result;
}

int NullAudio::WriteCapture() {
  const std::string image =
      CxWavInfo::MakePcmImage(m_format.rate, m_format.bits, m_format.channels, m_captured.data(), m_captured.size());
  // Returns the file write's result, 0 on success.
  return ElkWriteFileAtomic(m_capturePath.c_str(), image.data(), image.size());
}

void NullAudio::CaptureTo(const std::string& path) {
  CatchUp();
  m_capturing = true;
  m_captureAcrossOpens = true;
  m_capturePath = path;
  m_captured.clear();
  // Recording the current format lets Open tell whether a reopened device keeps it; before any
  // Open these come from the default m_format.
  m_capturedRate = m_format.rate;
  m_capturedBits = m_format.bits;
  m_capturedChannels = m_format.channels;
}
