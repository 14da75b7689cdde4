/*
 * Opens an SDL2 audio device on the first driver in a chain that works, and feeds that device from
 * the mixer in SDL's callback. Open checks the format and starts SDL's audio subsystem to learn
 * the default driver. It then builds the chain with SdlAudioDriverChain and tries each driver
 * through OpenOn, adding each failure to m_lastError. Callback runs on SDL's thread, pulls frames
 * from m_source and pads the rest with silence. Close balances the engine's device locks before
 * closing, and StopDriver undoes whichever driver start Open made.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/CxLog.h"

namespace {

// These bound SdlAudioBufferFrames. Both are powers of two, so doubling from the minimum lands
// exactly on the maximum (256 doubled five times is 8192).
constexpr int kMinBufferFrames = 256;
constexpr int kMaxBufferFrames = 8192;
constexpr int kDefaultBufferFrames = 1024;

// Names compare ignoring case, so "ALSA" and "alsa" count as one driver.
bool SameDriver(const std::string& a, const std::string& b) { return SDL_strcasecmp(a.c_str(), b.c_str()) == 0; }

// The drivers built into this SDL, in SDL's own order; null names are skipped.
std::vector<std::string> CompiledDrivers() {
  std::vector<std::string> drivers;
  const int count = SDL_GetNumAudioDrivers();
  for (int i = 0; i < count; ++i)
    if (const char* name = SDL_GetAudioDriver(i)) drivers.emplace_back(name);
  return drivers;
}

}  // namespace

// Example: default "pulseaudio" with compiled {"pulseaudio","alsa","disk","dummy"} gives
// {"pulseaudio","alsa","dummy"}. add drops the repeated "pulseaudio", the filter drops "disk" and
// "dummy", and "dummy" is then appended last. With an empty default the chain starts at the first
// compiled driver.
std::vector<std::string> SdlAudioDriverChain(const std::string& defaultDriver,
                                             const std::vector<std::string>& compiled) {
  std::vector<std::string> chain;
  // add skips empty names (a default that did not start) and any name already in the chain, so
  // first-seen order is kept.
  auto add = [&chain](const std::string& name) {
    if (name.empty()) return;
    for (const std::string& known : chain)
      if (SameDriver(known, name)) return;
    chain.push_back(name);
  };
  add(defaultDriver);
  for (const std::string& name : compiled)
    if (!SameDriver(name, "disk") && !SameDriver(name, "dummy")) add(name);
  // This is the last entry whether or not the compiled list names it.
  add("dummy");
  return chain;
}

// Rounds the wish up to a power of two within the bounds. For example, 300 gives 512, 1024 stays
// 1024, 20000 stops at 8192, and anything from 1 to 256 gives 256.
int SdlAudioBufferFrames(int wished) {
  if (wished <= 0) return kDefaultBufferFrames;
  int frames = kMinBufferFrames;
  while (frames < wished && frames < kMaxBufferFrames) frames *= 2;
  return frames;
}

SdlAudio::SdlAudio() {
  // Starting audio starts SDL's event subsystem too, which would otherwise
  // catch SIGTERM and turn it into a quit request a room may refuse.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

SdlAudio::~SdlAudio() { Close(); }

void SdlAudio::SetFallbackDrivers(std::vector<std::string> drivers) {
  m_fallback = std::move(drivers);
  m_fallbackSet = true;
}

// Any earlier device is closed first, so a second Open reopens. On success m_driver names the
// driver and m_lastError is empty. On failure no source is kept and the driver is stopped, but
// m_lastError keeps the reasons, joined by "; ".
bool SdlAudio::Open(const CxAudioFormat& format, bool primary, int bufferFrames, CxAudioSource* source) {
  Close();
  m_lastError.clear();
  if (!source) {
    m_lastError = "nothing to play from";
    return false;
  }
  // Accepts only 8- or 16-bit PCM, mono or stereo, at a positive rate. These are the two sample
  // formats OpenOn can request.
  if (format.rate <= 0 || (format.bits != 8 && format.bits != 16) || (format.channels != 1 && format.channels != 2)) {
    m_lastError = "unsupported output format";
    return false;
  }
  m_format = format;
  m_source = source;
  m_primary = primary;
  m_paused = false;

  // SDL's own choice first: the SDL_AUDIODRIVER setting, or else the first
  // compiled-in driver that starts. That driver is already running.
  std::string defaultDriver;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    m_subsystem = true;
    if (const char* name = SDL_GetCurrentAudioDriver()) defaultDriver = name;
  } else {
    // The failed default start is still recorded, so it shows in LastError or in the log line if a
    // later driver succeeds.
    m_lastError = std::string("default: ") + SDL_GetError();
  }
  const std::vector<std::string> chain =
      SdlAudioDriverChain(defaultDriver, m_fallbackSet ? m_fallback : CompiledDrivers());
  for (size_t i = 0; i < chain.size(); ++i) {
    const std::string& driver = chain[i];
    // Only the first entry can be the default driver that is already running, and only when SDL
    // reported its name. Every other driver is started by name here.
    const bool running = i == 0 && !defaultDriver.empty();
    if (!running) {
      if (SDL_AudioInit(driver.c_str()) != 0) {
        m_lastError += (m_lastError.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
        continue;
      }
      // While the subsystem reference is held, StopDriver ends the driver through
      // SDL_QuitSubSystem instead. So this flag is set only when SDL's own start failed.
      m_startedByName = !m_subsystem;
    }
    if (OpenOn(driver, bufferFrames)) {
      // A driver that worked after others failed is logged together with the earlier reasons, and
      // then the error text is cleared.
      if (!m_lastError.empty())
        ElkLog("Sound: playing through SDL's %s driver (%s)", driver.c_str(), m_lastError.c_str());
      m_lastError.clear();
      return true;
    }
    // The driver started but no device opened on it; SDL's reason is added and the next driver is
    // tried.
    m_lastError += (m_lastError.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  // No driver opened a device. Whatever start is still recorded is undone, so the next Open begins
  // from nothing.
  StopDriver();
  m_source = nullptr;
  return false;
}

// The mixer's format exactly (no changes allowed): SDL converts to what the
// hardware takes, so the mixer never needs to know.
bool SdlAudio::OpenOn(const std::string& driver, int bufferFrames) {
  // Zeroed so that fields this code does not set, such as silence, padding and size, start at
  // zero.
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = m_format.rate;
  want.format = m_format.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(m_format.channels);
  want.samples = static_cast<Uint16>(SdlAudioBufferFrames(bufferFrames));
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  // A null device name selects the driver's default device. With allowed changes 0 and no obtained
  // spec, SDL converts between this exact spec and the hardware.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) return false;
  m_device = device;
  m_driver = driver;
  // Records the rounded frames-per-buffer that was requested.
  m_bufferFrames = want.samples;
  // SDL opens devices paused, so playback is started here at once.
  SDL_PauseAudioDevice(m_device, 0);
  return true;
}

// Runs on SDL's audio thread with the device lock held.
void SdlAudio::Callback(void* userdata, uint8_t* stream, int length) {
  // A length that is not a whole number of frames leaves its remainder bytes to the silence fill.
  SdlAudio* self = static_cast<SdlAudio*>(userdata);
  const int frameBytes = self->m_format.FrameBytes();
  const int frames = frameBytes > 0 ? length / frameBytes : 0;
  int filled = 0;
  // With no source, or a frame size of zero, nothing is mixed and the whole buffer gets the
  // silence value. That value is 0x80, the midpoint of unsigned 8-bit samples, or 0 for signed
  // 16-bit.
  if (self->m_source && frames > 0) {
    self->m_source->Mix(stream, frames);
    filled = frames * frameBytes;
  }
  // SDL hands over an uninitialised buffer: whatever the mix left is silence.
  if (filled < length)
    std::memset(stream + filled, self->m_format.bits == 8 ? 0x80 : 0, static_cast<size_t>(length - filled));
}

void SdlAudio::Close() {
  if (m_device != 0) {
    while (m_locksHeld > 0) {
      SDL_UnlockAudioDevice(m_device);
      --m_locksHeld;
    }
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
  }
  // The count is reset even when no device was open.
  m_locksHeld = 0;
  m_source = nullptr;
  m_driver.clear();
  // Runs whether or not a device was open, so a driver left started by a failed open is stopped
  // too.
  StopDriver();
}

// Undoes exactly one kind of start: the SDL_InitSubSystem reference when Open holds one, otherwise
// a driver started by name.
void SdlAudio::StopDriver() {
  if (m_subsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
  } else if (m_startedByName) {
    // Started by name after SDL's own start failed: no reference to drop.
    SDL_AudioQuit();
  }
  m_startedByName = false;
}

// Does nothing while closed, so the lock count stays at zero without a device.
void SdlAudio::Lock() {
  if (m_device == 0) return;
  SDL_LockAudioDevice(m_device);
  ++m_locksHeld;
}

// Unlock calls beyond the counted locks are ignored rather than passed to SDL.
void SdlAudio::Unlock() {
  if (m_device == 0 || m_locksHeld == 0) return;
  --m_locksHeld;
  SDL_UnlockAudioDevice(m_device);
}

// The wish is stored even while closed, but the next Open resets it to unpaused.
void SdlAudio::SetPaused(bool paused) {
  m_paused = paused;
  if (m_device != 0) SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}
