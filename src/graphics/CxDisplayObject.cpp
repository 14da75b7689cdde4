/*
 * Implements the display-tree node: a top-left position in the parent's coordinates, a size, a
 * saved anchor point and a child list sorted far to near by z-order. Show, Hide and Resize mark
 * the screen areas they change dirty through CxDisplayTree, and only while the parent chain is
 * shown. Drawing and hit testing walk the children far to near, so later ones cover earlier ones.
 * Input that no override handles climbs the parent chain.
 */
#include "graphics/CxDisplayObject.h"

#include "graphics/CxDisplayTree.h"

CxDisplayObject::CxDisplayObject() = default;

// Focus and modal state are dropped first, then the links both ways; the children survive without
// a parent.
CxDisplayObject::~CxDisplayObject() {
  CxDisplayTree::OnObjectDestroyed(this);
  ForceEndModal();
  Detach();
  DetachChildren();
}

// A 640×480 parent and a 100×50 child give anchor point (320, 240) and top-left (270, 215).
void CxDisplayObject::CenterInParent() {
  if (m_parent) Show(m_parent->GetWidth() / 2, m_parent->GetHeight() / 2, kCentre);
}

// Hiding and showing around the change marks both the old and the new area dirty; an unchanged
// size returns before OnResize.
void CxDisplayObject::Resize(const CxSize& size) {
  if (size == m_size) return;
  const bool wasVisible = IsVisible();
  if (wasVisible) Hide();
  SetSize(size);
  if (wasVisible) Show();
  OnResize(size);
}

void CxDisplayObject::SetFocus() { CxDisplayTree::SetFocus(this); }

bool CxDisplayObject::HasFocus() const { return CxDisplayTree::Focus() == this; }

void CxDisplayObject::BeginModal() { CxDisplayTree::PushModal(this); }

void CxDisplayObject::EndModal() { CxDisplayTree::EndModal(this, false); }

void CxDisplayObject::ForceEndModal() { CxDisplayTree::EndModal(this, true); }

bool CxDisplayObject::IsModal() const { return CxDisplayTree::Modal() == this; }

// Right and bottom edges are inclusive: width 100 with kTopRight at x = 199 gives left 100.
// Middles round down.
CxPoint CxDisplayObject::TopLeftFor(int x, int y, int anchor) const {
  const int w = m_size.width;
  const int h = m_size.height;
  switch (anchor) {
    case kTopRight: return {x - w + 1, y};
    case kBottomLeft: return {x, y - h + 1};
    case kBottomRight: return {x - w + 1, y - h + 1};
    case kLeftMiddle: return {x, y - h / 2};
    case kRightMiddle: return {x - w + 1, y - h / 2};
    case kTopMiddle: return {x - w / 2, y};
    case kBottomMiddle: return {x - w / 2, y - h + 1};
    case kCentre: return {x - w / 2, y - h / 2};
    default: return {x, y};
  }
}

// Rounds the same way TopLeftFor does, so the two round-trip exactly even for odd sizes.
CxPoint CxDisplayObject::GetPosition(int anchor) const {
  const int x = m_position.x;
  const int y = m_position.y;
  const int w = m_size.width;
  const int h = m_size.height;
  switch (anchor) {
    case kTopRight: return {x + w - 1, y};
    case kBottomLeft: return {x, y + h - 1};
    case kBottomRight: return {x + w - 1, y + h - 1};
    case kLeftMiddle: return {x, y + h / 2};
    case kRightMiddle: return {x + w - 1, y + h / 2};
    case kTopMiddle: return {x + w / 2, y};
    case kBottomMiddle: return {x + w / 2, y + h - 1};
    case kCentre: return {x + w / 2, y + h / 2};
    default: return {x, y};
  }
}

// Marks nothing dirty; the kept anchor point lets Show() with no arguments reuse it.
void CxDisplayObject::SetPosition(int x, int y, int anchor) {
  if (anchor < 0 || anchor > kCentre) anchor = kTopLeft;
  m_anchorPoint = CxPoint{x, y};
  m_anchor = anchor;
  m_position = TopLeftFor(x, y, anchor);
}

void CxDisplayObject::Show(int x, int y, int anchor) {
  if (anchor < 0 || anchor > kCentre) anchor = kTopLeft;
  const CxPoint topLeft = TopLeftFor(x, y, anchor);
  // A move first hides, which marks the old area if it was visible, then marks the new one. An
  // object without a parent marks nothing, so SetUp adds the root's rectangle itself.
  if (m_parent && m_parent->IsShown() && ((m_flags & kRedrawOnShow) || !IsVisible() || topLeft != m_position)) {
    if (topLeft != m_position) Hide();  // the old area is redrawn when it was visible
    m_position = topLeft;
    CxDisplayTree::AddDirtyRect(GetScreenArea());
  }
  SetPosition(x, y, anchor);
  m_flags |= kVisible;
}

void CxDisplayObject::Hide() {
  if (!IsVisible()) return;
  m_flags &= ~kVisible;
  if (m_parent && m_parent->IsShown()) CxDisplayTree::AddDirtyRect(GetScreenArea());
}

