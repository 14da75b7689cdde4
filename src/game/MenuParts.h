#pragma once
// Pieces the menus share: buttons and pictures made in code at a top-left
// corner, drawn by their alpha (32-bit pictures) or with the colour of
// their top-left pixel as the key.

#include <cstdint>

class COrbButton;
class CxDisplayObject;
class CxSprite;

/// Loads file cut into frames, sets the frame layout, attaches to parent at
/// its top-left corner (x, y), z-order 1000, up. A picture that does not
/// load has reported why; the button then draws nothing.
void PlaceMenuButton(COrbButton& button, CxDisplayObject* parent, const char* file, int frames, int x, int y);
/// The same for a still picture at z-order z.
void PlaceMenuPicture(CxSprite& picture, CxDisplayObject* parent, const char* file, int x, int y, uint32_t z);
