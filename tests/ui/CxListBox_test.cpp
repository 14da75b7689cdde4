/*
 * Checks the list box: how many fixed-height entries fit, hit-testing a click by row, key and page
 * scrolling clamped to the last window, ownership of its entries, how the selected entry is marked
 * according to its surface, and text lookup in the text list box. The entries are display objects
 * that count themselves in a global, so the tests can see when the box destroys them. Selection
 * and scrolling are reported to the recording panel as notes.
 */
#include "ui/CxListBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/CxKeyCodes.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxDrawText.h"
#include "ui/WidgetStage.h"

namespace {

// The number of `Entry` objects alive; `SetUp` resets it to 0, and the ownership tests read it to
// see destruction.
int g_alive = 0;

// An entry of a fixed size that counts its instances.
class Entry : public CxDisplayObject {
public:
  explicit Entry(int height = 12) {
    ++g_alive;
    SetSize(80, height);
  }
  ~Entry() override { --g_alive; }
};

class ListTest : public testing::Test {
protected:
  void SetUp() override {
    g_alive = 0;
    panel.Create(0, 0, 400, 300, stage.Root(), 0);
    panel.Show();
    box.Create(20, 10, 100, 100, &panel, 0);
    box.Show();
  }
  void Fill(int count) {
    // Each appended entry is 80×12, so a 100-pixel box shows 100 / 12 = 8 whole rows.
    for (int i = 0; i < count; ++i) box.AppendItem(std::make_unique<Entry>());
  }
  std::vector<int> ShownIndices() const {
    std::vector<int> shown;
    for (int i = 0; i < box.GetCount(); ++i)
      if (box.GetItem(i)->IsVisible()) shown.push_back(i);
    return shown;
  }

