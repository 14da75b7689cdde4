/*
 * Keeps all cursor state in one lazily created Manager: the registered images, the current image,
 * and a background surface as large as the largest frame. With custom cursors,
 * UpdatePlatformCursor may push the current frame as an ARGB picture to the screen port's colour
 * pointer. Otherwise DrawCursor saves the back-buffer area under the cursor into background and
 * blits the frame over it, and RestoreBackground copies that area back. Without custom cursors,
 * SetCursor, HideCursor and ShowCursor only pass the id and visibility to the platform hook. Until
 * SetUp runs, hideCount is 1 and ready is false.
 */
#include "graphics/CxCursorManager.h"

#include <algorithm>
#include <cmath>
#include <list>

#include "graphics/CxBlitParams.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxScreenPort.h"

namespace {

struct Manager {
  bool custom = false;
  bool ready = false;
  bool alphaCursors = false;
  int depth = 8;
  int pixelFormat = 0;
  // The cursor is hidden while this is positive. Hides and shows nest, and the starting 1 keeps it
  // hidden until SetUp sets 0.
  int hideCount = 1;
  // -1 means no id. SetCursor returns early for the current id, so this is reset wherever the
  // current image may have gone.
  int currentId = -1;
  int defaultId = 0;
  std::list<std::unique_ptr<CxCursorImage>> images;
  CxCursorImage* current = nullptr;
  std::unique_ptr<CxDrawSurface> background;
  CxPoint mouse;
  CxPoint lastDrawn{-100000, -100000};
  CxSize lastSize;
  // True only while background holds the area under a cursor drawn at lastDrawn with lastSize;
  // RestoreBackground and CursorRect depend on it.
  bool savedBackground = false;
  bool changed = false;  // the image or its visibility changed since the last present
  void (*platformHook)(int, bool) = nullptr;
  // The platform's colour pointer standing in for the drawn cursor.
  bool platformWanted = false;
  bool platformActive = false;  // the port took the last frame pushed
  uint32_t updatePeriod = 40;   // ms between looks at an animated cursor
  CxTimer updateTimer;
  // Records what the screen port was last given. UpdatePlatformCursor compares against these so
  // the same frame is not pushed twice, and clearing pushedAny forces the next push.
  const CxCursorImage* pushedImage = nullptr;
  int pushedFrame = -1;
  bool pushedHidden = false;
  bool pushedAny = false;
};

// A function-local static, created on first use and shared by every function below.
Manager& M() {
  static Manager manager;
  return manager;
}

// The four built-in pictures, drawn here: an arrow, a wait sign, a text beam
// and a prohibition sign. Index 0 is transparent, 1 black, 2 white.
std::unique_ptr<CxDrawSurface> BuiltIn(int id, CxSize* size) {
  // id must lie in 0..3, since it indexes kSizes directly.
  static const CxSize kSizes[] = {{11, 20}, {13, 24}, {7, 16}, {18, 20}};
  const CxSize s = kSizes[id];
  *size = s;
  auto surface = std::make_unique<CxDrawSurface>();
  if (surface->Create(s.width, s.height, 8) != 0) return nullptr;
  uint8_t palette[768] = {};
  palette[0] = 255, palette[2] = 255;  // key: magenta, never drawn
  palette[6] = palette[7] = palette[8] = 255;
  surface->SetPalette(palette, 768);
  surface->SetColorKey(0);
  // put drops points outside the picture, so the shapes below need no bounds of their own.
  auto put = [&](int x, int y, uint32_t v) {
    if (x >= 0 && y >= 0 && x < s.width && y < s.height) surface->SetPixel(x, y, v);
  };
  switch (id) {
    case 0:  // arrow: a right triangle with a tail, white inside a black edge
      for (int y = 0; y < 17; ++y) {
        // Row y is y + 1 pixels wide, up to 11 from row 10 on. The left column, the right edge and
        // row 16 are black.
        const int w = std::min(y, 10);
        for (int x = 0; x <= w; ++x) put(x, y, (x == 0 || x == w || y == 16) ? 1 : 2);
      }
      for (int y = 12; y < 20; ++y) {
        // The tail steps right one pixel every two rows: x0 is 3 on rows 12–13 and 6 on rows
        // 18–19.
        const int x0 = 3 + (y - 12) / 2;
        put(x0, y, 1), put(x0 + 1, y, 2), put(x0 + 2, y, 2), put(x0 + 3, y, 1);
      }
      break;
    case 1:  // wait: an hourglass
      for (int y = 0; y < 24; ++y) {
        // The half-width shrinks from 6 at row 0 (13 pixels, the full width) to 1 at row 11, then
        // grows from 0 at row 12 to 5 at row 23.
        const int half = y < 12 ? 6 - y / 2 : (y - 12) / 2;
        for (int x = 6 - half; x <= 6 + half; ++x)
          put(x, y, (x == 6 - half || x == 6 + half || y == 0 || y == 23) ? 1 : 2);
      }
      break;
    case 2:  // text beam
      for (int x = 0; x < 7; ++x) put(x, 0, 1), put(x, 15, 1);
      for (int y = 1; y < 15; ++y) put(3, y, 1);
      break;
    case 3:  // prohibition: a ring with a bar
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 18; ++x) {
          // d is the distance from the centre (8.5, 9.5). Distances 6.5 to 8.5 form the ring;
          // inside it, pixels within 1.5 of the diagonal x − 8.5 = y − 9.5 form a bar from
          // top-left to bottom-right.
          const double d = std::hypot(x - 8.5, y - 9.5);
          if (d >= 6.5 && d <= 8.5) put(x, y, 1);
          else if (d < 6.5 && std::abs((x - 8.5) - (y - 9.5)) < 1.5) put(x, y, 1);
        }
      }
      break;
  }
  return surface;
}

