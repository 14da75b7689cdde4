/*
 * Plays the held sound data through a single mixer voice whose id, m_sample, is the only sign that
 * the sound is playing. PlatformStart allocates and sets up that voice, PlatformStop releases it,
 * and the volume, rate, position and status calls reach the mixer only while a voice exists.
 * Convert reads the held image with CxWavInfo, hands it to CxImaAdpcm, and swaps in the result as
 * owned data.
 */
#include "media/CxWave.h"

#include <new>
#include <string>

#include "media/CxImaAdpcm.h"
#include "media/CxWavInfo.h"

CxWave::~CxWave() { Close(); }

bool CxWave::IsPlaying() const { return m_sample != 0; }

bool CxWave::IsDone() const {
  CxMixer* mixer = GetMixer();
  // With no voice or no mixer there is nothing left to wait for, so the sound counts as done.
  if (!m_sample || !mixer) return true;
  const CxVoiceStatus status = mixer->VoiceStatus(m_sample);
  return status != kVoicePlaying && status != kVoicePaused;
}

void CxWave::SetVolume(int volume) {
  CxSound::SetVolume(volume);
  if (CxMixer* mixer = GetMixer(); mixer && m_sample) {
    // Both sides get the same level: volume 127 gives 1.0, and 64 gives about 0.504.
    const float level = static_cast<float>(m_volume) / 127.0f;
    mixer->SetVoiceLevels(m_sample, level, level);
  }
}

int CxWave::PlatformStart() {
  CxMixer* mixer = GetMixer();
  if (!mixer) return 0;
  // Data freed by an earlier stop (kFreeOnStop) is read again by name.
  if (!m_data && !m_name.IsEmpty()) {
    if (const int code = LoadFile(m_name.c_str())) return code;
  }
  if (!m_data) return 0;
  // A voice left over from an earlier start is released before m_sample is overwritten, so the old
  // voice is not lost.
  if (m_sample) mixer->ReleaseVoice(m_sample);
  m_sample = mixer->AllocateVoice();
  if (!m_sample) {
    const int code = ReportError(kErrUnknown, "Could not allocate an HSAMPLE. (%s)", mixer->LastError());
    // The mixer's error text has already been copied into the report, so it is cleared here.
    mixer->SetLastError("");
    return code;
  }
  if (!mixer->SetVoiceFile(m_sample, m_name.c_str(), m_data, m_size)) {
    mixer->ReleaseVoice(m_sample);
    m_sample = 0;
    const int code =
        ReportError(kErrOpenFile, "Could not open sound file: %s", m_name.IsEmpty() ? "(memory)" : m_name.c_str());
    mixer->SetLastError("");
    return code;
  }
  // Counted loops are replayed by the idle update; the mixer plays once.
  int loops = (m_flags & kCountedLoop) ? 1 : m_loopCount;
  // A play that waits for its end cannot wait for an endless one.
  if (loops == 0 && (m_flags & (kWait | kExclusive))) loops = 1;
  mixer->SetVoiceLoopCount(m_sample, loops);
  const float level = static_cast<float>(m_volume) / 127.0f;
  mixer->SetVoiceLevels(m_sample, level, level);
  // -1 leaves the voice at the file's own rate.
  if (m_playbackRate != -1) mixer->SetVoiceRate(m_sample, m_playbackRate);
  mixer->StartVoice(m_sample);
  m_state |= kStatePlaying;
  mixer->SetLastError("");
  return 0;
}

int CxWave::PlatformStop() {
  if (!m_sample) return 0;
  if (CxMixer* mixer = GetMixer()) mixer->ReleaseVoice(m_sample);
  m_sample = 0;
  // Only a sound that was really playing lets its data go: Play stops a
  // sound before starting it, and data without a name could not come back.
  if (m_flags & kFreeOnStop) FreeData();
  return 0;
}

int CxWave::PlatformPause() {
  if (CxMixer* mixer = GetMixer(); mixer && m_sample) mixer->StopVoice(m_sample);
  return 0;
}

int CxWave::PlatformResume() {
  if (CxMixer* mixer = GetMixer(); mixer && m_sample) mixer->ResumeVoice(m_sample);
  return 0;
}

int CxWave::CompressADPCM() { return Convert(true); }

int CxWave::DecompressADPCM() { return Convert(false); }

bool CxWave::IsADPCM() const {
  CxWavInfo info;
  // No why is asked for, so any parse failure just gives false.
  return m_data && CxWavInfo::Read(m_data, m_size, &info, nullptr) && info.isAdpcm;
}

int CxWave::GetWavInfo(CxWavInfo* info) {
  *info = CxWavInfo();
  if (!m_data) return 0;
  const char* why = "";
  if (!CxWavInfo::Read(m_data, m_size, info, &why))
    return ReportError(kErrUnknown, "Could not get WAV Info. (%s)", why);
  return 0;
}

int CxWave::Convert(bool compress) {
  // With no data there is nothing to convert, and that counts as success.
  if (!m_data) return 0;
  CxWavInfo info;
  if (const int code = GetWavInfo(&info)) return code;
  // Data already in the wanted form (ADPCM when compressing, PCM when decompressing) counts as
  // success and is left unchanged.
  if (info.isAdpcm == compress) return 0;
  std::string converted;
  const char* why = "";
  try {
    const bool ok = compress ? CxImaAdpcm::Compress(m_data, m_size, &converted, &why)
                             : CxImaAdpcm::Decompress(m_data, m_size, &converted, &why);
    if (!ok)
      return ReportError(kErrUnknown, "Could not %s sound %s. (%s)", compress ? "compress" : "decompress",
                         m_name.c_str(), why);
  } catch (const std::bad_alloc&) {
    // A failed conversion, or running out of memory, returns before Close, so the old data stays
    // in place.
    return ReportError(kErrOutOfMemory, "Could not allocate memory to convert sound %s", m_name.c_str());
  }
  Close();
  m_owned = std::move(converted);
  // m_data now points into m_owned, so m_owned must not change while m_data is in use.
  m_data = reinterpret_cast<const uint8_t*>(m_owned.data());
  m_size = m_owned.size();
  return 0;
}

int64_t CxWave::GetSamplePosition() const {
  CxMixer* mixer = GetMixer();
  return mixer && m_sample ? mixer->VoicePosition(m_sample) : 0;
}

int CxWave::GetSampleStatus() const {
  CxMixer* mixer = GetMixer();
  return mixer && m_sample ? mixer->VoiceStatus(m_sample) : 0;
}

void CxWave::SetPlaybackRate(int hz) {
  // Zero or a negative rate is stored as -1, the file's own rate, and a playing voice gets it at
  // once.
  m_playbackRate = hz <= 0 ? -1 : hz;
  if (CxMixer* mixer = GetMixer(); mixer && m_sample) mixer->SetVoiceRate(m_sample, m_playbackRate);
}

int CxWave::GetPlaybackRate() const {
  CxMixer* mixer = GetMixer();
  return mixer && m_sample ? mixer->GetVoiceRate(m_sample) : 0;
}
