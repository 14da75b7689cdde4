/*
 * Checks that CxInputTranslator turns raw driver input records into CxMessage entries on a
 * CxMessageQueue. Small builders make CxRawInput values, and TranslateAll feeds a list of them
 * through a fresh translator and drains the queue. Describe turns each message into "Kind:hex", so
 * a whole sequence can be compared as a list of strings. A parameterised table covers focus, key,
 * text, mouse, wheel and window-state input, and separate tests cover activation on show, file
 * drops and which messages survive a queue flush.
 */
#include "base/CxInputTranslator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the kind is set; every other field keeps the default that CxRawInput gives it.
CxRawInput Raw(CxRawInput::Kind kind) {
  CxRawInput input;
  input.kind = kind;
  return input;
}

CxRawInput Key(CxRawInput::Kind kind, int32_t key, uint32_t mods = 0) {
  CxRawInput input = Raw(kind);
  input.key = key;
  input.mods = mods;
  return input;
}

// Position is fixed at (10, 20), but every expected mouse message shows a zero first parameter, so
// the position never appears in these comparisons.
CxRawInput Mouse(CxRawInput::Kind kind, int button, int clicks = 1) {
  CxRawInput input = Raw(kind);
  input.button = button;
  input.clicks = clicks;
  input.x = 10;
  input.y = 20;
  return input;
}

std::string Describe(const CxMessage& m) {
  // The table is indexed by m.kind, so its order must match CxMessage::Kind exactly, and each kind
  // needs a name here.
  static const char* const kNames[] = {"Activate", "ActivateApp", "Size", "Move", "Paint", "Close", "KeyDown",
                                       "KeyUp", "Char", "MouseMove", "LDown", "LUp", "LDbl", "MDown", "MUp", "MDbl",
                                       "RDown", "RUp", "RDbl", "Wheel", "Timer", "DropFiles", "Quit"};
  char text[96];
  // m.a is printed as unsigned hex, so a value of -1 shows as ffffffff, as in the Wheel and Paint
  // cases.
  std::snprintf(text, sizeof text, "%s:%x", kNames[m.kind], static_cast<unsigned>(m.a));
  return text;
}

std::vector<std::string> TranslateAll(const std::vector<CxRawInput>& inputs, int flags = 0, bool activateOnShow = false) {
  // A new translator is built on each call, so no focus, show or coalescing state carries from one
  // case to the next.
  CxInputTranslator translator(flags);
  translator.SetActivateOnShow(activateOnShow);
  CxMessageQueue queue;
  for (const CxRawInput& input : inputs) translator.Translate(input, &queue);
  std::vector<std::string> out;
  CxMessage message;
  while (queue.PopOne(&message)) out.push_back(Describe(message));
  return out;
}

}  // namespace

// flags is passed to the translator constructor, and expected lists the drained messages in queue
// order.
struct TranslateCase {
  const char* name;
  std::vector<CxRawInput> inputs;
  int flags;
  std::vector<std::string> expected;
};

class Translation : public testing::TestWithParam<TranslateCase> {};

// Among the cases, two motions merge into one MouseMove and both Exposed merge into one Paint, yet
// the motion after the first Exposed stays separate. clicks = 2 becomes LDbl only under flag
// 0x008, and under 0x004 button 3 reports as left while button 2 stays middle.
TEST_P(Translation, GivesTheMessagesTheOriginalPlatformWould) {
  EXPECT_EQ(TranslateAll(GetParam().inputs, GetParam().flags), GetParam().expected);
}

