#pragma once
// The engine-wide state of the display tree: the root that rooms attach to,
// the dirty-rectangle lists (one per screen buffer), the focus object and
// the modal stack, and the routing of mouse and keys.

#include <cstdint>
#include <vector>

#include "core/CxRect.h"

class CxDisplayObject;
class CxRenderTarget;

namespace CxDisplayTree {

/// Creates (or resets) the root at size, shown at (0, 0), all dirty. buffers: 1–3.
void SetUp(const CxSize& size, int buffers);
/// Deletes the root; empties the dirty lists and the modal stack.
void TearDown();
CxDisplayObject* Root();

/// Adds a screen rectangle to every buffer's list, merging it with the
/// rectangles it overlaps so each list stays disjoint.
void AddDirtyRect(const CxRect& rect);
/// The current buffer's rectangles (what the next redraw draws and presents).
const std::vector<CxRect>& CurrentDirtyRects();
/// Draws the root through each current rectangle, then moves to the next
/// buffer's list. Returns the rectangles drawn, valid until the next redraw.
const std::vector<CxRect>& RedrawDirty(CxRenderTarget* target);
bool IsDrawing();

/// Moves the keyboard focus; the current focus may refuse.
void SetFocus(CxDisplayObject* object);
CxDisplayObject* Focus();
CxDisplayObject* PreviousFocus();
CxDisplayObject* Modal();

enum MouseEvent { kMove, kWheel, kLDown, kLUp, kLDbl, kMDown, kMUp, kMDbl, kRDown, kRUp, kRDbl };
/// Routes a mouse event at a root-coordinate point to the hit object (the
/// modal subtree first). Returns the object that received it, or nullptr.
CxDisplayObject* DispatchMouse(MouseEvent event, int flags, const CxPoint& point, int wheelDelta = 0);
/// Keys go to the focus object.
void DispatchKeyHit(int key, int flags);
void DispatchKeyUp(int key, int flags);

// Used by CxDisplayObject.
void OnObjectDestroyed(CxDisplayObject* object);
void PushModal(CxDisplayObject* object);
void EndModal(CxDisplayObject* object, bool force);

}  // namespace CxDisplayTree
