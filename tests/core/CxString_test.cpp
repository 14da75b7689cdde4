/*
 * Checks the bounds rules of CxString: At gives 0 outside the text, and building, appending and
 * formatting all stop at CxString::kMaxLength. Format returns longer results whole while they stay
 * under that limit. Comparison without case leaves bytes above 127 unfolded, and a table test
 * checks ElkIsLegalUTF8 on byte strings.
 */
#include "core/CxString.h"

#include <gtest/gtest.h>

#include <string>

TEST(CxString, ReadingPastTheEndGivesZero) {
  CxString text("ab");
  EXPECT_EQ(text.At(0), 'a');
  EXPECT_EQ(text.At(2), 0);
  // A negative index also gives 0 instead of reading before the text.
  EXPECT_EQ(text.At(-1), 0);
  EXPECT_EQ(CxString().At(0), 0);
}

TEST(CxString, LengthNeverPassesTheLimit) {
  const std::string big(40000, 'x');
  EXPECT_EQ(CxString(big).Length(), CxString::kMaxLength);
  EXPECT_EQ(CxString::Format("%s", big.c_str()).Length(), CxString::kMaxLength);
  // 32760 bytes, plus 10 appended and 5 formatted digits, asks for 32775; the result stops at the
  // limit, so kMaxLength is at most 32775.
  CxString grown(std::string(32760, 'y'));
  grown += "0123456789";
  grown.AppendFormat("%d", 12345);
  EXPECT_EQ(grown.Length(), CxString::kMaxLength);
}

TEST(CxString, FormatsLongTextsWhole) {
  const std::string part(3000, 'z');
  // 3000 + 1 + 3000 = 6001 bytes, all returned.
  EXPECT_EQ(CxString::Format("%s-%s", part.c_str(), part.c_str()).Length(), 6001);
}

TEST(CxString, ComparesWithAndWithoutCase) {
  EXPECT_TRUE(CxString("MainMenu").EqualsNoCase("mainmenu"));
  EXPECT_FALSE(CxString("MainMenu").Equals("mainmenu"));
  EXPECT_LT(CxString("abc").CompareNoCase("ABD"), 0);
  // Bytes above 127 are not folded.
  EXPECT_NE(ElkCompareNoCase("\xc3\xa9", "\xc3\x89"), 0);
}

TEST(CxString, LegalUtf8) {
  struct Case {
    const char* bytes;
    bool legal;
  };
  const Case cases[] = {
      {"plain", true},         {"caf\xc3\xa9", true},      {"\xe2\x82\xac", true},     {"\xf0\x9f\x98\x80", true},
      {"\xc3", false},         {"\xc0\xaf", false},        {"\xed\xa0\x80", false},    {"\xf4\x90\x80\x80", false},
      {"\x80", false},         {"\xe2\x82", false},        {"", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ElkIsLegalUTF8(c.bytes, std::char_traits<char>::length(c.bytes)), c.legal) << c.bytes;
}
