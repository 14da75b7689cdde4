/*
 * Checks the key-name table and the key-binding list built on it. ElkKeyNames gives the fixed
 * table, and ElkKeyCodeFromName and ElkKeyNameFromCode look names and codes up in either
 * direction. CxKeyBindList maps names to command strings, either one bind at a time or from a
 * section of a CxOptions text. Codes combine a base key with Alt at 0x10000000 or Ctrl at
 * 0x20000000.
 */
#include "base/CxKeyCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/CxOptions.h"

// The groups lie back to back. Ten digits start at 0 and 26 letters at 10, followed by three
// entries from PLUS at 36. Alt letters start at 39, Ctrl letters at 65, twelve F keys at 91, Alt F
// keys at 103 and ten Alt digits at 115. Named keys run from 125 to CTRL, the last entry at 144.
TEST(CxKeyNames, TableHas145UniqueNamesInSearchOrder) {
  const std::vector<CxKeyName>& names = ElkKeyNames();
  ASSERT_EQ(names.size(), 145u);
  std::set<std::string> unique;
  for (const CxKeyName& entry : names) unique.insert(entry.name);
  EXPECT_EQ(unique.size(), 145u);
  EXPECT_STREQ(names.front().name, "0");
  EXPECT_STREQ(names[10].name, "A");
  EXPECT_STREQ(names[36].name, "PLUS");
  EXPECT_STREQ(names[39].name, "ALT_A");
  EXPECT_STREQ(names[65].name, "CTRL_A");
  EXPECT_STREQ(names[91].name, "F1");
  EXPECT_STREQ(names[103].name, "ALT_F1");
  EXPECT_STREQ(names[115].name, "ALT_0");
  EXPECT_STREQ(names[125].name, "TAB");
  EXPECT_STREQ(names.back().name, "CTRL");
}

struct KeyCase {
  const char* name;
  int code;
};

class KeyNameCodes : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyNameCodes, NameGivesCode) {
  int code = -1;
  // Lookup ignores case, so "z" and "ctrl_q" give the upper-case codes.
  ASSERT_TRUE(ElkKeyCodeFromName(GetParam().name, &code)) << GetParam().name;
  EXPECT_EQ(code, GetParam().code) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyNameCodes,
    testing::Values(KeyCase{"0", '0'}, KeyCase{"9", '9'}, KeyCase{"A", 'A'}, KeyCase{"z", 'Z'},
                    KeyCase{"PLUS", 43}, KeyCase{"MINUS", 45}, KeyCase{"PERIOD", 46},
                    KeyCase{"ALT_A", 0x10000000 + 'A'}, KeyCase{"alt_z", 0x10000000 + 'Z'},
                    KeyCase{"CTRL_A", 0x20000000 + 'A'}, KeyCase{"ctrl_q", 0x20000000 + 'Q'},
                    KeyCase{"F1", 257}, KeyCase{"f5", 261}, KeyCase{"F12", 268},
                    KeyCase{"ALT_F4", 0x10000000 + 260}, KeyCase{"ALT_0", 0x10000000 + '0'},
                    KeyCase{"ALT_9", 0x10000000 + '9'}, KeyCase{"TAB", 9}, KeyCase{"PAUSE", 19},
                    KeyCase{"ESC", 27}, KeyCase{"BACK", 8}, KeyCase{"ENTER", 13}, KeyCase{"SPACE", 32},
                    KeyCase{"END", 270}, KeyCase{"HOME", 271}, KeyCase{"LEFT", 272}, KeyCase{"RIGHT", 273},
                    KeyCase{"UP", 274}, KeyCase{"DOWN", 275}, KeyCase{"INS", 276}, KeyCase{"DEL", 277},
                    KeyCase{"ALT_UP", 0x10000000 + 274}, KeyCase{"ALT_DOWN", 0x10000000 + 275},
                    KeyCase{"PAGEUP", 278}, KeyCase{"PAGEDOWN", 279}, KeyCase{"SCROLL_LOCK", 280},
                    KeyCase{"CTRL", 0x20000000}));

TEST(CxKeyNames, UnknownNamesAndReverseLookup) {
  // Each failed lookup must leave code at its sentinel 7, so a miss never writes the output.
  int code = 7;
  EXPECT_FALSE(ElkKeyCodeFromName("F13", &code));
  EXPECT_FALSE(ElkKeyCodeFromName("", &code));
  EXPECT_FALSE(ElkKeyCodeFromName(nullptr, &code));
  EXPECT_EQ(code, 7);
  EXPECT_STREQ(ElkKeyNameFromCode(261), "F5");
  EXPECT_STREQ(ElkKeyNameFromCode(0x10000000 + 'Q'), "ALT_Q");
  EXPECT_EQ(ElkKeyNameFromCode(12345), nullptr);
}

TEST(CxKeyBinds, BindReplacesUnbindRemovesAndLowerCaseFindsUpper) {
  CxKeyBindList binds;
  EXPECT_TRUE(binds.Bind("f5", "ScreenCapture()"));  // names ignore case
  EXPECT_FALSE(binds.Bind("NOPE", "x"));
  EXPECT_TRUE(binds.Bind("Q", "Quit()"));
  EXPECT_TRUE(binds.Bind("F5", "Other()"));  // replaces the first bind of F5
  ASSERT_EQ(binds.Count(), 2);
  // After the rebind, F5 sits behind Quit(), so replacing a bind moves it to the tail instead of
  // keeping its old slot.
  EXPECT_EQ(binds.Binds().Head()->Value()->m_command.str(), "Quit()");
  EXPECT_EQ(binds.Find(261)->m_command.str(), "Other()");
  EXPECT_EQ(binds.Find('q')->m_command.str(), "Quit()");  // lower case finds the upper-case bind
  EXPECT_EQ(binds.Find('Q')->m_command.str(), "Quit()");
  EXPECT_EQ(binds.Find(262), nullptr);

  EXPECT_TRUE(binds.Bind("ALT_X", "AltX()"));
  // An Alt code built with a lower-case letter still finds the upper-case ALT_X bind.
  EXPECT_EQ(binds.Find(0x10000000 + 'x')->m_command.str(), "AltX()");
  EXPECT_TRUE(binds.UnBind("alt_x"));
  // The second unbind fails because the entry is already gone.
  EXPECT_FALSE(binds.UnBind("ALT_X"));
  EXPECT_FALSE(binds.UnBind("bogus"));
  binds.UnBindAll();
  EXPECT_EQ(binds.Count(), 0);
}

TEST(CxKeyBinds, LoadTakesTheSectionInFileOrder) {
  CxOptions options;
  const std::string text =
      "[Engine.Game.KeyBinds]\nF5=ScreenCapture()\nbogus=ignored()\nctrl_s=Save()\nF5=Second()\n[Other]\nF6=x\n";
  options.LoadFromText(text.data(), text.size());
  CxKeyBindList binds;
  binds.Bind("F9", "old()");
  // Load drops the earlier F9 bind and skips the bogus name. The second F5 line replaces the
  // first, which leaves CTRL_S at the head with F5 after it, and ignores the [Other] section.
  binds.Load(options);
  ASSERT_EQ(binds.Count(), 2);
  EXPECT_EQ(binds.Binds().Head()->Value()->m_key, 0x20000000 + 'S');
  EXPECT_EQ(binds.Find(261)->m_command.str(), "Second()");
  EXPECT_EQ(binds.Find(265), nullptr);  // unbound first
  // A section name that isn't in the options still empties the list.
  binds.Load(options, "Missing");
  EXPECT_EQ(binds.Count(), 0);
}