// Removing and re-adding re-sorts the object among its siblings; nothing is marked dirty.
void CxDisplayObject::SetZOrder(uint32_t z) {
  m_zOrder = z;
  if (CxDisplayObject* parent = m_parent) {
    parent->RemoveChild(this);
    parent->AddChild(this);
  }
}

// Saturates at 0: when other is at 0 both share 0, and AddChild puts the re-added object at the
// tail, still in front.
void CxDisplayObject::BringInFrontOf(const CxDisplayObject* other) {
  if (!other) return;
  SetZOrder(other->m_zOrder == 0 ? 0 : other->m_zOrder - 1);
}

// At 0xFFFFFFFF the re-added object goes to the head, behind other.
void CxDisplayObject::SendBehind(const CxDisplayObject* other) {
  if (!other) return;
  SetZOrder(other->m_zOrder == 0xFFFFFFFFu ? 0xFFFFFFFFu : other->m_zOrder + 1);
}

CxRect CxDisplayObject::GetRect() const { return CxRect::FromSize(m_position.x, m_position.y, m_size.width, m_size.height); }

void CxDisplayObject::SetRect(const CxRect& rect) {
  SetPosition(rect.left, rect.top, kTopLeft);
  SetSize(rect.Width(), rect.Height());
}

// Two children with three children each count 2 with flags 0 and 8 with flags 1; bit 1 skips a
// hidden child's whole subtree.
int CxDisplayObject::CountChildren(int flags) const {
  int count = 0;
  for (CxDisplayObject* child : m_children) {
    if ((flags & 2) && !child->IsVisible()) continue;
    ++count;
    if (flags & 1) count += child->CountChildren(flags);
  }
  return count;
}

void CxDisplayObject::AttachTo(CxDisplayObject* parent) {
  if (!parent) parent = CxDisplayTree::Root();
  if (parent && parent != this) parent->AddChild(this);
}

void CxDisplayObject::Detach() {
  if (m_parent) m_parent->RemoveChild(this);
}

// Each Detach removes the head, so the loop ends once the list is empty.
void CxDisplayObject::DetachChildren() {
  while (!m_children.IsEmpty()) m_children.Head()->Value()->Detach();
}

// The head is farthest and the tail nearest. A middle z goes after every sibling with an equal or
// larger z: siblings 5, 3 plus a new 3 give 5, 3, new.
void CxDisplayObject::AddChild(CxDisplayObject* child) {
  if (!child || child == this) return;
  child->Detach();
  const uint32_t z = child->m_zOrder;
  if (z == 0) {
    m_children.AddTail(child);
  } else if (z == 0xFFFFFFFFu) {
    m_children.AddHead(child);
  } else {
    auto* node = m_children.Head();
    while (node && node->Value()->m_zOrder >= z) node = node->Next();
    m_children.InsertBefore(node, child);  // nullptr: at the end
  }
  child->m_parent = this;
}

void CxDisplayObject::RemoveChild(CxDisplayObject* child) {
  if (!child || child->m_parent != this) return;
  child->m_parent = nullptr;
  m_children.RemoveValue(child);
}

bool CxDisplayObject::IsShown() const {
  for (const CxDisplayObject* o = this; o; o = o->m_parent)
    if (!o->IsVisible()) return false;
  return true;
}

// Includes this object's own position, so local (0, 0) maps to its top-left on screen.
CxPoint CxDisplayObject::LocalToScreen(const CxPoint& p) const {
  CxPoint out = p;
  for (const CxDisplayObject* o = this; o; o = o->m_parent) {
    out.x += o->m_position.x;
    out.y += o->m_position.y;
  }
  return out;
}

CxRect CxDisplayObject::LocalToScreen(const CxRect& r) const {
  const CxPoint topLeft = LocalToScreen(CxPoint{r.left, r.top});
  CxRect out = r;
  out.Offset(topLeft.x - r.left, topLeft.y - r.top);
  return out;
}

CxPoint CxDisplayObject::ScreenToLocal(const CxPoint& p) const {
  if (!m_parent) return p;
  const CxPoint origin = LocalToScreen(CxPoint{0, 0});
  return CxPoint{p.x - origin.x, p.y - origin.y};
}

CxRect CxDisplayObject::ScreenToLocal(const CxRect& r) const {
  const CxPoint topLeft = ScreenToLocal(CxPoint{r.left, r.top});
  CxRect out = r;
  out.Offset(topLeft.x - r.left, topLeft.y - r.top);
  return out;
}

// Any ancestor that misses the rectangle yields a default CxRect.
CxRect CxDisplayObject::GetClippedRect() const {
  CxRect screen = LocalToScreen(CxRect::FromSize(0, 0, m_size.width, m_size.height));
  for (const CxDisplayObject* o = m_parent; o; o = o->m_parent) {
    const CxRect ancestor = o->LocalToScreen(CxRect::FromSize(0, 0, o->m_size.width, o->m_size.height));
    if (!CxRect::Intersect(screen, ancestor, &screen)) return CxRect{};
  }
  return ScreenToLocal(screen);
}

