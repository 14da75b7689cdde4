#include "ui/CxEditText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CxClipboard.h"
#include "base/CxKeyCodes.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxFont.h"
#include "ui/WidgetStage.h"

namespace {

class EditTest : public testing::Test {
protected:
  void SetUp() override {
    ElkMemoryClipboard().Clear();
    panel.Create(0, 0, 400, 200, stage.Root(), 0);
    panel.Show();
    edit.Create(10, 10, 200, 20, &panel, 0);
    edit.Show();
    edit.SetFocus();
  }

  std::string Text() const { return edit.GetText().str(); }
  // The field's x of the caret before character index (the default font is 8 wide).
  int XOf(int index) const { return 10 + 3 + 8 * index; }

  WidgetStage stage;
  RecordingPanel panel;
  CxEditText edit;
};

struct TypingCase {
  const char* name;
  const char* allowed;  // nullptr: the default set
  uint8_t flags;
  int maxLength;
  std::string typed;
  std::string expected;
};

class Typing : public EditTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, OnlyAcceptedCharactersGoIn) {
  const TypingCase& c = GetParam();
  stage.errors->ExpectErrors(true);  // the built-in font draws no accented letters
  if (c.allowed) edit.SetAllowedChars(c.allowed);
  edit.SetEditFlags(c.flags);
  if (c.maxLength > 0) edit.SetMaxLength(c.maxLength);
  stage.Type(c.typed);
  EXPECT_EQ(Text(), c.expected);
  EXPECT_EQ(edit.GetCaretIndex(), edit.CharCount());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    testing::Values(
        TypingCase{"PrintableAsciiByDefault", nullptr, 0xC4, 0, "Hi \"you\" ~!", "Hi \"you\" ~!"},
        TypingCase{"ControlCharactersAndDeleteAreRefused", nullptr, 0xC4, 0, std::string("a\x01\x1f\x7f" "b"), "ab"},
        TypingCase{"OnlyTheAllowedSet", "0123456789", 0xC4, 0, "a1b2c3", "123"},
        TypingCase{"HighLatinNeedsItsFlag", nullptr, 0x84, 0, "caf\xE9", "caf"},
        TypingCase{"HighLatinWithItsFlag", nullptr, 0xC4, 0, "caf\xE9", "caf\xC3\xA9"},
        TypingCase{"CodesBetween128And191NeverGoIn", nullptr, 0xC4, 0, "a\xA9" "b", "ab"},
        TypingCase{"UpperCaseFlag", nullptr, 0xD4, 0, "abc1", "ABC1"},
        TypingCase{"MaximumLength", nullptr, 0xC4, 3, "abcdef", "abc"},
        TypingCase{"NotEditableIgnoresKeys", nullptr, 0xC0, 0, "abc", ""}),
    [](const testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

TEST_F(EditTest, CaretMovesAndShiftSelects) {
  stage.Type("hello");
  stage.Key(kKeyHome);
  EXPECT_EQ(edit.GetCaretIndex(), 0);
  stage.Key(kKeyRight);
  stage.Key(kKeyRight);
  stage.ShiftKey(kKeyRight);
  stage.ShiftKey(kKeyRight);
  EXPECT_EQ(edit.GetSelectionFirst(), 2);
  EXPECT_EQ(edit.GetSelectionLast(), 4);
  EXPECT_EQ(edit.GetHighlight().first, 2);  // the drawn selection
  EXPECT_EQ(edit.GetHighlight().last, 4);
  stage.ShiftKey(kKeyLeft);  // shrinks from the caret's end
  EXPECT_EQ(edit.GetSelectionLast(), 3);
  stage.Type("L");  // replaces the selection
  EXPECT_EQ(Text(), "heLlo");
  EXPECT_FALSE(edit.HasSelection());
  EXPECT_EQ(edit.GetCaretIndex(), 3);
  stage.ShiftKey(kKeyEnd);
  stage.Key(kKeyBack);
  EXPECT_EQ(Text(), "heL");
  stage.Key(kKeyHome);
  stage.Key(kKeyDelete);
  EXPECT_EQ(Text(), "eL");
  stage.Key(kKeyEnd);
  stage.Key(kKeyBack);
  EXPECT_EQ(Text(), "e");
  stage.Key(kKeyLeft);
  stage.Key(kKeyLeft);  // at the start already
  EXPECT_EQ(edit.GetCaretIndex(), 0);
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheClipboard) {
  stage.Type("one two");
  stage.Key(kKeyHome);
  for (int i = 0; i < 3; ++i) stage.ShiftKey(kKeyRight);
  stage.Key(kKeyCtrlFlag | 'C');
  std::string clip;
  ASSERT_TRUE(ElkClipboard().GetText(&clip));
  EXPECT_EQ(clip, "one");
  EXPECT_EQ(Text(), "one two");
  stage.Key(kKeyCtrlFlag | 'x');
  EXPECT_EQ(Text(), " two");
  stage.Key(kKeyEnd);
  stage.Key(kKeyCtrlFlag | 'V');
  EXPECT_EQ(Text(), " twoone");
  // Pasted text passes the same gate as typed text.
  stage.errors->ExpectErrors(true);  // the built-in font draws no accented letters
  ElkClipboard().SetText("a\tb\nc\xC3\xA9");
  stage.Key(kKeyCtrlFlag | 'v');
  EXPECT_EQ(Text(), " twooneabc\xC3\xA9");
  ElkClipboard().SetText(std::string("\xC3", 1));  // not UTF-8: nothing
  stage.Key(kKeyCtrlFlag | 'v');
  EXPECT_EQ(Text(), " twooneabc\xC3\xA9");
}

TEST_F(EditTest, WithoutTheClipboardFlagTheKeysGoToTheParent) {
  edit.SetEditFlags(0x44);
  stage.Type("secret");
  stage.ShiftKey(kKeyHome);
  stage.Key(kKeyCtrlFlag | 'C');
  stage.Key(kKeyCtrlFlag | 'V');
  std::string clip;
  EXPECT_FALSE(ElkClipboard().GetText(&clip));
  EXPECT_EQ(Text(), "secret");
  EXPECT_EQ(panel.keys, (std::vector<int>{kKeyCtrlFlag | 'C', kKeyCtrlFlag | 'V'}));
}

TEST_F(EditTest, APasswordShowsStarsAndNeverLeavesTheField) {
  edit.SetEditFlags(0xE4);
  stage.Type("pw1");
  EXPECT_EQ(edit.GetVisibleText().str(), "***");
  EXPECT_EQ(Text(), "pw1");
  stage.ShiftKey(kKeyHome);
  stage.Key(kKeyCtrlFlag | 'C');
  stage.Key(kKeyCtrlFlag | 'X');
  std::string clip;
  EXPECT_FALSE(ElkClipboard().GetText(&clip));
  EXPECT_EQ(Text(), "pw1");
}

TEST_F(EditTest, AFullFieldTakesATypedCharacterOnlyOverASelection) {
  edit.SetText(std::string(0x7FFE, 'x').c_str());
  stage.Key(kKeyEnd);
  stage.Type("y");  // the text type holds 32766 bytes: the field is full
  EXPECT_EQ(edit.CharCount(), 0x7FFE);
  EXPECT_EQ(Text().back(), 'x');
  stage.ShiftKey(kKeyLeft);
  stage.Type("z");
  EXPECT_EQ(edit.CharCount(), 0x7FFE);
  EXPECT_EQ(Text().back(), 'z');
}

TEST_F(EditTest, TheParentHearsOfEveryKeyAndOfSetText) {
  const int self = static_cast<int>(edit.GetHandle());
  edit.SetText("ab");
  stage.Type("c");
  stage.Key(kKeyLeft);
  ASSERT_EQ(panel.notes.size(), 3u);
  EXPECT_EQ(panel.notes[0].code, 3);
  EXPECT_EQ(panel.notes[0].widget, self);
  EXPECT_EQ(panel.notes[0].value, 0);
  EXPECT_EQ(panel.notes[1].value, 'c');
  EXPECT_EQ(panel.notes[2].value, kKeyLeft);
  EXPECT_EQ(CxSprite::FromHandle(static_cast<uint32_t>(panel.notes[2].widget)), &edit);
  // Enter in a single-line field, Tab and Escape go on to the parent once.
  stage.Key(kKeyEnter);
  stage.Key(kKeyTab);
  stage.Key(kKeyEscape);
  EXPECT_EQ(panel.keys, (std::vector<int>{kKeyEnter, kKeyTab, kKeyEscape}));
  // With flag 0x02 every key goes on as well, still once.
  edit.SetEditFlags(0xC6);
  stage.Type("d");
  stage.Key(kKeyEscape);
  EXPECT_EQ(panel.keys, (std::vector<int>{kKeyEnter, kKeyTab, kKeyEscape, 'd', kKeyEscape}));
}

TEST_F(EditTest, ALongTextShowsTheCharactersAroundTheCaret) {
  edit.Resize(CxSize{80, 20});  // ten "W" widths of the default font
  stage.Type("abcdefghijklmnop");
  EXPECT_EQ(edit.GetFirstVisible(), 6);
  EXPECT_EQ(edit.GetVisibleText().str(), "ghijklmnop");
  stage.Key(kKeyHome);
  EXPECT_EQ(edit.GetVisibleText().str(), "abcdefghij");
  edit.SetEditFlags(0xCC);  // tail mode: the end that fits in 80 − 8 pixels
  EXPECT_EQ(edit.GetVisibleText().str(), "hijklmnop");
}

TEST_F(EditTest, ClicksPlaceTheCaretAndDraggingSelects) {
  stage.Type("abcdef");
  stage.Click(XOf(2) + 3, 20);  // nearer the left edge of c than of d
  EXPECT_EQ(edit.GetCaretIndex(), 2);
  EXPECT_FALSE(edit.HasSelection());
  ElkHeldKeys().SetHeld(kKeyShiftFlag, true);
  stage.Click(XOf(5) - 2, 20);
  ElkHeldKeys().SetHeld(kKeyShiftFlag, false);
  EXPECT_EQ(edit.GetSelectionFirst(), 2);
  EXPECT_EQ(edit.GetSelectionLast(), 5);
  // Press on a, drag past the end (outside the field), release there.
  stage.Down(XOf(0), 20);
  stage.Move(300, 25);
  stage.Up(300, 25);
  EXPECT_EQ(edit.GetSelectionFirst(), 0);
  EXPECT_EQ(edit.GetSelectionLast(), 6);
  EXPECT_FALSE(edit.IsModal());  // the capture ended
}

TEST_F(EditTest, OverTheFieldTheTextBeamShowsUntilTheMouseLeaves) {
  CxCursorManager::SetCursor(0);
  stage.Move(30, 20);
  EXPECT_EQ(CxCursorManager::GetCursor(), CxEditText::kTextBeamCursor);
  EXPECT_TRUE(edit.IsModal());
  stage.Move(300, 150);
  EXPECT_EQ(CxCursorManager::GetCursor(), 0);
  EXPECT_FALSE(edit.IsModal());
  // Hidden with its parent while it holds the mouse, it lets go at the next move.
  stage.Move(30, 20);
  panel.Hide();
  stage.Move(31, 20);
  EXPECT_FALSE(edit.IsModal());
  EXPECT_EQ(CxCursorManager::GetCursor(), 0);
}

TEST_F(EditTest, TheCaretBlinksAndFollowsTheText) {
  stage.Type("ab");
  ASSERT_EQ(edit.MakeCaret(14, 0xFF000000u), 0);
  CxSprite* caret = edit.GetCaret();
  ASSERT_NE(caret, nullptr);
  EXPECT_EQ(caret->GetFrameCount(), 2);
  EXPECT_EQ(caret->GetSize(), (CxSize{2, 14}));
  EXPECT_EQ(caret->GetPosition(), (CxPoint{3 + 16, 3}));
  EXPECT_TRUE(caret->IsVisible());
  stage.Wait(200);
  EXPECT_EQ(caret->GetFrame(), 0);
  stage.Wait(100);  // 250 ms have passed
  EXPECT_EQ(caret->GetFrame(), 1);
  stage.Type("c");
  EXPECT_EQ(caret->GetPosition(), (CxPoint{3 + 24, 3}));
  edit.SetEditFlags(0xC0);  // not editable: no caret
  EXPECT_FALSE(caret->IsVisible());
}

TEST_F(EditTest, MultiLineFieldsTakeLineFeedsAndMoveBetweenLines) {
  edit.Resize(CxSize{200, 60});
  edit.SetTextFlags(0x80);  // word-wrapped, from the top
  edit.SetEditFlags(0xC5);
  stage.Type("abcd");
  stage.Key(kKeyEnter);
  stage.Type("ef");
  EXPECT_EQ(Text(), "abcd\nef");
  stage.Key(kKeyUp);  // above f's end: between b and c
  EXPECT_EQ(edit.GetCaretIndex(), 2);
  stage.Key(kKeyEnd);  // the end of the first line, before the line feed
  EXPECT_EQ(edit.GetCaretIndex(), 4);
  stage.ShiftKey(kKeyDown);
  EXPECT_EQ(edit.GetSelectionFirst(), 4);
  EXPECT_EQ(edit.GetSelectionLast(), 7);
  stage.Click(XOf(1), 10 + 3 + 12 + 6);  // second line, next to e's right edge
  EXPECT_EQ(edit.GetCaretIndex(), 6);
}

}  // namespace