// The image's current frame as a 32-bit ARGB picture: key-coloured pixels
// transparent, 32-bit pictures without a key keep their own alpha.
std::unique_ptr<CxDrawSurface> ArgbFrame(const CxCursorImage& image) {
  CxDrawSurface* picture = image.GetPicture();
  const CxSize size = image.FrameSize();
  auto frame = std::make_unique<CxDrawSurface>();
  // Returns null when there is no picture, the frame is empty or the 32-bit surface cannot be
  // made; UpdatePlatformCursor then pushes nothing.
  if (!picture || size.width <= 0 || size.height <= 0 || frame->Create(size.width, size.height, 32) != 0) return nullptr;
  const int key = picture->GetColorKey();
  const bool ownAlpha = picture->GetBitsPerPixel() == 32 && key == -1;
  // Frames lie side by side, so frame k starts at column k × frame width.
  const int left = image.GetFrame() * size.width;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const uint32_t raw = picture->GetPixel(left + x, y);
      uint32_t argb = picture->GetColor(raw);
      if (key != -1 && raw == static_cast<uint32_t>(key)) argb = 0;
      else if (!ownAlpha) argb |= 0xFF000000u;
      frame->SetPixelColor(x, y, argb);
    }
  }
  return frame;
}

}  // namespace

// A frame count of zero or less becomes 1, which keeps the division in FrameSize defined.
CxCursorImage::CxCursorImage(std::unique_ptr<CxDrawSurface> picture, int id, const CxPoint& hotSpot, int frameCount,
                             float frameRate)
    : m_picture(std::move(picture)),
      m_id(id),
      m_hotSpot(hotSpot),
      m_frameCount(frameCount > 0 ? frameCount : 1),
      m_frameRate(frameRate) {}

CxCursorImage::~CxCursorImage() = default;

// Integer division: a 100-pixel-wide picture of 3 frames gives 33-pixel frames.
CxSize CxCursorImage::FrameSize() const {
  if (!m_picture) return CxSize{};
  return CxSize{m_picture->GetWidth() / m_frameCount, m_picture->GetHeight()};
}

// The first call only starts the timer. Each later call after it runs out advances one frame,
// wrapping to 0, and restarts it. A rate of 10 gives 100 ms per frame.
void CxCursorImage::Animate() {
  if (m_frameRate <= 0 || m_frameCount <= 1) return;
  if (m_timer.IsRunning() && m_timer.Remaining() > 0) return;
  if (m_timer.IsRunning()) m_frame = (m_frame + 1) % m_frameCount;
  m_timer.Start(static_cast<uint32_t>(1000.0f / m_frameRate));
}