// Key codes trace with F1 = 257, Alt at 0x10000000 and Ctrl at 0x20000000. F1+4 = 261 = 0x105, and
// Alt with F1+3 gives 0x10000104. Left is 272 = 0x110, and the Control key alone reports only the
// Ctrl flag. A repeated FocusGained adds nothing, and neither does a Shift key-up. Ctrl+Return
// comes out as Ctrl plus 0x4a, not plus Return's 0x0d.
INSTANTIATE_TEST_SUITE_P(
    Cases, Translation,
    testing::Values(
        TranslateCase{"FocusGivesTheActivationPairInOrder",
                      {Raw(CxRawInput::FocusGained), Raw(CxRawInput::FocusGained), Raw(CxRawInput::FocusLost)},
                      0,
                      {"ActivateApp:1", "Activate:1", "ActivateApp:0", "Activate:0"}},
        TranslateCase{"NamedKeysAndAlt",
                      {Key(CxRawInput::KeyDown, kVkF1 + 4), Key(CxRawInput::KeyDown, kVkF1 + 3, CxRawInput::kAlt),
                       Key(CxRawInput::KeyDown, kVkLeft), Key(CxRawInput::KeyDown, kVkControl)},
                      0,
                      {"KeyDown:105", "KeyDown:10000104", "KeyDown:110", "KeyDown:20000000"}},
        TranslateCase{"KeysWithoutTextMakeTheirCharacters",
                      {Key(CxRawInput::KeyDown, kVkReturn), Key(CxRawInput::KeyDown, kVkEscape),
                       Key(CxRawInput::KeyDown, kVkBack), Key(CxRawInput::KeyDown, kVkTab)},
                      0,
                      {"Char:d", "Char:1b", "Char:8", "Char:9"}},
        TranslateCase{"ControlLettersAndControlEnter",
                      {Key(CxRawInput::KeyDown, 'A', CxRawInput::kCtrl),
                       Key(CxRawInput::KeyDown, kVkReturn, CxRawInput::kCtrl)},
                      0,
                      {"Char:20000041", "Char:2000004a"}},
        TranslateCase{"AltLettersComeFromTheKeyAndTheirTextIsDropped",
                      {Key(CxRawInput::KeyDown, 'Q', CxRawInput::kAlt),
                       [] {
                         // The Alt key-down above already yields Ctrl-free Alt plus 0x71, the
                         // lower-case letter, so this Alt-marked text must add nothing.
                         CxRawInput t = Raw(CxRawInput::Text);
                         t.text = "q";
                         t.mods = CxRawInput::kAlt;
                         return t;
                       }()},
                      0,
                      {"Char:10000071"}},
        TranslateCase{"TextSplitsIntoCharactersAndDropsWideOnes",
                      {[] {
                        // This one text input yields three Char messages in text order; the bytes
                        // without an expected entry produce no message.
                        CxRawInput t = Raw(CxRawInput::Text);
                        t.text = "a\xc3\xa9\xe2\x82\xac~";
                        return t;
                      }()},
                      0,
                      {"Char:61", "Char:e9", "Char:7e"}},
        TranslateCase{"KeyUpMapsPrintableKeysAsCharacters",
                      {Key(CxRawInput::KeyUp, 'A'), Key(CxRawInput::KeyUp, kVkEscape), Key(CxRawInput::KeyUp, kVkF1),
                       Key(CxRawInput::KeyUp, kVkShift)},
                      0,
                      {"KeyUp:41", "KeyUp:1b", "KeyUp:101"}},
        TranslateCase{"DoubleClicksOnlyWithTheClassFlag",
                      {Mouse(CxRawInput::MouseDown, 1), Mouse(CxRawInput::MouseUp, 1), Mouse(CxRawInput::MouseDown, 1, 2),
                       Mouse(CxRawInput::MouseUp, 1)},
                      0x008,
                      {"LDown:0", "LUp:0", "LDbl:0", "LUp:0"}},
        TranslateCase{"NoDoubleClicksWithoutTheFlag",
                      {Mouse(CxRawInput::MouseDown, 1), Mouse(CxRawInput::MouseDown, 1, 2)},
                      0,
                      {"LDown:0", "LDown:0"}},
        TranslateCase{"RightAsLeft",
                      {Mouse(CxRawInput::MouseDown, 3), Mouse(CxRawInput::MouseUp, 3), Mouse(CxRawInput::MouseDown, 2)},
                      0x004,
                      {"LDown:0", "LUp:0", "MDown:0"}},
        TranslateCase{"MouseMovesAndPaintsCoalesce",
                      {Raw(CxRawInput::MouseMotion), Raw(CxRawInput::MouseMotion), Raw(CxRawInput::Exposed),
                       Raw(CxRawInput::MouseMotion), Raw(CxRawInput::Exposed)},
                      0,
                      {"MouseMove:0", "Paint:ffffffff", "MouseMove:0"}},
        TranslateCase{"WheelNotchIsOneStep",
                      {[] {
                        // A single wheel step of -1 passes through unscaled as a = -1.
                        CxRawInput w = Raw(CxRawInput::Wheel);
                        w.y = -1;
                        return w;
                      }()},
                      0,
                      {"Wheel:ffffffff"}},
        TranslateCase{"ShowingAgainAfterAHideRunsFramesAgain",
                      {Raw(CxRawInput::Shown), Raw(CxRawInput::Hidden), Raw(CxRawInput::Shown)},
                      0,
                      {"Size:3", "Size:0"}},
        TranslateCase{"MinimizingDeactivates",
                      {Raw(CxRawInput::FocusGained), Raw(CxRawInput::Minimized), Raw(CxRawInput::Restored)},
                      0,
                      {"ActivateApp:1", "Activate:1", "Size:1", "ActivateApp:0", "Activate:0", "Size:0"}}),
    [](const testing::TestParamInfo<TranslateCase>& info) { return info.param.name; });

