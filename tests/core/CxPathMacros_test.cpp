/*
 * Checks the path helpers. ElkSplitPathMacro separates a leading "<...>" mount name from the rest
 * of a path, and ElkNormalizeMountName turns that rest into a slash-separated name or refuses it.
 * ElkHasZipSuffix tests for a ".zip" ending, and ElkWildcardMatch matches names against patterns.
 * Each helper has a parameterised suite whose cases carry their expected results, plus single
 * tests for embedded NULs and the length limit.
 */
#include "core/CxPathMacros.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CxWildcard.h"

struct SplitCase {
  const char* name;
  const char* path;
  const char* macro;
  const char* rest;
};

class PathMacroSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(PathMacroSplit, TakesTheTextUpToTheFirstCloseBracket) {
  const SplitCase& c = GetParam();
  std::string macro, rest;
  // Every case splits successfully; a path without a leading macro gives an empty macro and the
  // whole path as the rest.
  ASSERT_TRUE(ElkSplitPathMacro(c.path, &macro, &rest));
  EXPECT_EQ(macro, c.macro);
  EXPECT_EQ(rest, c.rest);
}

// A macro is taken only when the path starts with '<' and a '>' follows. The text up to and
// including the first '>' is the macro, so "<A><B>x" keeps "<B>" in the rest. A bracket later in
// the path, or one never closed, leaves the macro empty. The macro keeps its case as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathMacroSplit,
    testing::Values(SplitCase{"Plain", "<InstallPath>COMMON/fx_files.ini", "<InstallPath>", "COMMON/fx_files.ini"},
                    SplitCase{"LowerCaseDefault", "<default>dating.log", "<default>", "dating.log"},
                    SplitCase{"MacroOnly", "<AppData>", "<AppData>", ""},
                    SplitCase{"NoMacro", "Scripts\\topTen.ini", "", "Scripts\\topTen.ini"},
                    SplitCase{"UnclosedBracketIsNoMacro", "<Install/x.png", "", "<Install/x.png"},
                    SplitCase{"SecondMacroStaysInTheName", "<A><B>x", "<A>", "<B>x"},
                    SplitCase{"BracketLaterIsNoMacro", "a<b>c", "", "a<b>c"},
                    SplitCase{"Empty", "", "", ""}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(PathMacros, TextWithANulIsRefused) {
  // The array holds a NUL with more path after it, which a reading that stops at NUL would never
  // see.
  const char text[] = "<A>ok.png\0../../etc/passwd";
  std::string macro, rest;
  // Given the full length, bytes after the NUL included, the split refuses.
  EXPECT_FALSE(ElkSplitPathMacro(text, sizeof text - 1, &macro, &rest));
  CxMountName name;
  // text + 3 skips "<A>", and sizeof text - 4 removes those 3 bytes plus the final terminator,
  // leaving the rest with its inner NUL, which the normaliser refuses too.
  EXPECT_FALSE(ElkNormalizeMountName(text + 3, sizeof text - 4, &name));
}

struct NormalCase {
  const char* name;
  const char* input;
  const char* expected;  // nullptr: refused
  bool absolute;
};

class MountNames : public testing::TestWithParam<NormalCase> {};

TEST_P(MountNames, NormaliseOrRefuse) {
  const NormalCase& c = GetParam();
  CxMountName out;
  const bool ok = ElkNormalizeMountName(c.input, &out);
  if (!c.expected) {
    EXPECT_FALSE(ok) << c.input;
    return;
  }
  ASSERT_TRUE(ok) << c.input;
  EXPECT_EQ(out.name, c.expected);
  EXPECT_EQ(out.absolute, c.absolute);
}

// Backslashes become slashes, runs of slashes collapse, and "." components and a trailing slash
// drop out. A leading slash is removed and reported through absolute. A ".." component is refused
// whether it comes first, inside the path or after backslashes. Drive letters are refused, even
// when dots and slashes come before them, and so are names starting with two backslashes. Only a
// component that is exactly ".." counts, so "..." and "a..b" pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, MountNames,
    testing::Values(NormalCase{"Plain", "Common/a.png", "Common/a.png", false},
                    NormalCase{"Backslashes", "Scripts\\topTen.ini", "Scripts/topTen.ini", false},
                    NormalCase{"DoubleSlashesCollapse", "a//b///c", "a/b/c", false},
                    NormalCase{"DotComponentsDrop", "./a/./b/.", "a/b", false},
                    NormalCase{"LeadingSlashNamesTheRoot", "/MainMenu", "MainMenu", true},
                    NormalCase{"TrailingSlash", "Common/", "Common", false},
                    NormalCase{"Empty", "", "", false},
                    NormalCase{"DotDotRefused", "../secret.txt", nullptr, false},
                    NormalCase{"InnerDotDotRefused", "a/../../b", nullptr, false},
                    NormalCase{"BackslashDotDotRefused", "a\\..\\..\\b", nullptr, false},
                    NormalCase{"DotDotAloneRefused", "..", nullptr, false},
                    NormalCase{"DriveRefused", "C:/Windows/win.ini", nullptr, false},
                    NormalCase{"DriveBackslashRefused", "c:\\boot.ini", nullptr, false},
                    NormalCase{"DriveAfterDotsRefused", "/./C://.k/x", nullptr, false},
                    NormalCase{"UncRefused", "\\\\server\\share\\x", nullptr, false},
                    NormalCase{"ThreeDotsIsAName", ".../x", ".../x", false},
                    NormalCase{"DotDotInsideANameIsFine", "a..b/c..", "a..b/c..", false}),
    [](const testing::TestParamInfo<NormalCase>& info) { return info.param.name; });

