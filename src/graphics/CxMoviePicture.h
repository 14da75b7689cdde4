#pragma once
// What a sprite needs of a movie it shows as its picture, and how it opens
// one by file name. The movie layer above fills both: its drivers are movie
// pictures and its driver registry installs the opener, so a sprite plays
// movies without graphics naming a movie class.

#include <memory>

#include "core/CxLinkedList.h"
#include "core/CxRect.h"

class CxDrawSurface;

/// One decode asked of a movie.
struct CxDecodeRequest {
  // In: how to decode.
  static constexpr int kSequential = 0x01;  // decode the next frame, then advance; else seek to frame first
  static constexpr int kTimed = 0x02;       // only when the next frame is due
  // Out: added by the movie.
  static constexpr int kNotDue = 0x20000000;
  static constexpr int kDecoded = 0x40000000;
  static constexpr int kFailed = static_cast<int>(0x80000000u);
  static constexpr int kResultMask = kNotDue | kDecoded | kFailed;

  int flags = 0;
  CxDrawSurface* surface = nullptr;  // destination (borrowed)
  int x = 0;                         // where the frame goes in the destination
  int y = 0;
  int frame = 0;                         // 0-based; used when not sequential
  CxLinkedList<CxRect>* dirty = nullptr;  // emptied, then the changed rectangles (frame coordinates)
  int reserved1 = 0;
  int reserved2 = 0;
};

class CxMoviePicture {
public:
  virtual ~CxMoviePicture() = default;
  /// 0, or the code the movie's open failed with.
  virtual int GetPictureError() const = 0;
  virtual int GetFrameCount() const = 0;
  /// Adds the result bits to request->flags and returns them.
  virtual int DecodeFrame(CxDecodeRequest* request) = 0;
  /// A new surface with pixels at the frame size for the current screen;
  /// nullptr when it cannot be made.
  virtual std::unique_ptr<CxDrawSurface> MakePictureSurface() = 0;
  /// Frames carry alpha: the sprite draws them with blit mode 3.
  virtual bool HasAlpha() const = 0;
};

/// How sprites open movies; installed by the movie driver registry.
struct CxMoviePictureOpener {
  /// Whether fileName names a movie that can be opened.
  bool (*serves)(const char* fileName) = nullptr;
  /// The movie, even when its open failed (GetPictureError tells); nullptr
  /// only when none could be made (the opener reported why).
  std::unique_ptr<CxMoviePicture> (*open)(const char* fileName, int flags) = nullptr;
};

void ElkSetMoviePictureOpener(const CxMoviePictureOpener& opener);
/// The installed opener; both functions are nullptr until one is installed.
const CxMoviePictureOpener& ElkGetMoviePictureOpener();
