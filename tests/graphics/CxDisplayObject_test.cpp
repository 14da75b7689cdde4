/*
 * Tests CxDisplayObject and the static CxDisplayTree directly, without an application. Each
 * TreeTest sets the tree up at 800 × 600 with one buffer, flushes its dirty rectangles first, and
 * tears it down afterwards. The cases cover anchor placement, z order and hit testing, clipping,
 * how dirty rectangles merge and persist per buffer, mouse dispatch to a modal object, focus
 * changes and refusal, and the nesting of the modal stack. Probe objects append a line for each
 * input or focus call to a shared log, so the order of events can be compared.
 */
#include "graphics/CxDisplayObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/CxDisplayTree.h"

namespace {

class TreeTest : public testing::Test {
protected:
  void SetUp() override {
    CxDisplayTree::SetUp(CxSize{800, 600}, 1);
    // Redrawing with no target uses up whatever rectangles setup left pending, so each test's
    // Dirty() sees only rectangles the test added.
    CxDisplayTree::RedrawDirty(nullptr);  // start clean
  }
  void TearDown() override { CxDisplayTree::TearDown(); }
  std::vector<CxRect> Dirty() const { return CxDisplayTree::CurrentDirtyRects(); }
};

// Records the input and focus calls it receives.
struct Probe : CxDisplayObject {
  // The log is shared and not owned: several probes append to one vector that outlives them.
  explicit Probe(std::vector<std::string>* log, const char* name) : log(log) { SetName(name); }
  void OnLButtonDown(int, const CxPoint& p) override {
    log->push_back(GetName().str() + " down " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void OnKeyHit(int key, int) override { log->push_back(GetName().str() + " key " + std::to_string(key)); }
  void OnActivate() override { log->push_back(GetName().str() + " activate"); }
  void OnDeActivate() override { log->push_back(GetName().str() + " deactivate"); }
  // Refuses to give up focus to any object while keep is set.
  bool CanLoseFocus(CxDisplayObject*) override { return !keep; }
  std::vector<std::string>* log;
  bool keep = false;
};

}  // namespace

// For a 21 × 11 object anchored at (100, 100): anchor 1 shifts left by 20, anchor 2 shifts up by
// 10, anchor 4 shifts up by 5 and anchor 6 shifts left by 10, and anchors 3, 5, 7 and 8 combine
// these. kCentre gives (90, 95). Anchor 42 places the object like 0, so GetPosition(anchor) is
// only checked for 0 to 8.
TEST_F(TreeTest, AnchorsPlaceTheObject) {
  CxDisplayObject o;
  o.Create(0, 0, 21, 11, CxDisplayTree::Root(), 0);
  o.Show(100, 100, CxDisplayObject::kCentre);
  EXPECT_EQ(o.GetPosition(), (CxPoint{90, 95}));
  EXPECT_EQ(o.GetPosition(CxDisplayObject::kCentre), (CxPoint{100, 100}));
  struct Case {
    int anchor;
    CxPoint topLeft;
  };
  const Case cases[] = {{0, {100, 100}}, {1, {80, 100}}, {2, {100, 90}}, {3, {80, 90}}, {4, {100, 95}},
                        {5, {80, 95}},   {6, {90, 100}}, {7, {90, 90}},  {8, {90, 95}}, {42, {100, 100}}};
  for (const Case& c : cases) {
    o.Show(100, 100, c.anchor);
    EXPECT_EQ(o.GetPosition(), c.topLeft) << c.anchor;
    if (c.anchor <= 8) {
      EXPECT_EQ(o.GetPosition(c.anchor), (CxPoint{100, 100})) << c.anchor;
    }
  }
}

// Children sort with larger z first: 0xFFFFFFFF, then the two 5s in creation order (a before d),
// then 0 last. A hit at (15, 15) goes to b at z 0 as the nearest. With kNotHit set on b, the hit
// falls through to d. After b is hidden and d is moved to the farthest z, a is hit.
TEST_F(TreeTest, ChildrenAreOrderedByZAndTheNearestWinsHits) {
  CxDisplayObject parent;
  parent.Create(0, 0, 100, 100, CxDisplayTree::Root(), 0);
  parent.Show(0, 0, 0);
  CxDisplayObject a, b, c, d;
  const uint32_t zs[] = {5, 0, 0xFFFFFFFFu, 5};
  CxDisplayObject* children[] = {&a, &b, &c, &d};
  for (int i = 0; i < 4; ++i) {
    children[i]->SetZOrder(zs[i]);
    children[i]->Create(10, 10, 20, 20, &parent, i);
    children[i]->SetInputMask(1);
    children[i]->Show(10, 10, 0);
  }
  std::vector<CxDisplayObject*> order(parent.GetChildren().begin(), parent.GetChildren().end());
  EXPECT_EQ(order, (std::vector<CxDisplayObject*>{&c, &a, &d, &b}));
  EXPECT_EQ(CxDisplayTree::Root()->HitTest(CxPoint{15, 15}, 0), &b);  // z 0: nearest
  b.SetFlag(CxDisplayObject::kNotHit, true);
  EXPECT_EQ(CxDisplayTree::Root()->HitTest(CxPoint{15, 15}, 0), &d);
  b.Hide();
  d.SetZOrder(0xFFFFFFFFu);  // now farthest
  EXPECT_EQ(CxDisplayTree::Root()->HitTest(CxPoint{15, 15}, 0), &a);
}

// The child is shown at (50, 50), beyond the parent's 10 × 10 box, and is given no input mask. The
// parent is returned for a hit on the child only once kClipped is off. Its screen area then spans
// from (0, 0) to the child's far corner (59, 59).
TEST_F(TreeTest, UnclippedParentsAreHitOnProtrudingChildren) {
  CxDisplayObject parent, child;
  parent.Create(0, 0, 10, 10, CxDisplayTree::Root(), 0);
  parent.SetInputMask(1);
  parent.Show(0, 0, 0);
  child.Create(0, 0, 10, 10, &parent, 0);
  child.Show(50, 50, 0);  // outside the parent's rectangle
  EXPECT_EQ(CxDisplayTree::Root()->HitTest(CxPoint{55, 55}, 1), nullptr);  // clipped parent
  parent.SetFlag(CxDisplayObject::kClipped, false);
  EXPECT_EQ(CxDisplayTree::Root()->HitTest(CxPoint{55, 55}, 1), &parent);
  EXPECT_EQ(parent.GetScreenArea(), (CxRect{0, 0, 59, 59}));
}

// Overlapping rectangles merge into their bounding box, disjoint ones stay separate, and ones
// wholly outside the root are dropped. Re-running SetUp with 2 buffers and redrawing twice flushes
// everything. A new rectangle is then returned by two successive RedrawDirty calls before it is
// cleared.
TEST_F(TreeTest, DirtyRectanglesMergeAndLastOneFramePerBuffer) {
  CxDisplayTree::AddDirtyRect(CxRect{0, 0, 9, 9});
  CxDisplayTree::AddDirtyRect(CxRect{5, 5, 19, 19});
  CxDisplayTree::AddDirtyRect(CxRect{30, 30, 31, 31});
  CxDisplayTree::AddDirtyRect(CxRect{-50, -50, -1, -1});  // outside the root: dropped
  EXPECT_EQ(Dirty(), (std::vector<CxRect>{{0, 0, 19, 19}, {30, 30, 31, 31}}));
  // A rectangle bridging two merges all three.
  CxDisplayTree::AddDirtyRect(CxRect{15, 15, 30, 30});
  EXPECT_EQ(Dirty(), (std::vector<CxRect>{{0, 0, 31, 31}}));

  CxDisplayTree::SetUp(CxSize{800, 600}, 2);
  CxDisplayTree::RedrawDirty(nullptr);
  CxDisplayTree::RedrawDirty(nullptr);
  CxDisplayTree::AddDirtyRect(CxRect{1, 1, 2, 2});
  EXPECT_EQ(CxDisplayTree::RedrawDirty(nullptr).size(), 1u);
  EXPECT_EQ(CxDisplayTree::RedrawDirty(nullptr).size(), 1u);  // the second buffer gets it too
  EXPECT_EQ(CxDisplayTree::RedrawDirty(nullptr).size(), 0u);
}

// Moving adds both the old and the new area. Showing again in the same place adds one rectangle
// only while kRedrawOnShow is set. A child shown and hidden under a parent that was never shown
// adds nothing.
TEST_F(TreeTest, MovingRedrawsOldAndNewAreasAndHiddenParentsAddNothing) {
  CxDisplayObject o;
  o.Create(0, 0, 10, 10, CxDisplayTree::Root(), 0);
  o.Show(0, 0, 0);
  EXPECT_EQ(Dirty(), (std::vector<CxRect>{{0, 0, 9, 9}}));
  CxDisplayTree::RedrawDirty(nullptr);
  o.Show(100, 0, 0);
  EXPECT_EQ(Dirty(), (std::vector<CxRect>{{0, 0, 9, 9}, {100, 0, 109, 9}}));
  CxDisplayTree::RedrawDirty(nullptr);
  o.Show(100, 0, 0);  // same place: redrawn because of the redraw-on-show flag
  EXPECT_EQ(Dirty().size(), 1u);
  CxDisplayTree::RedrawDirty(nullptr);
  o.SetFlag(CxDisplayObject::kRedrawOnShow, false);
  o.Show(100, 0, 0);
  EXPECT_TRUE(Dirty().empty());

  CxDisplayObject hiddenParent, child;
  hiddenParent.Create(0, 0, 50, 50, CxDisplayTree::Root(), 0);
  child.Create(0, 0, 5, 5, &hiddenParent, 0);
  child.Show(1, 1, 0);
  child.Hide();
  EXPECT_TRUE(Dirty().empty());
}

// While b is modal, a press at (15, 20) over a goes to b instead. Its coordinates are relative to
// b's top-left (200, 200): 15 − 200 = −185 and 20 − 200 = −180. Before BeginModal the same press
// reaches a as (5, 10).
TEST_F(TreeTest, MouseGoesToTheHitObjectOrTheModalSubtree) {
  std::vector<std::string> log;
  Probe a(&log, "a"), b(&log, "b");
  a.Create(0, 0, 100, 100, CxDisplayTree::Root(), 0);
  a.Show(10, 10, 0);
  b.Create(0, 0, 50, 50, CxDisplayTree::Root(), 0);
  b.Show(200, 200, 0);
  CxDisplayTree::DispatchMouse(CxDisplayTree::kLDown, 0, CxPoint{15, 20});
  b.BeginModal();
  CxDisplayTree::DispatchMouse(CxDisplayTree::kLDown, 0, CxPoint{15, 20});  // outside b: b itself gets it
  b.EndModal();
  EXPECT_EQ(CxDisplayTree::Modal(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a down 5,10", "b down -185,-180"}));
}

// Each accepted focus change deactivates the old holder before activating the new one, and key
// hits go to the holder. With keep set, b stays focused after a asks for focus. Destroying b while
// it holds focus leaves the tree with no focus.
TEST_F(TreeTest, FocusCanBeRefusedAndDeletingTheFocusLeavesNone) {
  std::vector<std::string> log;
  Probe a(&log, "a");
  {
    Probe b(&log, "b");
    a.SetFocus();
    b.SetFocus();
    CxDisplayTree::DispatchKeyHit(65, 0);
    b.keep = true;
    a.SetFocus();  // refused
    EXPECT_TRUE(b.HasFocus());
  }
  EXPECT_EQ(CxDisplayTree::Focus(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a activate", "a deactivate", "b activate", "b key 65", "a activate"}));
}

// ForceEndModal on b removes every entry above b as well as b itself, leaving a on top. EndModal
// on an object that is no longer on the stack changes nothing.
TEST_F(TreeTest, ModalStackNestsAndForceEndUnwinds) {
  CxDisplayObject a, b, c;
  a.BeginModal();
  b.BeginModal();
  c.BeginModal();
  EXPECT_TRUE(c.IsModal());
  b.ForceEndModal();  // pops c's entry, then b's
  EXPECT_EQ(CxDisplayTree::Modal(), &a);
  a.EndModal();
  EXPECT_EQ(CxDisplayTree::Modal(), nullptr);
  c.EndModal();  // no longer modal: nothing
  EXPECT_EQ(CxDisplayTree::Modal(), nullptr);
}
