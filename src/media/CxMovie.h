#pragma once
// A sprite that plays a movie through a movie driver: forwards or
// backwards, once or looping, modally (its own run of main-loop iterations)
// or in the background (advanced by the movies' idle function), skippable
// by a key or a click, reporting only the changed rectangles of each new
// frame to the display. Every movie is in one list while it exists; the
// idle function is registered with the first and removed with the last.
//
// Timing: with sound on (the default) a frame is decoded only once it is
// due on the engine clock; without, one frame per main-loop iteration.

#include <cstdint>
#include <memory>

#include "base/CxPauseResume.h"
#include "core/CxString.h"
#include "graphics/CxDialogBox.h"

class CxDrawSurface;
class CxMovie;
class CxMovieDriver;

/// Told when a movie stops.
class CxMovieListener {
public:
  virtual void OnMovieStopped(CxMovie* movie) = 0;
  virtual ~CxMovieListener() = default;
};

/// Called with (movie, 0) when a movie without listener stops.
using CxMovieStopCallback = void (*)(CxMovie* movie, int reserved);

class CxMovie : public CxDialogBox, public CxPauseResume {
public:
  // Flags.
  static constexpr uint8_t kPlaying = 0x01;
  static constexpr uint8_t kBackwards = 0x02;
  static constexpr uint8_t kLooping = 0x04;
  static constexpr uint8_t kRunningModal = 0x08;
  static constexpr uint8_t kFullRedraw = 0x10;
  static constexpr uint8_t kDriverOption = 0x20;
  static constexpr uint8_t kSound = 0x40;
  static constexpr uint8_t kSkippable = 0x80;
  // Second flags.
  static constexpr uint8_t kShowFirstFrame = 0x01;
  static constexpr uint8_t kShowedFinalFrame = 0x02;
  static constexpr uint8_t kHideAfterModal = 0x04;

  CxMovie();
  /// Leaves the list of movies after closing.
  ~CxMovie() override;

  // Replaced operations.
  /// A skippable movie ends its modal loop, or stops and hides; others pass
  /// the input on.
  void OnKeyHit(int key, int flags) override;
  void OnLButtonDown(int flags, const CxPoint& point) override;
  void OnRButtonDown(int flags, const CxPoint& point) override;
  /// Ignored: the movie says how many frames it has.
  int SetFrameCount(int n) override;
  /// The driver's; 0 without one.
  int GetFrameCount() const override;
  /// −1 is the last frame; the driver goes there for the next update.
  int SetFrame(int frame) override;
  /// The driver's current frame; 0 without one.
  int GetFrame() const override;

  // Added operations, in slot order.
  using CxDialogBox::Open;
  /// Opens fileName with a driver (sound and option flags from this movie's
  /// flags) and takes surface (borrowed; nullptr: the driver makes one).
  /// Errors: 16 without a name; 13 "No compatible movie driver found"; the
  /// driver's code when it cannot open the file; 1 without surface; 13 when
  /// the surface cannot be set up.
  virtual int Open(const char* fileName, CxDrawSurface* surface);
  /// Dismisses, stops, deletes the driver and frees the surface.
  void Close() override;
  /// Shows the movie and starts it (backwards: from the last frame); modal
  /// plays return when it has ended. Nothing while the error code is set.
  virtual int Play(bool modal, bool clearFirst);
  /// Tells the listener (else the stop callback) once when it was playing.
  virtual int Stop();
  virtual void GetFileName(CxString* out) const { *out = m_fileName; }
  virtual bool IsPlaying() const { return (m_flags & kPlaying) != 0; }
  virtual void SetStopCallback(CxMovieStopCallback callback) { m_stopCallback = callback; }
  virtual CxMovieStopCallback GetStopCallback() const { return m_stopCallback; }
  /// Borrowed; its owner removes it before deleting it.
  virtual void SetMovieListener(CxMovieListener* listener) { m_listener = listener; }
  virtual CxMovieListener* GetMovieListener() const { return m_listener; }
  virtual void Rewind() { SetFrame(0); }
  virtual void StepBack() { SetFrame(GetFrame() - 1); }
  virtual void SetLooping(bool on) { SetFlag1(kLooping, on); }
  virtual bool IsLooping() const { return (m_flags & kLooping) != 0; }
  virtual void SetBackwards(bool on) { SetFlag1(kBackwards, on); }
  virtual bool IsBackwards() const { return (m_flags & kBackwards) != 0; }
  virtual void SetFullRedraw(bool on) { SetFlag1(kFullRedraw, on); }
  virtual bool IsFullRedraw() const { return (m_flags & kFullRedraw) != 0; }
  virtual void SetDriverOption(bool on) { SetFlag1(kDriverOption, on); }
  virtual bool GetDriverOption() const { return (m_flags & kDriverOption) != 0; }
  virtual void SetSound(bool on) { SetFlag1(kSound, on); }
  virtual bool HasSound() const { return (m_flags & kSound) != 0; }
  /// 0–127 for the sound track track.
  virtual void SetVolume(int volume, int track);
  virtual void SetSkippable(bool on) { SetFlag1(kSkippable, on); }
  virtual bool IsSkippable() const { return (m_flags & kSkippable) != 0; }
  virtual void SetHideAfterModal(bool on) { SetFlag2(kHideAfterModal, on); }
  virtual bool GetHideAfterModal() const { return (m_flags2 & kHideAfterModal) != 0; }
  virtual void SetShowFirstFrame(bool on) { SetFlag2(kShowFirstFrame, on); }
  virtual bool GetShowFirstFrame() const { return (m_flags2 & kShowFirstFrame) != 0; }
  /// One playback step: decodes the frame when due, moves on, and stops a
  /// movie that does not loop on the step after it showed its final frame.
  virtual int Update();

  CxMovieDriver* GetDriver() const { return m_driver.get(); }
  uint8_t GetMovieFlags() const { return m_flags; }
  uint8_t GetMovieFlags2() const { return m_flags2; }

  /// The movies' idle function: updates every playing movie that is not paused.
  static void IdleFunction();
  static int MovieCount();

private:
  void SetFlag1(uint8_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  void SetFlag2(uint8_t flag, bool on) { m_flags2 = on ? (m_flags2 | flag) : (m_flags2 & ~flag); }
  void Skip();

  std::unique_ptr<CxMovieDriver> m_driver;
  CxMovieListener* m_listener = nullptr;
  CxMovieStopCallback m_stopCallback = nullptr;
  CxString m_fileName;
  int m_frame = 0;
  uint8_t m_flags = kSound;
  uint8_t m_flags2 = kHideAfterModal;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // false once deleted
};

/// Whether some movie is playing (rollover sounds stay quiet then).
bool ElkIsAnyMoviePlaying();
/// Plays fileName at once in a movie above everything on the display root,
/// centred when x and y are both −1, and returns when it has ended. A
/// colour-keyed movie takes its top-left pixel as transparent. Returns the
/// movie's error code.
int ElkPlayMovieModal(const char* fileName, int x, int y, bool colourKeyed, bool fullRedraw, bool skippable);
