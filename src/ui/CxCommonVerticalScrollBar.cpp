/*
 * Builds every visual part of the scroll bar from its current size: a checkered track as the bar's
 * own surface, two square arrow buttons and a bevelled square thumb, which are then handed to the
 * CxVerticalScrollBar base. Create and OnResize both call Build after the base has taken the new
 * geometry, so the parts are always as wide as the bar. The track is replaced in place, while the
 * buttons and thumb are new objects adopted by the base each time.
 */
#include "ui/CxCommonVerticalScrollBar.h"

#include <memory>
#include <new>

#include "graphics/CxDrawSurface.h"
#include "ui/CxCommonPushButton.h"

int CxCommonVerticalScrollBar::Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue) {
  CxVerticalScrollBar::Create(x, y, width, height, parent, userValue);
  return Build();
}

void CxCommonVerticalScrollBar::OnResize(const CxSize& size) {
  CxVerticalScrollBar::OnResize(size);
  Build();
}

int CxCommonVerticalScrollBar::Build() {
  const int width = GetWidth(), height = GetHeight();
  if (width <= 0 || height <= 0) return m_error;

  // The track: white and light grey pixels in turn.
  if (CreateSurface(width, height, 32) != 0) return m_error;
  CxDrawSurface* track = GetSurface();
  // (x + y) & 1 alternates along both rows and columns, so neighbouring pixels always differ:
  // (0,0) gets the second value and (1,0) the first.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) track->SetPixelColor(x, y, ((x + y) & 1) ? 0xFFC0C0C0u : 0xFFFFFFFFu);

  std::unique_ptr<CxCommonPushButton> up(new (std::nothrow) CxCommonPushButton);
  std::unique_ptr<CxCommonPushButton> down(new (std::nothrow) CxCommonPushButton);
  std::unique_ptr<CxDrawSurface> thumbSurface(new (std::nothrow) CxDrawSurface);
  std::unique_ptr<CxSprite> thumb(new (std::nothrow) CxSprite);
  // The buttons and thumb are handed over only after every allocation has succeeded, so on failure
  // the ones already adopted stay in use.
  if (!up || !down || !thumbSurface || !thumb || thumbSurface->Create(width, width, 32) != 0)
    return ReportError(kErrOutOfMemory, "Could not allocate the parts of a CxCommonVerticalScrollBar");
  // Each button is a width × width square created with no parent; AdoptButtons takes ownership of
  // both.
  up->Create(0, 0, width, width, nullptr, 0);
  up->SetLabel("\x1e");
  down->Create(0, 0, width, width, nullptr, 0);
  down->SetLabel("\x1f");
  AdoptButtons(std::move(up), std::move(down));

  thumbSurface->FillRectColor(CxRect{0, 0, width - 1, width - 1}, 0xFF808080u);
  thumbSurface->DrawLineColor(0, 0, width - 1, 0, 0xFFFFFFFFu);
  thumbSurface->DrawLineColor(0, 0, 0, width - 1, 0xFFFFFFFFu);
  thumbSurface->DrawLineColor(0, width - 1, width - 1, width - 1, 0xFF000000u);
  thumbSurface->DrawLineColor(width - 1, 0, width - 1, width - 1, 0xFF000000u);
  thumb->SetSurface(std::move(thumbSurface), 1);
  // The value is read before AdoptThumb moves the thumb to the minimum, and is set again only when
  // it is not below the minimum.
  const int value = GetValue();
  AdoptThumb(std::move(thumb));  // places it at the minimum
  if (value >= GetMinimum()) SetValue(value);
  return m_error;
}
