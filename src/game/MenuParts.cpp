/*
 * Loads a menu button or still picture, sets its transparency from its surface's depth, then
 * orders, attaches and shows it by its top-left corner; buttons start in their up state.
 */
#include "game/MenuParts.h"

#include "graphics/CxBlitParams.h"
#include "graphics/CxDrawSurface.h"
#include "orb/COrbButton.h"

namespace {

void DrawByDepth(CxSprite& sprite) {
  CxDrawSurface* surface = sprite.GetSurface();
  if (!surface) return;
  // Other depths use pixel (0,0) as the transparent colour; without a surface or pixels nothing is
  // set.
  if (surface->GetBitsPerPixel() == 32)
    sprite.SetBlitMode(kBlitAlpha);
  else if (surface->GetWidth() > 0 && surface->GetHeight() > 0)
    sprite.SetTransparentPixelAt(CxPoint{0, 0});
}

}  // namespace

void PlaceMenuButton(COrbButton& button, CxDisplayObject* parent, const char* file, int frames, int x, int y) {
  button.Load(file, frames);
  DrawByDepth(button);
  button.SetZOrder(1000);
  button.AttachTo(parent);
  button.Show(x, y, CxDisplayObject::kTopLeft);
  button.SetButtonState(CxButton::kStateUp);
}

void PlaceMenuPicture(CxSprite& picture, CxDisplayObject* parent, const char* file, int x, int y, uint32_t z) {
  picture.Load(file, 1);
  DrawByDepth(picture);
  picture.SetZOrder(z);
  picture.AttachTo(parent);
  picture.Show(x, y, CxDisplayObject::kTopLeft);
}
