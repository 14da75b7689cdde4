#pragma once
// A screen in front of another that keeps a copy of every presented pixel,
// so a run with a real window can still hash its frames (replay checkpoints)
// and save the last one as a PNG picture (--screenshot).

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/CxFrameCopy.h"
#include "graphics/CxScreenPort.h"

class FrameCapture final : public CxScreenPort {
public:
  /// Borrows backend (main() or the test owns it); nullptr keeps only the
  /// copy. The copy is the session's own, so the last frame outlives the
  /// backend (a test's screen is gone before it saves the picture).
  explicit FrameCapture(CxScreenPort* backend) : m_backend(backend) {}

  bool Open(int width, int height, int depth, bool fullScreen) override;
  void Close() override;
  void Present(CxDrawSurface& back, const CxRect* rects, int count) override;
  CxPoint WindowToBuffer(const CxPoint& point) override;
  void ShowPlatformCursor(bool shown) override;

  /// Called after every present (the replay notes the room shown then).
  void SetPresentListener(std::function<void()> listener) { m_listener = std::move(listener); }

  int PresentCount() const { return m_presents; }
  /// 64-bit FNV-1a over the kept picture (the same hash as the null screen's).
  uint64_t FrameHash() const { return m_copy.Hash(); }
  /// Writes the kept picture as an 8-bit RGB PNG, replacing path atomically.
  /// False with a reason when nothing was presented or the file cannot be written.
  bool SavePng(const std::string& path, std::string* error) const;

private:
  CxScreenPort* m_backend;
  CxFrameCopy m_copy;
  int m_presents = 0;
  std::function<void()> m_listener;
};

/// Encodes width × height 0xAARRGGBB pixels as an RGB PNG (alpha dropped:
/// the screen is opaque). Empty when libpng fails.
std::string EncodeRgbPng(int width, int height, const uint32_t* pixels);