// With activateOnShow set, Shown alone yields the same ActivateApp/Activate pair that FocusGained
// gives; without it, Shown alone yields nothing.
TEST(CxInputTranslator, ShowingActivatesOnDriversWithoutFocusEvents) {
  EXPECT_EQ(TranslateAll({Raw(CxRawInput::Shown)}, 0, true), (std::vector<std::string>{"ActivateApp:1", "Activate:1"}));
  EXPECT_TRUE(TranslateAll({Raw(CxRawInput::Shown)}, 0, false).empty());
}

TEST(CxInputTranslator, DroppedFilesArriveAsOneMessage) {
  CxInputTranslator translator;
  CxMessageQueue queue;
  // Each DropFile only collects its path; nothing reaches the queue until DropComplete arrives.
  for (const char* path : {"/a/one.txt", "/b/tw\xc3\xb6.png"}) {
    CxRawInput drop;
    drop.kind = CxRawInput::DropFile;
    drop.text = path;
    translator.Translate(drop, &queue);
  }
  CxRawInput done;
  done.kind = CxRawInput::DropComplete;
  // DropComplete hands over every collected path as a single DropFiles message.
  translator.Translate(done, &queue);
  CxMessage message;
  ASSERT_TRUE(queue.PopOne(&message));
  EXPECT_EQ(message.kind, CxMessage::DropFiles);
  EXPECT_EQ(message.files.size(), 2u);
  EXPECT_FALSE(queue.PopOne(&message));
}

TEST(CxMessageQueue, FlushKeepsWindowStateMessages) {
  CxMessageQueue queue;
  for (CxMessage::Kind kind : {CxMessage::Paint, CxMessage::ActivateApp, CxMessage::KeyDown, CxMessage::LDown,
                               CxMessage::Close, CxMessage::Size})
    queue.Push([&] {
      CxMessage m;
      m.kind = kind;
      return m;
    }());
  // Of Paint, ActivateApp, KeyDown, LDown, Close and Size, only ActivateApp, Close and Size
  // remain, still in push order.
  queue.FlushFlushable();
  std::vector<CxMessage::Kind> kinds;
  CxMessage message;
  while (queue.PopOne(&message)) kinds.push_back(message.kind);
  EXPECT_EQ(kinds, (std::vector<CxMessage::Kind>{CxMessage::ActivateApp, CxMessage::Close, CxMessage::Size}));
}
