/*
 * Keeps the display tree's engine-wide state in one function-local static: the owned root, one
 * dirty list per screen buffer, the focus pair and the modal stack. AddDirtyRect adds to every
 * list. RedrawDirty draws and empties only the current list, then moves on, so each buffer later
 * repaints what changed since its last turn. Mouse events go to the modal subtree or to the root's
 * hit object, and keys go to the focus.
 */
#include "graphics/CxDisplayTree.h"

#include <memory>

#include "core/CxStack.h"
#include "graphics/CxDisplayObject.h"

namespace {

struct TreeState {
  std::unique_ptr<CxDisplayObject> root;
  // One list before SetUp, so CurrentDirtyRects and RedrawDirty index a valid list.
  std::vector<std::vector<CxRect>> lists = std::vector<std::vector<CxRect>>(1);
  int current = 0;
  // The rectangles of the last redraw; its storage and the lists' are
  // swapped each frame, so a frame allocates nothing.
  std::vector<CxRect> drawn;
  bool drawing = true;
  CxDisplayObject* focus = nullptr;
  CxDisplayObject* previousFocus = nullptr;
  CxDisplayObject* modal = nullptr;
  CxStack<CxDisplayObject*> modalStack;
  TreeState() { modalStack.SetCapacity(32); }
};

TreeState& S() {
  static TreeState state;
  return state;
}

CxRect RootRect() {
  CxDisplayObject* root = S().root.get();
  return root ? root->GetRect() : CxRect{};
}

}  // namespace

