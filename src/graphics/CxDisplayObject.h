#pragma once
// A node of the display tree: a rectangle placed relative to its parent with
// one of nine anchors, a z-order among its siblings (smaller is nearer; 0
// nearest, −1 farthest), visibility, an input mask and children. Every
// change of position or visibility adds the affected screen area to the
// dirty lists (see CxDisplayTree); input goes to hit objects and the focus,
// and by default passes up to the parent.

#include <cstdint>

#include "core/CxError.h"
#include "core/CxLinkedList.h"
#include "core/CxObject.h"
#include "core/CxRect.h"
#include "core/CxString.h"

class CxRenderTarget;

class CxDisplayObject : public CxError, public CxObject {
public:
  enum Flags : uint8_t {
    kVisible = 0x01,
    kClipped = 0x02,      // drawn and hit only inside its own rectangle
    kStretch = 0x04,      // a sprite scales its frame to its size
    kDisabled = 0x08,
    kRedrawOnShow = 0x10, // Show redraws even when nothing moved
    kNotHit = 0x20,       // HitTest never returns the object itself
  };
  enum Anchor {
    kTopLeft = 0, kTopRight, kBottomLeft, kBottomRight, kLeftMiddle, kRightMiddle, kTopMiddle, kBottomMiddle, kCentre,
  };

  CxDisplayObject();
  /// Gives up the focus and any modal state, detaches from the parent and
  /// from the children (which their owners delete).
  ~CxDisplayObject() override;
  CxDisplayObject(const CxDisplayObject&) = delete;
  CxDisplayObject& operator=(const CxDisplayObject&) = delete;

