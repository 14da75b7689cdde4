#pragma once
// Movie drivers: what decodes a movie file frame by frame into a surface,
// and the process-wide registry that picks the driver by the file's
// extension. Drivers live from Open to Close; the registry is used from the
// main thread only.
//
// One naming rule joins the licensed formats and the project's own content:
// a ".bik" or ".smk" name whose file does not exist opens the file with the
// same stem and the open animation extension (kElkOpenMovieExtension)
// instead, so "chemMeter.bik" plays "chemMeter.apng" when only that exists.

#include <cstdint>

#include "core/CxError.h"
#include "core/CxLinkedList.h"
#include "core/CxObject.h"
#include "core/CxRect.h"
#include "core/CxString.h"
#include "graphics/CxMoviePicture.h"

class CxDrawSurface;

class CxMovieDriver : public CxObject, public CxError, public CxMoviePicture {
public:
  // Driver flags, given to the open function.
  static constexpr int kOpenOption = 0x01;  // the library's extra open option
  static constexpr int kSound = 0x02;       // play the chosen sound track
  static constexpr int kAlpha = 0x04;       // set by the driver: frames carry alpha (32 bits, blit mode 3)
  static constexpr int kOwnSurface = 0x08;  // decode into the driver's own 8-bit surface first
  static constexpr int kMaxVolume = 127;

  CxMovieDriver() = default;
  /// Each driver closes itself in its own destructor.
  ~CxMovieDriver() override = default;
  CxMovieDriver(const CxMovieDriver&) = delete;
  CxMovieDriver& operator=(const CxMovieDriver&) = delete;

  // Virtual operations in slot order.
  /// Errors: 16 "FileName is empty"; 2 when the file is not a movie the driver plays.
  virtual int Open(const char* fileName, int flags) = 0;
  virtual int Close() = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  /// The depth the frames are naturally decoded at (32 with alpha).
  virtual int GetDepth() const = 0;
  int GetFrameCount() const override = 0;
  /// 0-based; the next decode without kSequential seeks anyway.
  virtual void GotoFrame(int frame) = 0;
  /// The frame the next sequential decode shows.
  virtual int GetCurrentFrame() const = 0;
  /// Adds the result bits to request->flags and returns them.
  int DecodeFrame(CxDecodeRequest* request) override = 0;
  /// 0–127 (clamped).
  virtual void SetVolume(int volume, int track);
  /// A new surface, not yet created.
  virtual std::unique_ptr<CxDrawSurface> CreateSurface();
  /// Creates surface's pixels at the frame size for a screen of screenDepth.
  /// 16 "pSurf must have already been allocated" for a null surface.
  virtual int SetupSurface(CxDrawSurface* surface, int screenDepth) = 0;
  /// "Stop", "Play", "Pause", "Resume", "TrackNumber" (argument: int*),
  /// case ignored; others do nothing.
  virtual void Command(const char* name, void* argument);
  virtual void Spare() {}
  virtual void* GetHandle() const { return nullptr; }
  /// Frames the decoder produced since Open, a measure of the work done
  /// (what decoding only when due saves); 0 for a driver that does not count.
  virtual int FramesDecoded() const { return 0; }

  // A sprite's picture.
  int GetPictureError() const override { return GetError(); }
  /// CreateSurface, then SetupSurface for the screen's depth.
  std::unique_ptr<CxDrawSurface> MakePictureSurface() override;
  bool HasAlpha() const override { return (m_flags & kAlpha) != 0; }

  int GetFlags() const { return m_flags; }
  int GetVolume() const { return m_volume; }
  int GetTrack() const { return m_track; }

protected:
  int m_flags = 0;
  int m_volume = kMaxVolume;
  int m_track = 0;
};

/// Makes a driver for fileName and opens it; the driver is returned even
/// when its Open failed (its error code tells). nullptr only when none
/// could be made.
using CxMovieOpenFn = std::unique_ptr<CxMovieDriver> (*)(const char* fileName, int flags);

constexpr int kElkMovieDriverCapacity = 20;
/// The extension of the project's own animations (animated PNG).
constexpr const char* kElkOpenMovieExtension = ".apng";

/// The first free entry takes the driver; a full table ignores it (0).
/// Installs the registry as the sprites' movie opener.
/// Errors: 16 "Extension MUST include the period as in '.smk'".
int ElkRegisterMovieDriver(const char* extension, CxMovieOpenFn open, int value);
/// Clears every entry whose extension matches the wildcard pattern(s). 0.
int ElkUnregisterMovieDrivers(const char* pattern);
/// The driver of the first entry whose extension ends the (resolved) name,
/// case ignored. Errors (nullptr): 16 "No Load function registered for
/// '%s'"; 13 "No movie filter registered for '%s'".
std::unique_ptr<CxMovieDriver> ElkOpenMovie(const char* fileName, int flags);
/// Whether an entry serves the (resolved) name.
bool ElkHasMovieDriver(const char* fileName);
int ElkMovieDriverCount();
/// The extension stored in entry index ("" when free or out of range).
const char* ElkMovieDriverExtension(int index);
/// The naming rule above: fileName itself, or its open-format sibling when
/// fileName ends in ".bik" or ".smk", does not exist and the sibling does.
CxString ElkResolveMovieFileName(const char* fileName);
/// The depth movie surfaces are made for: 16 on a 16-bit screen, else 32.
int ElkMovieScreenDepth();