  WidgetStage stage;
  RecordingPanel panel;
  CxListBox box;
};

TEST_F(ListTest, ABoxOf100ShowsEightEntriesOf12AndAClickSelectsByRow) {
  Fill(20);
  // 100 / 12 = 8 entries fit.
  EXPECT_EQ(box.ComputeVisibleCount(), 8);
  EXPECT_EQ(ShownIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // With the first visible entry at 3, entry 5 is two rows down: 2 × 12 = 24.
  box.ScrollDownBy(3);
  EXPECT_EQ(box.GetItem(5)->GetPosition(), (CxPoint{0, 24}));
  // Local y 30 lies in row 30 / 12 = 2, so entry 3 + 2 = 5 is selected.
  stage.Click(20 + 5, 10 + 30);
  EXPECT_EQ(box.GetSelection(), 5);
  ASSERT_FALSE(panel.notes.empty());
  const RecordingPanel::Note click = panel.notes.back();
  // A selection note carries code 2 and the box's handle; its value is the index and its extra is
  // 0 for a single click.
  EXPECT_EQ(click.code, 2);
  EXPECT_EQ(CxSprite::FromHandle(static_cast<uint32_t>(click.widget)), &box);
  EXPECT_EQ(click.value, 5);
  EXPECT_EQ(click.extra, 0);
  // Local y 50 lies in row 4, entry 7; the double click sets extra to 1.
  stage.DoubleClick(20 + 5, 10 + 50);
  EXPECT_EQ(panel.notes.back().value, 7);
  EXPECT_EQ(panel.notes.back().extra, 1);
  // Below the last visible row nothing is selected.
  const size_t notes = panel.notes.size();
  // Local y 97 lies in row 8, below the eight shown rows (0 to 7), so no note is added.
  stage.Click(20 + 5, 10 + 97);
  EXPECT_EQ(panel.notes.size(), notes);
}

struct ScrollCase {
  const char* name;
  int count;
  std::vector<int> keys;
  int first;
};

class Scrolling : public ListTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(Scrolling, KeysMoveTheWindowWithinTheEntries) {
  const ScrollCase& c = GetParam();
  Fill(c.count);
  box.SetFocus();
  for (int key : c.keys) stage.Key(key);
  EXPECT_EQ(box.GetFirstVisible(), c.first);
}

// Page Down moves by the visible count of 8; the last window for 20 entries starts at 20 − 8 = 12,
// and with only 5 entries nothing scrolls.
INSTANTIATE_TEST_SUITE_P(Cases, Scrolling,
                         testing::Values(ScrollCase{"DownByOne", 20, {kKeyDown, kKeyDown}, 2},
                                         ScrollCase{"UpStopsAtTheTop", 20, {kKeyDown, kKeyUp, kKeyUp}, 0},
                                         ScrollCase{"PageDownByTheVisibleCount", 20, {kKeyPageDown}, 8},
                                         ScrollCase{"PageDownStopsAtTheLastWindow", 20, {kKeyPageDown, kKeyPageDown}, 12},
                                         ScrollCase{"EndShowsTheLastWindow", 20, {kKeyEnd}, 12},
                                         ScrollCase{"HomeAfterEnd", 20, {kKeyEnd, kKeyPageUp, kKeyHome}, 0},
                                         ScrollCase{"FewerThanFitNeverScroll", 5, {kKeyDown, kKeyEnd}, 0}),
                         [](const testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

TEST_F(ListTest, TheBoxOwnsItsEntries) {
  Fill(10);
  // `SetFirstVisible` clamps to the last entry (9), not to the last full window as the keys do.
  box.SetFirstVisible(99);  // past the end: the last entry
  EXPECT_EQ(box.GetFirstVisible(), 9);
  box.SetSelection(8);
  // Removing the first visible entry moves the window back to entry 8, and the box destroys the
  // removed entry.
  box.RemoveItem(9);
  EXPECT_EQ(g_alive, 9);
  EXPECT_EQ(box.GetFirstVisible(), 8);
  // Indices after the removed one shift down, so the selection moves from 8 to 7, and inserting at
  // the front moves it back to 8.
  box.RemoveItem(0);  // the same entry stays selected
  EXPECT_EQ(box.GetSelection(), 7);
  box.InsertFirst(std::make_unique<Entry>());
  EXPECT_EQ(box.GetSelection(), 8);
  // Removing all entries destroys them and leaves no selection (−1).
  box.RemoveAll();
  EXPECT_EQ(g_alive, 0);
  EXPECT_EQ(box.GetSelection(), -1);
}

TEST(ListBoxOwnership, DeletingTheBoxDeletesItsEntries) {
  g_alive = 0;
  {
    // Entries given to the box live until the box itself is destroyed at the end of this scope.
    CxListBox box;
    box.AppendItem(std::make_unique<Entry>());
    box.AppendItem(std::make_unique<Entry>());
    EXPECT_EQ(g_alive, 2);
  }
  EXPECT_EQ(g_alive, 0);
}

// A sprite entry with a picture of the given depth, keyed or not.
std::unique_ptr<CxSprite> Picture(int bpp, bool keyed, int mode = 0) {
  // A 40×12 surface given as one frame; colour key 0 is set only when `keyed` is true.
  auto sprite = std::make_unique<CxSprite>();
  auto surface = std::make_unique<CxDrawSurface>();
  surface->Create(40, 12, bpp);
  sprite->SetSurface(std::move(surface), 1);
  if (keyed) sprite->SetColorKey(0);
  sprite->SetBlitMode(mode);
  return sprite;
}

TEST_F(ListTest, TheSelectedEntryIsMarkedByItsKind) {
  box.AppendItem(Picture(8, false));
  box.AppendItem(Picture(32, false, 3));
  box.AppendItem(Picture(16, true));
  auto params = [&](int i) {
    CxBlitParams p;
    static_cast<CxSprite*>(box.GetItem(i))->GetBlitParams(&p);
    return p;
  };
  // An 8-bit unkeyed picture is marked with blit mode 10.
  box.SetSelection(0);
  EXPECT_EQ(params(0).mode, 10);
  EXPECT_EQ(params(0).value, 252u);
  // A 32-bit picture with its own blit mode 3 is marked with mode 12, and the previous selection
  // goes back to mode 0.
  box.SetSelection(1);
  EXPECT_EQ(params(1).mode, 12);
  EXPECT_EQ(params(1).value3, 60);
  EXPECT_EQ(params(0).mode, 0);
  // A keyed 16-bit picture also gets mode 10; deselecting restores entry 1's own mode 3.
  box.SetSelection(2);
  EXPECT_EQ(params(2).mode, 10);
  EXPECT_EQ(params(1).mode, 3);  // its own alpha blending comes back
  // Turning highlighting off clears the mark from the current selection.
  box.SetHighlightSelection(false);
  EXPECT_EQ(params(2).mode, 0);
}

TEST_F(ListTest, TextEntriesAreFoundByTheirText) {
  CxTextListBox texts;
  texts.Create(0, 0, 200, 100, &panel, 0);
  texts.Show();
  texts.AddText(-1, "Alpha");
  texts.AddText(-1, "beta");
  // Index 0 inserts at the front and −1 appends, so the order is Gamma, Alpha, beta.
  texts.AddText(0, "Gamma");
  EXPECT_EQ(texts.GetCount(), 3);
  EXPECT_EQ(texts.GetItemHeight(), 12);
  EXPECT_EQ(texts.GetItem(0)->GetSize(), (CxSize{196, 12}));
  // The second argument makes the match ignore case: "alpha" finds Alpha at 1 only then.
  EXPECT_EQ(texts.FindText("alpha", false), -1);
  EXPECT_EQ(texts.FindText("alpha", true), 1);
  EXPECT_EQ(texts.FindText("beta", false), 2);
  EXPECT_EQ(texts.GetTextAt(0).str(), "Gamma");
  EXPECT_EQ(texts.ComputeVisibleCount(), 8);
}

}  // namespace