TEST(PathMacros, OverlongNamesAreRefusedNotCut) {
  CxMountName out;
  // A name of exactly kElkMaxPath characters is accepted; one more is refused outright, not
  // shortened to fit.
  EXPECT_TRUE(ElkNormalizeMountName(std::string(kElkMaxPath, 'a').c_str(), &out));
  EXPECT_FALSE(ElkNormalizeMountName(std::string(kElkMaxPath + 1, 'a').c_str(), &out));
}

TEST(PathMacros, ZipSuffixIgnoresCase) {
  EXPECT_TRUE(ElkHasZipSuffix("pack.zip"));
  // The suffix is compared without case, and a macro in front makes no difference.
  EXPECT_TRUE(ElkHasZipSuffix("<InstallPath>PACK.ZIP"));
  // The suffix must end the string, so a trailing slash makes it fail.
  EXPECT_FALSE(ElkHasZipSuffix("pack.zip/"));
  // A bare "zip" has no dot and does not count.
  EXPECT_FALSE(ElkHasZipSuffix("zip"));
  EXPECT_FALSE(ElkHasZipSuffix(nullptr));
}

struct WildCase {
  const char* pattern;
  const char* text;
  bool matches;
};

class Wildcards : public testing::TestWithParam<WildCase> {};

TEST_P(Wildcards, Match) {
  const WildCase& c = GetParam();
  EXPECT_EQ(ElkWildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " vs " << c.text;
}

// '*' matches any run, empty or across '/', and '?' matches exactly one character. [a-c] matches a
// range and [!a-c] its complement. ';' separates alternatives, any of which may match. '`' makes
// the next character literal, and an unclosed '[' is a literal bracket. Matching ignores case.
// ";;" and the empty pattern match only empty text, and "*a*b*c*" needs a, b and c in that order.
INSTANTIATE_TEST_SUITE_P(Cases, Wildcards,
                         testing::Values(WildCase{"*", "anything.png", true}, WildCase{"*", "", true},
                                         WildCase{"*.png", "Menu_BG.PNG", true}, WildCase{"*.png", "a.tga", false},
                                         WildCase{"male??.xni", "male01.xni", true},
                                         WildCase{"male??.xni", "male1.xni", false},
                                         WildCase{"[a-c]*", "Bowling", true}, WildCase{"[a-c]*", "disco", false},
                                         WildCase{"[!a-c]*", "disco", true}, WildCase{"[!a-c]*", "casino", false},
                                         WildCase{"x[0-9][0-9]", "x42", true},
                                         WildCase{"*.png;*.tga", "cursor.TGA", true},
                                         WildCase{"*.png;*.tga", "cursor.bmp", false},
                                         WildCase{"a`*b", "a*b", true}, WildCase{"a`*b", "axb", false},
                                         WildCase{"a`;b", "a;b", true}, WildCase{"a`?", "a?", true},
                                         WildCase{"a`?", "ab", false}, WildCase{"[ab", "[ab", true},
                                         WildCase{"[ab", "a", false}, WildCase{";;", "", true},
                                         WildCase{";;", "x", false}, WildCase{"", "", true},
                                         WildCase{"", "x", false}, WildCase{"*a*b*c*", "xxaxxbxxcxx", true},
                                         WildCase{"*a*b*c*", "xxaxxcxxbxx", false},
                                         WildCase{"Common/*", "COMMON/sub/x.png", true}));
