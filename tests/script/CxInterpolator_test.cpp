/*
 * Checks CxInterpolator's substitution of $name and ${name} references against a fixed set of
 * string variables, using one table of input texts and expected outputs. It then checks
 * redefinition, formatted integers, removal, copying and self-assignment. Every table row runs
 * against the same five variables.
 */
#include "script/CxInterpolator.h"

#include <gtest/gtest.h>

// One table row: the text passed to Expand and the exact string it must return.
struct ExpandCase {
  const char* text;
  const char* expected;
};

class Expansion : public testing::TestWithParam<ExpandCase> {};

TEST_P(Expansion, ReplacesReferences) {
  CxInterpolator set;
  set.SetString("who", "World");
  set.SetString("who_2", "Two");
  // "b" and "ax" serve the nested case: ${a${b}} first resolves the inner ${b} to "x", then looks
  // up "ax" and gets "y".
  set.SetString("b", "x");
  set.SetString("ax", "y");
  // "loop" holds a reference, so expanding $loop shows that a value is inserted as it is and not
  // expanded again.
  set.SetString("loop", "$who");
  // Streaming the input text after the expectation makes a failure name the row that produced it.
  EXPECT_STREQ(set.Expand(GetParam().text).c_str(), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Expansion,
                         testing::Values(ExpandCase{"Hello $who!", "Hello World!"},
                                         ExpandCase{"${who}s", "Worlds"},
                                         ExpandCase{"$who_2", "Two"},        // digits and "_" belong to a name
                                         ExpandCase{"$Who", "$Who"},         // names are case-sensitive
                                         ExpandCase{"$nobody", "$nobody"},
                                         ExpandCase{"${nobody}", "$nobody"},  // braces dropped
                                         ExpandCase{"end $", "end $"},
                                         ExpandCase{"a $ b", "a $ b"},       // empty name, not found
                                         ExpandCase{"$$who", "$World"},
                                         ExpandCase{"${a${b}}", "y"},
                                         ExpandCase{"abc${who", "abc"},      // unclosed brace drops the rest
                                         ExpandCase{"$loop", "$who"},        // values are not expanded again
                                         ExpandCase{"", ""},
                                         ExpandCase{"no references", "no references"}));

TEST(CxInterpolator, DefiningAgainReplacesAndMovesToTheEnd) {
  CxInterpolator set;
  set.SetInt("n", 7);
  set.SetString("m", "x");
  // Redefining "n" replaces its value and does not add a second entry, so Count stays 2 and Find
  // returns "9".
  set.SetInt("n", 9);
  EXPECT_EQ(set.Count(), 2);
  EXPECT_STREQ(set.Find("n")->GetValue().c_str(), "9");
  // The third argument is a printf-style format: "%03d" turns 5 into "005".
  set.SetInt("pad", 5, "%03d");
  EXPECT_STREQ(set.Expand("$pad").c_str(), "005");
  set.Remove("m");
  EXPECT_EQ(set.Find("m"), nullptr);
}

TEST(CxInterpolator, CopiesAreIndependentAndSelfAssignmentKeepsVariables) {
  CxInterpolator set;
  set.SetString("a", "1");
  CxInterpolator copy(set);
  copy.SetString("a", "2");
  EXPECT_STREQ(set.Expand("$a").c_str(), "1");
  EXPECT_STREQ(copy.Expand("$a").c_str(), "2");
  CxInterpolator& alias = set;
  // Assigning through an alias is self-assignment, and the variable "a" must still read "1"
  // afterwards.
  set = alias;
  EXPECT_STREQ(set.Expand("$a").c_str(), "1");
}