namespace CxCursorManager {

// With custom cursors, the hook gets id -1, not shown, and the four built-in pictures are
// registered as ids 0–3 with their hot spots, replacing any images of those ids.
void SetUp(bool custom, int depth, int pixelFormat) {
  Manager& m = M();
  m.custom = custom;
  m.depth = depth;
  m.pixelFormat = pixelFormat;
  if (custom) {
    if (m.platformHook) m.platformHook(-1, false);
    const CxPoint hotSpots[] = {{0, 0}, {6, 10}, {3, 7}, {8, 10}};
    for (int id = 0; id < 4; ++id) {
      CxSize size;
      if (std::unique_ptr<CxDrawSurface> picture = BuiltIn(id, &size))
        AddCursor(std::move(picture), id, hotSpots[id].x, hotSpots[id].y);
    }
  }
  // Cleared so SetCursor(0) is not skipped as the current id. It runs before ready is set, so its
  // UpdatePlatformCursor call returns at once.
  m.currentId = -1;
  SetCursor(0);
  m.hideCount = 0;
  m.ready = true;
}

// Leaves the cursor hidden, not ready and with no images, and hands the platform hook id 0, shown.
void ShutDown() {
  Manager& m = M();
  m.background.reset();
  m.images.clear();
  m.current = nullptr;
  m.currentId = -1;
  m.hideCount = 1;
  m.ready = false;
  m.savedBackground = false;
  m.changed = false;
  m.lastDrawn = CxPoint{-100000, -100000};
  // The port's colour pointer is cleared only if the port had taken one.
  if (m.platformActive) ElkScreenPort()->SetColorCursor(nullptr, CxPoint{});
  m.platformActive = false;
  m.platformWanted = false;
  m.pushedAny = false;
  m.pushedImage = nullptr;
  if (m.platformHook) m.platformHook(0, true);
}

bool IsReady() { return M().ready; }
bool IsCustom() { return M().custom; }

int AddCursor(std::unique_ptr<CxDrawSurface> surface, int id, int hotX, int hotY) {
  Manager& m = M();
  if (!surface) return ElkReportError(kErrInvalidArgument, "No cursor picture");
  // With alpha cursors on, 32-bit pictures stay as they are. Others are converted when their
  // depth, or their pixel format if one is set, differs.
  const bool keepAlpha = m.alphaCursors && surface->GetBitsPerPixel() == 32;
  if (!keepAlpha && (surface->GetBitsPerPixel() != m.depth || (m.pixelFormat && surface->GetPixelFormat() != m.pixelFormat))) {
    int keyX = 0, keyY = 0;
    const int key = surface->GetColorKey();
    // Conversion changes the key's value, so a pixel holding the key is found first and its
    // converted value becomes the new key.
    const bool found = key != -1 && surface->FindPixel(static_cast<uint32_t>(key), &keyX, &keyY);
    surface->ConvertFormat(m.depth, m.pixelFormat);
    if (found) surface->SetColorKey(static_cast<int>(surface->GetPixel(keyX, keyY)));
  }
  // Without a key, DrawCursor blends the picture by its alpha and ArgbFrame keeps that alpha.
  if (keepAlpha) surface->SetColorKey(-1);
  return AddCursorImage(std::make_unique<CxCursorImage>(std::move(surface), id, CxPoint{hotX, hotY}));
}

int AddCursorImage(std::unique_ptr<CxCursorImage> image) {
  Manager& m = M();
  if (!image) return ElkReportError(kErrInvalidArgument, "No cursor image");
  // Drops any image with this id first, which also clears current when it was that image.
  RemoveCursor(image->GetId());
  const CxSize frame = image->FrameSize();
  m.images.push_back(std::move(image));
  // The background grows in each dimension and never shrinks. 11×20 plus a 13×24 frame gives
  // 13×24; a further 18×20 frame gives 18×24.
  const int width = std::max(frame.width, m.background ? m.background->GetWidth() : 0);
  const int height = std::max(frame.height, m.background ? m.background->GetHeight() : 0);
  if (!m.background || width > m.background->GetWidth() || height > m.background->GetHeight()) {
    auto grown = std::make_unique<CxDrawSurface>();
    if (grown->Create(width, height, m.depth) != 0) return ElkReportError(kErrOutOfMemory, "Could not create the cursor background");
    if (m.background) m.background->BlitTo(grown.get(), 0, 0, nullptr, -1, nullptr);
    m.background = std::move(grown);
    // The old contents are copied, but RestoreBackground writes nothing until the next DrawCursor
    // saves again.
    m.savedBackground = false;
  }
  return 0;
}

// Removes only the first match, and clears current, currentId and defaultId when they refer to it,
// so nothing points at the erased element.
void RemoveCursor(int id) {
  Manager& m = M();
  for (auto it = m.images.begin(); it != m.images.end(); ++it) {
    if ((*it)->GetId() != id) continue;
    if (m.current == it->get()) m.current = nullptr;
    if (m.currentId == id) m.currentId = -1;
    if (m.defaultId == id) m.defaultId = -1;
    m.images.erase(it);
    return;
  }
}

// current pointed into the list, so it is cleared; currentId keeps its value.
void RemoveAllCursors() {
  Manager& m = M();
  m.images.clear();
  m.current = nullptr;
}

void SetCursor(int id) {
  Manager& m = M();
  if (id == m.currentId) return;
  m.currentId = id;
  if (m.custom) {
    // AddCursorImage keeps ids unique, so at most one image matches.
    for (auto& image : m.images)
      if (image->GetId() == id) m.current = image.get();
    // Shown at once, even in a frame where nothing else changes.
    m.changed = true;
    UpdatePlatformCursor(true);
  } else if (m.platformHook) {
    // Without custom cursors, the hook receives the id and whether hideCount allows showing.
    m.platformHook(id, m.hideCount <= 0);
  }
}

int GetCursor() {
  Manager& m = M();
  // In custom mode this is 0 when no image is current. Otherwise it is the id last set, or -1.
  if (m.custom) return m.current ? m.current->GetId() : 0;
  return m.currentId;
}

void SetDefaultCursor(int id) { M().defaultId = id; }
int GetDefaultCursor() { return M().defaultId; }

// Each call adds one hide; the cursor shows again only after as many ShowCursor calls bring the
// count back to 0.
void HideCursor() {
  Manager& m = M();
  ++m.hideCount;
  if (!m.custom && m.platformHook) m.platformHook(m.currentId, m.hideCount <= 0);
  if (m.custom) UpdatePlatformCursor(true);
}

void ShowCursor() {
  Manager& m = M();
  --m.hideCount;
  if (!m.custom && m.platformHook) m.platformHook(m.currentId, m.hideCount <= 0);
  if (m.custom) UpdatePlatformCursor(true);
}

int GetHideCount() { return M().hideCount; }
bool IsCursorVisible() { return M().hideCount <= 0; }
void SetAlphaCursors(bool on) { M().alphaCursors = on; }
void SetMousePosition(const CxPoint& point) { M().mouse = point; }
void SetPlatformCursorHook(void (*hook)(int, bool)) { M().platformHook = hook; }

// updateFrequency is looks per second: 25 gives 40 ms and 2000 gives 1 ms, while 0 or less keeps
// 40 ms. Clearing pushedAny makes the next update push even an unchanged frame.
void UsePlatformColorCursor(bool on, int updateFrequency) {
  Manager& m = M();
  m.platformWanted = on;
  m.updatePeriod = updateFrequency > 0 ? static_cast<uint32_t>(std::max(1, 1000 / updateFrequency)) : 40;
  m.pushedAny = false;
  if (!on && m.platformActive) {
    ElkScreenPort()->SetColorCursor(nullptr, CxPoint{});
    m.platformActive = false;
  }
  UpdatePlatformCursor(true);
}

bool IsPlatformColorCursor() { return M().platformActive; }

void UpdatePlatformCursor(bool now) {
  Manager& m = M();
  if (!m.platformWanted || !m.custom || !m.ready) return;
  const bool hidden = m.hideCount > 0 || !m.current || !m.current->GetPicture();
  // Without now, this waits out the update period, except before the first push or while the
  // cursor is hidden.
  if (!now && m.pushedAny && !hidden && m.updateTimer.IsRunning() && m.updateTimer.Remaining() > 0) return;
  m.updateTimer.Start(m.updatePeriod);
  if (!hidden) m.current->Animate();
  const int frame = hidden ? -1 : m.current->GetFrame();
  // Pushes only when visibility, image or frame differs from the last push.
  if (m.pushedAny && hidden == m.pushedHidden && (hidden || (m.current == m.pushedImage && frame == m.pushedFrame)))
    return;
  bool taken = false;
  if (hidden) {
    taken = ElkScreenPort()->SetColorCursor(nullptr, CxPoint{});
  } else if (std::unique_ptr<CxDrawSurface> picture = ArgbFrame(*m.current)) {
    taken = ElkScreenPort()->SetColorCursor(picture.get(), m.current->GetHotSpot());
  }
  // A refusal before the port has ever taken a frame turns the colour pointer off until
  // UsePlatformColorCursor asks again.
  if (!taken && !m.platformActive) {
    // The platform has no colour pointer: the engine goes on drawing it.
    m.platformWanted = false;
    return;
  }
  // Once the port has taken a frame, a later refusal leaves platformActive on.
  m.platformActive = taken || m.platformActive;
  m.pushedAny = true;
  m.pushedHidden = hidden;
  m.pushedImage = hidden ? nullptr : m.current;
  m.pushedFrame = frame;
}

void DrawCursor(CxDrawSurface* back) {
  Manager& m = M();
  if (m.platformActive) {
    // The platform draws the pointer; frames never hold it.
    m.savedBackground = false;
    m.changed = false;
    return;
  }
  if (!m.custom || !back) return;
  m.changed = false;
  if (m.hideCount > 0 || !m.current || !m.current->GetPicture() || !m.background) {
    m.savedBackground = false;
    return;
  }
  CxCursorImage& image = *m.current;
  // Animates before the frame is read, so the cell below shows the current frame.
  image.Animate();
  const CxSize frame = image.FrameSize();
  const CxPoint at{m.mouse.x - image.GetHotSpot().x, m.mouse.y - image.GetHotSpot().y};
  const CxRect under = CxRect::FromSize(at.x, at.y, frame.width, frame.height);
  // Save what lies under the cursor (clipped parts stay as they were).
  back->BlitTo(m.background.get(), -at.x, -at.y, nullptr, -1, nullptr);
  m.savedBackground = true;
  m.lastDrawn = at;
  m.lastSize = frame;
  const CxRect cell = CxRect::FromSize(image.GetFrame() * frame.width, 0, frame.width, frame.height);
  CxBlitParams params;
  // 32-bit pictures without a key blend by their alpha; all others use the default parameters,
  // mode 0, which copies.
  if (image.GetPicture()->GetBitsPerPixel() == 32 && image.GetPicture()->GetColorKey() == -1) params.mode = kBlitAlpha;
  image.GetPicture()->BlitTo(back, under.left, under.top, &cell, -1, &params);
}

void RestoreBackground(CxDrawSurface* back) {
  Manager& m = M();
  // Only the lastSize part at lastDrawn is written back, since background may be larger than the
  // frame; nothing is written while hidden or before a save.
  if (!back || m.hideCount > 0 || !m.background || !m.savedBackground) return;
  const CxRect part = CxRect::FromSize(0, 0, m.lastSize.width, m.lastSize.height);
  m.background->BlitTo(back, m.lastDrawn.x, m.lastDrawn.y, &part, -1, nullptr);
}

// The colour pointer never needs a redraw, and a pending change always does. An animated cursor
// redraws every frame; any other redraws when its top-left has moved since the last draw.
bool CursorMoved() {
  Manager& m = M();
  if (m.platformActive) return false;
  // A new image (or one shown or hidden) is drawn even when nothing else is dirty.
  if (m.custom && m.changed) return true;
  if (!m.custom || !m.current || m.hideCount > 0) return false;
  if (m.current->GetFrameRate() > 0 && m.current->GetFrameCount() > 1) return true;
  const CxPoint at{m.mouse.x - m.current->GetHotSpot().x, m.mouse.y - m.current->GetHotSpot().y};
  return at != m.lastDrawn;
}

CxRect CursorRect() {
  Manager& m = M();
  // Returns an empty rectangle unless a draw saved the area under the cursor.
  if (!m.savedBackground) return CxRect{};
  return CxRect::FromSize(m.lastDrawn.x, m.lastDrawn.y, m.lastSize.width, m.lastSize.height);
}

}  // namespace CxCursorManager