namespace CxDisplayTree {

void SetUp(const CxSize& size, int buffers) {
  if (buffers < 1) buffers = 1;
  if (buffers > 3) buffers = 3;
  TreeState& s = S();
  s.lists.assign(static_cast<size_t>(buffers), {});
  s.current = 0;
  // An existing root is kept with its children and only resized.
  if (!s.root) s.root = std::make_unique<CxDisplayObject>();
  s.root->SetSize(size);
  s.root->Show(0, 0, CxDisplayObject::kTopLeft);
  // Show marks nothing for a parentless root, so the whole root is made dirty here in every list.
  AddDirtyRect(s.root->GetRect());
}

void TearDown() {
  TreeState& s = S();
  s.root.reset();
  for (auto& list : s.lists) list.clear();
  s.modalStack.RemoveAll();
  s.modal = nullptr;
}

CxDisplayObject* Root() { return S().root.get(); }

void AddDirtyRect(const CxRect& rect) {
  CxRect clipped;
  if (!CxRect::Intersect(rect, RootRect(), &clipped)) return;
  for (auto& list : S().lists) {
    CxRect working = clipped;
    // Example: a list holding (0,0,9,9) and (20,0,29,9), plus a new (8,0,21,9). The first merge
    // gives (0,0,21,9), which then swallows the second, leaving (0,0,29,9).
    for (size_t i = 0; i < list.size();) {
      if (CxRect::Intersect(working, list[i], nullptr)) {
        working = CxRect::Bound(working, list[i]);
        list.erase(list.begin() + static_cast<long>(i));
        i = 0;  // the grown rectangle may now meet earlier ones
      } else {
        ++i;
      }
    }
    list.push_back(working);
  }
}

const std::vector<CxRect>& CurrentDirtyRects() { return S().lists[static_cast<size_t>(S().current)]; }

const std::vector<CxRect>& RedrawDirty(CxRenderTarget* target) {
  TreeState& s = S();
  std::vector<CxRect>& drawn = s.drawn;
  drawn.clear();
  // The swap empties the current list, so rectangles added while drawing wait there for this
  // buffer's next turn.
  drawn.swap(s.lists[static_cast<size_t>(s.current)]);
  s.drawing = false;
  CxDisplayObject* root = s.root.get();
  for (const CxRect& rect : drawn) {
    CxRect part;
    if (!root || !root->IsVisible() || !CxRect::Intersect(rect, root->GetRect(), &part)) continue;
    part.Offset(-root->GetPosition().x, -root->GetPosition().y);
    root->Draw(target, part);
  }
  s.drawing = true;
  // The other buffers' lists still hold these rectangles.
  s.current = (s.current + 1) % static_cast<int>(s.lists.size());
  return drawn;
}

bool IsDrawing() { return S().drawing; }

void SetFocus(CxDisplayObject* object) {
  TreeState& s = S();
  if (s.focus == object) return;
  // A veto leaves both focus fields unchanged; clearing the focus with nullptr can be refused too.
  if (s.focus && !s.focus->CanLoseFocus(object)) return;
  CxDisplayObject* old = s.focus;
  if (old) old->OnDeActivate();
  s.previousFocus = old;
  s.focus = object;
  if (object) object->OnActivate();
}

CxDisplayObject* Focus() { return S().focus; }
CxDisplayObject* PreviousFocus() { return S().previousFocus; }
CxDisplayObject* Modal() { return S().modal; }

void OnObjectDestroyed(CxDisplayObject* object) {
  TreeState& s = S();
  if (s.previousFocus == object) s.previousFocus = nullptr;
  if (s.focus == object) {
    // The previous focus is told it is active again, then nobody keeps the
    // focus until one is given it.
    if (CxDisplayObject* previous = s.previousFocus) previous->OnActivate();
    s.focus = nullptr;
    s.previousFocus = nullptr;
  }
}

void PushModal(CxDisplayObject* object) {
  TreeState& s = S();
  // Pushing the current modal again would let one EndModal leave it still modal.
  if (s.modal == object) return;
  s.modalStack.Push(s.modal);  // a full stack drops the push
  s.modal = object;
}

void EndModal(CxDisplayObject* object, bool force) {
  TreeState& s = S();
  // Forcing for an object below the top pops every level above it, then the usual pop ends its own
  // level. With the stack holding nullptr and A and B modal, a forced end of A leaves no modal
  // object.
  if (force && s.modal != object) {
    bool inStack = false;
    for (int i = 0; i < s.modalStack.Count(); ++i) inStack = inStack || s.modalStack.At(i) == object;
    if (!inStack) return;
    while (s.modal != object && !s.modalStack.IsEmpty()) s.modal = s.modalStack.Pop();
  }
  // Without force only the current modal can end; the level below it, possibly nullptr, comes
  // back.
  if (s.modal != object) return;
  s.modal = s.modalStack.IsEmpty() ? nullptr : s.modalStack.Pop();
}

CxDisplayObject* DispatchMouse(MouseEvent event, int flags, const CxPoint& point, int wheelDelta) {
  TreeState& s = S();
  CxDisplayObject* target = nullptr;
  if (s.modal) {
    // With a modal object only its subtree can be hit, and a point outside it still goes to the
    // modal object itself.
    target = s.modal->HitTest(point, 0);
    if (!target) target = s.modal;
  } else if (s.root) {
    target = s.root->HitTest(point, 0);
  }
  if (!target) return nullptr;
  const CxPoint local = target->ScreenToLocal(point);
  switch (event) {
    case kMove: target->OnMouseMove(flags, local); break;
    case kWheel: target->OnMouseWheel(flags, local, wheelDelta); break;
    case kLDown: target->OnLButtonDown(flags, local); break;
    case kLUp: target->OnLButtonUp(flags, local); break;
    case kLDbl: target->OnLButtonDblClk(flags, local); break;
    case kMDown: target->OnMButtonDown(flags, local); break;
    case kMUp: target->OnMButtonUp(flags, local); break;
    case kMDbl: target->OnMButtonDblClk(flags, local); break;
    case kRDown: target->OnRButtonDown(flags, local); break;
    case kRUp: target->OnRButtonUp(flags, local); break;
    case kRDbl: target->OnRButtonDblClk(flags, local); break;
  }
  return target;
}

void DispatchKeyHit(int key, int flags) {
  // With no focus the key is dropped; the modal state is not consulted.
  if (CxDisplayObject* focus = S().focus) focus->OnKeyHit(key, flags);
}

void DispatchKeyUp(int key, int flags) {
  if (CxDisplayObject* focus = S().focus) focus->OnKeyUp(key, flags);
}

}  // namespace CxDisplayTree