  virtual void Close() { Hide(); }
  virtual void Open() { Show(); }
  virtual void Dismiss() { Hide(); }
  virtual void CenterInParent();
  virtual void Resize(const CxSize& size);
  virtual void SetFocus();
  virtual bool HasFocus() const;
  virtual void Enable() { m_flags &= ~kDisabled; }
  virtual void Disable() { m_flags |= kDisabled; }
  virtual bool IsEnabled() const { return !(m_flags & kDisabled); }
  virtual void BeginModal();
  virtual void EndModal();
  virtual void ForceEndModal();
  virtual bool IsModal() const;
  virtual void OnResize(const CxSize& size) {}
  virtual void OnActivate() {}
  virtual void OnDeActivate() {}
  virtual bool CanLoseFocus(CxDisplayObject* newFocus) { return true; }
  /// Places the anchor point at (x, y) in the parent's coordinates and shows.
  virtual void Show(int x, int y, int anchor);
  virtual void Show(const CxPoint& point, int anchor) { Show(point.x, point.y, anchor); }
  virtual void Show() { Show(m_anchorPoint.x, m_anchorPoint.y, m_anchor); }
  virtual void Hide();
  virtual void SetPosition(const CxPoint& point, int anchor) { SetPosition(point.x, point.y, anchor); }
  virtual void SetPosition(int x, int y, int anchor);
  /// The top-left corner in the parent's coordinates.
  virtual CxPoint GetPosition() const { return m_position; }
  virtual CxPoint GetPosition(int anchor) const;
  virtual void SetZOrder(uint32_t z);
  virtual uint32_t GetZOrder() const { return m_zOrder; }
  virtual void BringInFrontOf(const CxDisplayObject* other);
  virtual void SendBehind(const CxDisplayObject* other);
  virtual void SetSize(const CxSize& size) { m_size = size; }
  virtual void SetSize(int width, int height) { SetSize(CxSize{width, height}); }
  virtual CxSize GetSize() const { return m_size; }
  virtual int GetWidth() const { return m_size.width; }
  virtual int GetHeight() const { return m_size.height; }
  /// (x, y, x + w − 1, y + h − 1) in the parent's coordinates.
  virtual CxRect GetRect() const;
  virtual void SetRect(const CxRect& rect);
  CxDisplayObject* GetParent() const { return m_parent; }
  const CxLinkedList<CxDisplayObject*>& GetChildren() const { return m_children; }
  bool HasChildren() const { return !m_children.IsEmpty(); }
  /// flags bit 1: visible children only; bit 0: count whole subtrees.
  int CountChildren(int flags) const;
  /// nullptr attaches to the display root.
  virtual void AttachTo(CxDisplayObject* parent);
  void AttachToRoot() { AttachTo(nullptr); }
  virtual void Detach();
  void DetachChildren();
  /// Places child among the children by its z-order; see the header comment.
  virtual void AddChild(CxDisplayObject* child);
  virtual void RemoveChild(CxDisplayObject* child);
  bool IsVisible() const { return (m_flags & kVisible) != 0; }
  /// Visible, and every ancestor too.
  bool IsShown() const;
  CxPoint LocalToParent(const CxPoint& p) const { return CxPoint{p.x + m_position.x, p.y + m_position.y}; }
  CxPoint ParentToLocal(const CxPoint& p) const { return CxPoint{p.x - m_position.x, p.y - m_position.y}; }
  CxPoint LocalToScreen(const CxPoint& p) const;
  CxRect LocalToScreen(const CxRect& r) const;
  CxPoint ScreenToLocal(const CxPoint& p) const;
  CxRect ScreenToLocal(const CxRect& r) const;
  /// The screen rectangle cut by every ancestor's, in local coordinates.
  CxRect GetClippedRect() const;
  /// The top-most visible object under the screen point whose input mask
  /// holds every bit of mask; nullptr when none.
  virtual CxDisplayObject* HitTest(const CxPoint& screenPoint, uint32_t mask);
  CxDisplayObject* FindChild(const char* name, bool recursive) const;
  /// The area the object covers on screen: its rectangle when clipped, else
  /// the union with all its descendants (hidden ones too).
  CxRect GetScreenArea() const;
  /// Draws the children that overlap clip (local coordinates).
  virtual int Draw(CxRenderTarget* target, const CxRect& clip);
  /// Attaches (when parent is given), sizes and places the object, hidden.
  virtual int Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue);

  // Input; points are local to the receiver. Defaults pass to the parent.
  virtual void OnKeyHit(int key, int flags);
  virtual void OnKeyUp(int key, int flags);
  virtual void OnMouseMove(int flags, const CxPoint& point);
  virtual void OnMouseWheel(int flags, const CxPoint& point, int delta);
  virtual void OnLButtonDown(int flags, const CxPoint& point);
  virtual void OnLButtonUp(int flags, const CxPoint& point);
  virtual void OnLButtonDblClk(int flags, const CxPoint& point);
  virtual void OnMButtonDown(int flags, const CxPoint& point);
  virtual void OnMButtonUp(int flags, const CxPoint& point);
  virtual void OnMButtonDblClk(int flags, const CxPoint& point);
  virtual void OnRButtonDown(int flags, const CxPoint& point);
  virtual void OnRButtonUp(int flags, const CxPoint& point);
  virtual void OnRButtonDblClk(int flags, const CxPoint& point);
  /// How children report to their containers; default passes to the parent.
  virtual void OnNotify(int a, int b, int c, int d);

  void SetName(const char* name) { m_name = name; }
  const CxString& GetName() const { return m_name; }
  uint8_t GetFlags() const { return m_flags; }
  void SetFlag(uint8_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  bool IsClipped() const { return (m_flags & kClipped) != 0; }
  uint32_t GetInputMask() const { return m_inputMask; }
  void SetInputMask(uint32_t mask) { m_inputMask = mask; }
  int GetUserValue() const { return m_userValue; }
  void SetUserValue(int value) { m_userValue = value; }
  int GetAnchor() const { return m_anchor; }

protected:
  /// Top-left for the anchor point (x, y) with this object's size.
  CxPoint TopLeftFor(int x, int y, int anchor) const;
  /// The union area (unclipped objects) at local (0, 0), in local coordinates.
  CxRect LocalArea() const;
  /// Children drawn through clip; shared by sprites.
  void DrawChildren(CxRenderTarget* target, const CxRect& clip);
  /// Tests children (in order, last hit wins) after the object's own result.
  CxDisplayObject* HitChildren(const CxPoint& screenPoint, uint32_t mask, CxDisplayObject* result);
  bool AcceptsHit(uint32_t mask) const { return (m_inputMask & mask) == mask && !(m_flags & kNotHit); }

  uint32_t m_inputMask = 0;

private:
  CxString m_name;
  CxPoint m_position;
  CxSize m_size;
  CxPoint m_anchorPoint;
  int m_anchor = 0;
  CxDisplayObject* m_parent = nullptr;
  CxLinkedList<CxDisplayObject*> m_children;
  uint32_t m_zOrder = 2147483647u;
  int m_userValue = 0;
  uint8_t m_flags = kClipped | kRedrawOnShow;
};