CxRect CxDisplayObject::LocalArea() const {
  CxRect area = CxRect::FromSize(0, 0, m_size.width, m_size.height);
  for (const CxDisplayObject* child : m_children) {
    CxRect childArea = child->IsClipped() ? child->GetRect() : child->LocalArea();
    if (!child->IsClipped()) childArea.Offset(child->m_position.x, child->m_position.y);
    area = CxRect::Bound(area, childArea);
  }
  return area;
}

// A clipped child at (10, 20), sized 30×40, under a parent whose origin is at screen (100, 50)
// gives (110, 70, 139, 109).
CxRect CxDisplayObject::GetScreenArea() const {
  CxRect area = IsClipped() ? GetRect() : LocalArea();
  if (!IsClipped()) area.Offset(m_position.x, m_position.y);
  return m_parent ? m_parent->LocalToScreen(area) : area;
}

// A later hit replaces the result, so the nearest child wins; a skipped child's subtree is skipped
// too.
CxDisplayObject* CxDisplayObject::HitChildren(const CxPoint& screenPoint, uint32_t mask, CxDisplayObject* result) {
  for (CxDisplayObject* child : m_children) {
    if (!child->IsVisible() || (child->m_inputMask & mask) != mask) continue;
    if (CxDisplayObject* hit = child->HitTest(screenPoint, mask)) result = hit;
  }
  return result;
}

// Mask 0, as DispatchMouse passes, matches any input mask, which leaves the area, kNotHit and the
// children's visibility to decide.
CxDisplayObject* CxDisplayObject::HitTest(const CxPoint& screenPoint, uint32_t mask) {
  if (!GetScreenArea().Contains(screenPoint)) return nullptr;
  return HitChildren(screenPoint, mask, AcceptsHit(mask) ? this : nullptr);
}

// A child's own name is tested before its subtree, and an earlier sibling's subtree before later
// siblings.
CxDisplayObject* CxDisplayObject::FindChild(const char* name, bool recursive) const {
  for (CxDisplayObject* child : m_children) {
    if (child->m_name.EqualsNoCase(name)) return child;
    if (recursive) {
      if (CxDisplayObject* found = child->FindChild(name, true)) return found;
    }
  }
  return nullptr;
}

// An unclipped child gets the whole clip, since its descendants may reach outside its rectangle.
void CxDisplayObject::DrawChildren(CxRenderTarget* target, const CxRect& clip) {
  for (CxDisplayObject* child : m_children) {
    if (!child->IsVisible()) continue;
    CxRect part = clip;
    // The child's rectangle from its fields: this runs for every child and
    // every dirty rectangle of every frame.
    if (child->IsClipped() &&
        !CxRect::Intersect(clip, CxRect::FromSize(child->m_position.x, child->m_position.y, child->m_size.width,
                                                  child->m_size.height), &part))
      continue;
    // Shifts the clip from this object's coordinates into the child's.
    part.Offset(-child->m_position.x, -child->m_position.y);
    child->Draw(target, part);
  }
}

// The base object draws nothing of its own; an empty clip skips the children.
int CxDisplayObject::Draw(CxRenderTarget* target, const CxRect& clip) {
  if (!clip.IsEmpty()) DrawChildren(target, clip);
  return m_error;
}

// No visible flag is set, so the object stays hidden until Show.
int CxDisplayObject::Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue) {
  m_userValue = userValue;
  if (parent) AttachTo(parent);
  SetSize(width, height);
  SetPosition(x, y, kTopLeft);
  return m_error;
}

// The root drops keys that nobody handled.
void CxDisplayObject::OnKeyHit(int key, int flags) {
  if (m_parent) m_parent->OnKeyHit(key, flags);
}

void CxDisplayObject::OnKeyUp(int key, int flags) {
  if (m_parent) m_parent->OnKeyUp(key, flags);
}

// A child at (10, 20) handed (5, 5) passes (15, 25) to its parent.
#define ELK_PASS_MOUSE_UP(Operation)                                          \
  void CxDisplayObject::Operation(int flags, const CxPoint& point) {          \
    if (m_parent) m_parent->Operation(flags, LocalToParent(point));           \
  }
ELK_PASS_MOUSE_UP(OnMouseMove)
ELK_PASS_MOUSE_UP(OnLButtonDown)
ELK_PASS_MOUSE_UP(OnLButtonUp)
ELK_PASS_MOUSE_UP(OnLButtonDblClk)
ELK_PASS_MOUSE_UP(OnMButtonDown)
ELK_PASS_MOUSE_UP(OnMButtonUp)
ELK_PASS_MOUSE_UP(OnMButtonDblClk)
ELK_PASS_MOUSE_UP(OnRButtonDown)
ELK_PASS_MOUSE_UP(OnRButtonUp)
ELK_PASS_MOUSE_UP(OnRButtonDblClk)
#undef ELK_PASS_MOUSE_UP

void CxDisplayObject::OnMouseWheel(int flags, const CxPoint& point, int delta) {
  if (m_parent) m_parent->OnMouseWheel(flags, LocalToParent(point), delta);
}

void CxDisplayObject::OnNotify(int a, int b, int c, int d) {
  if (m_parent) m_parent->OnNotify(a, b, c, d);
}
