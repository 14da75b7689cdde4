#pragma once
// The movie driver over FFmpeg for Bink 1, Smacker and animated PNG files.
// Files are read through the engine's file system (so movies inside zip
// mounts play), frames are converted into surfaces of every depth, only the
// tiles that changed are rewritten and reported, and the sound track plays
// as a streaming voice of the engine's mixer.
//
// FFmpeg can only rewind these formats, so going to frame n decodes forward
// from the start; a movie that is stepped backwards (dials, backwards play)
// keeps every converted frame once it fits kCacheBudget, so each frame is
// decoded at most twice and any frame is then reached at once.

#include <cstddef>
#include <memory>

#include "media/CxMovieDriver.h"

class FfmpegMovie final : public CxMovieDriver {
public:
  enum Kind { kBink, kSmacker, kApng };

  /// Bytes of converted frames a movie may keep for random access.
  static constexpr size_t kCacheBudget = size_t{16} << 20;
  /// Sound frames taken from one audio packet at most: a malformed packet
  /// can make a decoder produce frames without end.
  static constexpr int kMaxAudioFramesPerPacket = 64;
  /// Largest width or height accepted.
  static constexpr int kMaxSide = 4096;
  /// Most frames a movie may have.
  static constexpr int kMaxFrames = 1000000;

  explicit FfmpegMovie(Kind kind);
  ~FfmpegMovie() override;

  /// 16 "FileName is empty"; 2 "BinkOpen(%s) failed" (or "SmackOpen", "ApngOpen")
  /// when the file cannot be read or is not a movie of this driver's format.
  int Open(const char* fileName, int flags) override;
  int Close() override;
  int GetWidth() const override;
  int GetHeight() const override;
  /// Bink and animated PNG: 32 with alpha, else 24; Smacker: 8.
  int GetDepth() const override;
  int GetFrameCount() const override;
  void GotoFrame(int frame) override;
  int GetCurrentFrame() const override;
  int DecodeFrame(CxDecodeRequest* request) override;
  void SetVolume(int volume, int track) override;
  /// Bink and animated PNG: 32 bits with alpha, else the screen's depth (24
  /// for 32); Smacker: the screen's depth, at most 16 (8-bit surfaces take
  /// the movie's palette).
  int SetupSurface(CxDrawSurface* surface, int screenDepth) override;
  void Command(const char* name, void* argument) override;
  void* GetHandle() const override;

  Kind GetKind() const { return m_kind; }
  bool IsOpen() const;
  /// Milliseconds between frames.
  double GetFrameDuration() const;
  /// Whether converted frames are being kept (see above).
  bool IsCaching() const;
  int FramesDecoded() const override;
  /// Whether the sound track plays through a mixer voice right now.
  bool IsSoundPlaying() const;
  /// Whether the sound track was given up after a malformed packet.
  bool IsSoundBroken() const;

private:
  struct State;
  std::unique_ptr<State> m;
  Kind m_kind;
};

/// Open functions for the registry: a new driver, opened (see its error code).
std::unique_ptr<CxMovieDriver> ElkOpenBinkMovie(const char* fileName, int flags);
std::unique_ptr<CxMovieDriver> ElkOpenSmackerMovie(const char* fileName, int flags);
std::unique_ptr<CxMovieDriver> ElkOpenApngMovie(const char* fileName, int flags);

/// Registers ".bik", ".smk" and the open animation extension, and quiets
/// FFmpeg's own logging (the drivers report their failures themselves).
void ElkRegisterFfmpegMovieDrivers();
