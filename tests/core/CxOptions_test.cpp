/*
 * Checks the INI-style option store. It covers how LoadFromText splits text into sections, keys,
 * values and comments, what the typed getters return for odd or missing values, and how ToText,
 * Save and the destructor write a store back. It also covers files with a UTF-8 byte-order mark,
 * UTF-16 files, missing files and files that cannot be written. Most tests load text and read it
 * back through FindVariable or a getter. File tests work in a TempDir, and ErrorRecorder and
 * LogCapture collect the reports and log lines so they can be counted.
 */
#include "core/CxOptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/TestSupport.h"

namespace {

// Passes the string's own size, so text with embedded NUL bytes or without a final newline reaches
// the parser as given.
void FromText(CxOptions& options, const std::string& text) { options.LoadFromText(text.data(), text.size()); }

}  // namespace

// Each case: a file, then a string query (section, key) and its expected value.
struct ParseCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* expected;  // nullptr: the key must be missing
};

class OptionsParsing : public testing::TestWithParam<ParseCase> {};

TEST_P(OptionsParsing, ReadsAsTheFormatSays) {
  const ParseCase& c = GetParam();
  CxOptions options;
  // The length stops at the terminating NUL, like strlen, so the parser sees exactly the case's
  // text.
  options.LoadFromText(c.file, std::char_traits<char>::length(c.file));
  // Gives nullptr for an absent section or key, which is what the missing-key cases expect.
  CxOptionVariable* variable = options.FindVariable(c.section, c.key);
  if (!c.expected) {
    EXPECT_EQ(variable, nullptr);
  } else {
    // ASSERT ends the test on nullptr, so the dereference below only runs on a found variable.
    ASSERT_NE(variable, nullptr);
    EXPECT_STREQ(variable->m_value.c_str(), c.expected);
  }
}

// A ';' ends the value wherever it falls, and a '[' opens a section only in the first column. Text
// after ']' is ignored, and an unclosed header keeps its '[' in the name, so the section is
// "[Open". The first copy of a repeated section hides the later copy and its keys. A value keeps
// every '=' after the first one. Keys lose trailing blanks but keep leading ones. Lines may end in
// LF, CR LF or a bare CR. The name field becomes each test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsParsing,
    testing::Values(
        ParseCase{"CommentAfterValue", "[S]\na = 1 ; note\n", "S", "a", "1"},
        ParseCase{"CommentInsideValue", "[S]\na=b;c\n", "S", "a", "b"},
        ParseCase{"IndentedHeaderIsNotAHeader", "[S]\n  [T]\nk=1\n", "S", "k", "1"},
        ParseCase{"IndentedHeaderFindsNoSection", "  [T]\nk=1\n", "T", "k", nullptr},
        ParseCase{"TextAfterClosingBracket", "[Engine] trailing words\nk=v\n", "Engine", "k", "v"},
        ParseCase{"RepeatedSectionFirstWins", "[S]\nk=1\n[S]\nk=2\nonly=3\n", "S", "k", "1"},
        ParseCase{"RepeatedSectionHidesSecondCopy", "[S]\nk=1\n[S]\nonly=3\n", "S", "only", nullptr},
        ParseCase{"EmptyValue", "[S]\nk=\n", "S", "k", ""},
        ParseCase{"KeyTrailingBlanksDropped", "[S]\nkey \t=  v  \t\n", "S", "key", "v"},
        ParseCase{"LeadingBlanksOfKeyKept", "[S]\n  key=v\n", "S", "  key", "v"},
        ParseCase{"LineStartingWithEqualsIgnored", "[S]\n=v\n", "S", "", nullptr},
        ParseCase{"ValueKeepsLaterEquals", "[S]\nk=a=b\n", "S", "k", "a=b"},
        ParseCase{"LineBeforeAnySectionIgnored", "k=1\n[S]\n", "S", "k", nullptr},
        ParseCase{"CaseIgnoredForSectionsAndKeys", "[Engine.Game]\nRoomStackSize=4\n", "engine.game", "ROOMSTACKSIZE",
                  "4"},
        ParseCase{"CrlfEndings", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "w"},
        ParseCase{"CarriageReturnsOnly", "[S]\rk=v\r", "S", "k", "v"},
        ParseCase{"NoFinalNewline", "[S]\nk=last", "S", "k", "last"},
        ParseCase{"HeaderWithoutCloseBracket", "[Open\nk=v\n", "[Open", "k", "v"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(CxOptions, TypedQueriesAndTheirOddCases) {
  CxOptions options;
  // One key per odd case; each expectation below reads one of them.
  FromText(options, 
      "[T]\nempty=\nbool=true\nbool2=2\npoint=640\npoint2=3,-4\nvec=1.5,2\nrect=1, 2, x, 4\nlist=1, 2,,x3\n"
      "num= -12abc\nflt=2.5e1z\nbig=99999999999\n");
  EXPECT_EQ(options.GetInt("T", "empty", 7), 0);  // present but empty: 0, not the default
  EXPECT_EQ(options.GetInt("T", "missing", 7), 7);
  // Leading blanks are skipped and scanning stops at the first non-digit, so " -12abc" gives -12.
  EXPECT_EQ(options.GetInt("T", "num", 0), -12);
  // 99999999999 is beyond int range and comes back clamped to INT_MAX rather than wrapped.
  EXPECT_EQ(options.GetInt("T", "big", 0), 2147483647);
  // "true" gives false even with a default of true, while "2" gives true, so only a number counts
  // here.
  EXPECT_FALSE(options.GetBool("T", "bool", true));
  EXPECT_TRUE(options.GetBool("T", "bool2", false));
  // The exponent is read and the trailing 'z' ignored: 2.5e1z gives 25.
  EXPECT_FLOAT_EQ(options.GetFloat("T", "flt", 0.0f), 25.0f);

  CxPoint point;
  // "640" fills the first part and the missing second part becomes 0; the default {1, 1} is not
  // used because the key exists.
  options.GetPoint("T", "point", &point, CxPoint{1, 1});
  EXPECT_EQ(point, (CxPoint{640, 0}));
  options.GetPoint("T", "point2", &point, CxPoint{});
  EXPECT_EQ(point, (CxPoint{3, -4}));

  CxVec3 vec;
  // Missing trailing parts become 0: "1.5,2" leaves the third part 0, not the default's 9.
  options.GetVector("T", "vec", &vec, CxVec3{9, 9, 9});
  EXPECT_EQ(vec, (CxVec3{1.5f, 2.0f, 0.0f}));

  // Starts from values other than the default, so the check can see which parts GetRect leaves
  // alone.
  CxRect rect{10, 20, 30, 40};
  // "1, 2, x, 4" sets the first two parts to 1 and 2, then stops at 'x'; the 4 after it is never
  // read, so the last two parts stay 30 and 40.
  options.GetRect("T", "rect", &rect, CxRect{});
  EXPECT_EQ(rect, (CxRect{1, 2, 30, 40}));  // parts after the one that does not scan keep their values
  options.GetRect("T", "missing", &rect, CxRect{5, 6, 7, 8});
  EXPECT_EQ(rect, (CxRect{5, 6, 7, 8}));

  CxArray<int> list;
  // Returns 0 and yields one item per comma-separated part: "1, 2,,x3" gives four items, and both
  // the empty part and the part starting with 'x' become 0.
  EXPECT_EQ(options.GetIntList("T", "list", &list), 0);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  EXPECT_EQ(list[2], 0);
  EXPECT_EQ(list[3], 0);
  // An empty value clears the list instead of keeping the four items from before.
  options.GetIntList("T", "empty", &list);
  EXPECT_TRUE(list.IsEmpty());

  char buffer[4];
  options.GetString("T", "point2", buffer, "", sizeof buffer);
  EXPECT_STREQ(buffer, "3,-");  // cut to size − 1 and terminated
}

TEST(CxOptions, WritingKeepsOrderAndSeparatesSectionsByOneBlankLine) {
  CxOptions options;
  // Comments, blanks around '=' and extra empty lines are not kept; ToText writes only headers and
  // key=value lines, with one blank line between sections.
  FromText(options, "; header comment\n[A]\nx = 1 ; c\n\n\n[B]\ny=2\n");
  // A section that does not exist yet is appended after the existing ones.
  options.SetString("New", "k", "v");
  // AddString keeps the existing x and puts a second x directly after it.
  options.AddString("A", "x", "again");
  CxArray<int> list;
  list.Add(3);
  list.Add(-1);
  // SetIntList joins items with ", ", so 3 and -1 become "3, -1", and returns 0.
  EXPECT_EQ(options.SetIntList("B", "list", &list), 0);
  CxArray<int> none;
  // An empty list still writes its key, with an empty value.
  options.SetIntList("B", "none", &none);
  EXPECT_EQ(options.ToText(), "[A]\nx=1\nx=again\n\n[B]\ny=2\nlist=3, -1\nnone=\n\n[New]\nk=v\n");
}

// A key of blanks alone is no key, like a line starting with "=": kept, it
// would be written as such a line and lost on the next read.
TEST(CxOptions, AKeyOfBlanksIsSkippedSoWhatIsWrittenReadsBack) {
  CxOptions options;
  // Both blank-only keys are dropped at load, so only k is written.
  FromText(options, "[A]\n =1\n\t=2\nk=3\n");
  EXPECT_EQ(options.ToText(), "[A]\nk=3\n");
}

TEST(CxOptions, SetIntListWithoutArgumentsIsError16) {
  ErrorRecorder errors(true);
  CxOptions options;
  // A null key and list give 16 and leave the store not dirty.
  EXPECT_EQ(options.SetIntList("S", nullptr, nullptr), 16);
  EXPECT_FALSE(options.IsDirty());
}

TEST(CxOptions, RemovingKeysAndSections) {
  CxOptions options;
  FromText(options, "[A]\nx=1\nx=2\n[B]\ny=2\n");
  // Key names match without case, and only the first of the two x entries goes, so x=2 is what is
  // found next.
  options.RemoveKey("A", "X");
  EXPECT_STREQ(options.FindVariable("A", "x")->m_value.c_str(), "2");
  // Section names match without case too; the removal marks the store dirty and the written text
  // keeps only [B].
  options.RemoveSection("a");
  EXPECT_EQ(options.FindSection("A"), nullptr);
  EXPECT_TRUE(options.IsDirty());
  EXPECT_EQ(options.ToText(), "[B]\ny=2\n");
}

TEST(CxOptions, ExportModeStoresTheDefaultsAskedFor) {
  CxOptions options;
  // Export=1 under [OptionController] switches on export mode, in which a getter asked for an
  // absent key stores the default it was given.
  FromText(options, "[OptionController]\nExport=1\n");
  EXPECT_TRUE(options.IsExport());
  options.GetInt("Engine", "MaxErrorCount", 3);
  CxRect rect;
  // A rect default is stored in the same ", "-separated form that SetIntList writes.
  options.GetRect("Engine.Window", "Rect", &rect, CxRect{0, 0, 799, 599});
  EXPECT_STREQ(options.FindVariable("Engine", "MaxErrorCount")->m_value.c_str(), "3");
  EXPECT_STREQ(options.FindVariable("Engine.Window", "Rect")->m_value.c_str(), "0, 0, 799, 599");
}

TEST(CxOptions, WalksSectionsAndVariablesInFileOrder) {
  CxOptions options;
  FromText(options, "[Keys]\nF5=a\nF6=b\n[Other]\n");
  std::string walked;
  // The section name is passed again on each NextVariable call while the loop itself keeps no
  // cursor, so the walk position lives in the store; "keys" finds [Keys] without case.
  for (CxOptionVariable* v = options.FirstVariable("keys"); v; v = options.NextVariable("keys"))
    walked += v->m_name.str() + "=" + v->m_value.str() + ";";
  EXPECT_EQ(walked, "F5=a;F6=b;");
  CxString name;
  std::string names;
  // Section names come back with their brackets, in file order.
  for (bool more = options.FirstSectionName(&name); more; more = options.NextSectionName(&name)) names += name.str();
  EXPECT_EQ(names, "[Keys][Other]");
}

TEST(CxOptions, FileRoundTripAndUnchangedFilesAreNotRewritten) {
  TempDir dir;
  // Already in the exact form ToText writes, so a rewrite of this store gives the same bytes.
  const std::string canonical = "[Engine]\nMaxErrorCount=3\n\n[Engine.Window]\nRect=0, 0, 799, 599\n";
  const std::string path = dir.Write("canonical.ini", canonical);
  {
    CxOptions options(path.c_str());
    EXPECT_EQ(options.GetError(), 0);
    EXPECT_FALSE(options.IsDirty());
    options.SetString("Engine", "MaxErrorCount", "3");  // same value, but a change
  }
  // The bytes are unchanged whether or not the destructor wrote, because the store's written text
  // equals the original.
  EXPECT_EQ(dir.Read("canonical.ini"), canonical);

  // A hand-written file that nobody changes keeps its comments and spacing.
  const std::string handWritten = "; mine\n[A]\nx = 1   ; keep\n";
  const std::string other = dir.Write("hand.ini", handWritten);
  { CxOptions options(other.c_str()); }
  EXPECT_EQ(dir.Read("hand.ini"), handWritten);

  // A changed store is written on destruction.
  {
    CxOptions options(other.c_str());
    options.SetInt("A", "y", 2);
  }
  // After a change the whole file is rewritten from the store: the leading comment, the spaces
  // around '=' and the inline comment are gone.
  EXPECT_EQ(dir.Read("hand.ini"), "[A]\nx=1\ny=2\n");
}

TEST(CxOptions, MissingFileIs9AndLeavesDefaults) {
  TempDir dir;
  ErrorRecorder errors;
  CxOptions options;
  // Load gives 9 for a file that does not exist and leaves the store empty, so getters return
  // their defaults.
  EXPECT_EQ(options.Load(dir.File("absent.ini").c_str()), 9);
  EXPECT_EQ(options.GetInt("Engine", "MaxErrorCount", 3), 3);
  // An empty path gives the same 9.
  EXPECT_EQ(options.Load(""), 9);
}

TEST(CxOptions, BadInputLoadsWithoutLosingReadableKeys) {
  TempDir dir;
  std::string garbage = "[Good]\nfirst=1\n";
  // Because 7919 is odd, the low byte of i*7919 runs through all 256 values in each run of 256 i.
  // Every byte value, NUL, CR and LF included, therefore appears 16 times in the noise.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
  // A second [Good] header after the noise; the first copy still answers first=1.
  garbage += "\n[Good]\n";
  // The huge value is cut to CxString::kMaxLength, and the key on the following line is still
  // read.
  garbage += "\n[Later]\nhuge=" + std::string(10 * 1024 * 1024, 'v') + "\nafter=2";  // 10 MB line, no final newline
  // The value holds a NUL, and reading stops there, so k reads "a".
  static const char kNul[] = "\r\n[Nul]\r\nk=a\0b\r\n";
  // sizeof kNul - 1 drops only the array's own terminator and keeps the inner NUL in the file.
  garbage += std::string(kNul, sizeof kNul - 1);
  const std::string path = dir.Write("bad.ini", garbage);

  CxOptions options(path.c_str());
  // Load still ends with error 0 despite the noise.
  EXPECT_EQ(options.GetError(), 0);
  EXPECT_EQ(options.GetInt("Good", "first", 0), 1);
  EXPECT_EQ(options.GetString("Later", "huge").Length(), CxString::kMaxLength);
  EXPECT_EQ(options.GetInt("Later", "after", 0), 2);
  EXPECT_STREQ(options.GetString("Nul", "k").c_str(), "a");
}

TEST(CxOptions, UnwritableFileReportsAndLosesNothing) {
  TempDir dir;
  const std::string original = "[A]\nx=1\n";
  // Write creates the locked folder; mode 0500 then leaves its owner read and search but no write,
  // so no new file can be made in it.
  const std::string path = dir.Write("locked/opts.ini", original);
  ::chmod((dir.Path() + "locked").c_str(), 0500);
  // This path runs through a regular file as if it were a folder, so nothing can be created there
  // by any user, root included.
  const std::string blocked = dir.Write("notafolder", "plain file") + "/opts.ini";

  for (const std::string& target : {path, blocked}) {
    if (geteuid() == 0 && target == path) continue;  // root ignores the folder's permissions
    ErrorRecorder errors(true);
    CxOptions options;
    options.Load(target.c_str());
    options.SetNoExistenceCheck(true);
    // The store is pointed at the target, and the change below marks it dirty so that Save has
    // something to write.
    options.SetFilePath(target.c_str());
    options.SetString("A", "y", "2");
    // Save fails with a nonzero code and exactly one report, and the store keeps both the dirty
    // mark and the new value.
    EXPECT_NE(options.Save(), 0) << target;
    EXPECT_EQ(errors.Reports().size(), 1u);
    EXPECT_TRUE(options.IsDirty()) << "the change must survive a failed save";
    EXPECT_EQ(options.GetInt("A", "y", 0), 2);
  }
  ::chmod((dir.Path() + "locked").c_str(), 0700);
  // The failed save left the original file as it was.
  EXPECT_EQ(dir.Read("locked/opts.ini"), original);
}

// Files saved by Windows editors: a UTF-8 byte-order mark reads like the
// same file without it and is written back; UTF-16 is refused and left alone.
TEST(CxOptions, AUtf8ByteOrderMarkIsSkippedAndWrittenBack) {
  TempDir dir;
  ErrorRecorder errors;
  const std::string bom = "\xEF\xBB\xBF";
  // One text is already in written form; the other has CR LF ends, blanks and a comment, so it
  // also checks that the mark does not change how the rest parses.
  for (const std::string& text : {std::string("[Engine]\nMaxErrorCount=3\n\n[Engine.Window]\nRect=0, 0, 799, 599\n"),
                                  std::string("[Engine]\r\nMaxErrorCount = 3 ; notepad\r\n[Engine.Window]\r\n"
                                              "Rect=0, 0, 799, 599\r\n")}) {
    // The same text loaded without the mark is the reference for what the marked file must read
    // and write as.
    CxOptions plain;
    plain.LoadFromText(text.data(), text.size());
    const std::string path = dir.Write("bom.ini", bom + text);
    {
      CxOptions options(path.c_str());
      EXPECT_EQ(options.GetError(), 0);
      EXPECT_TRUE(options.HasUtf8Bom());
      // Two sections, not three: the mark does not turn the first header line into a non-header.
      EXPECT_EQ(options.SectionCount(), 2);
      EXPECT_EQ(options.GetInt("Engine", "MaxErrorCount", 0), 3);  // the first section is not hidden
      EXPECT_EQ(options.ToText(), plain.ToText());
      options.SetString("Engine", "MaxErrorCount", "3");  // same value, but a change
    }
    // The rewrite puts the three-byte mark back in front of the written text.
    EXPECT_EQ(dir.Read("bom.ini"), bom + plain.ToText());
    {
      CxOptions options(path.c_str());
      options.SetInt("Engine", "MaxErrorCount", 5);
    }
    plain.SetInt("Engine", "MaxErrorCount", 5);
    // After a real change the mark comes first as well, and the rest matches the plain store with
    // the same change.
    EXPECT_EQ(dir.Read("bom.ini"), bom + plain.ToText());
  }
  // A file without the mark is not given one.
  const std::string path = dir.Write("plain.ini", "[A]\nx=1\n");
  {
    CxOptions options(path.c_str());
    EXPECT_FALSE(options.HasUtf8Bom());
    options.SetInt("A", "x", 2);
  }
  EXPECT_EQ(dir.Read("plain.ini"), "[A]\nx=2\n");
}

TEST(CxOptions, Utf16FilesAreRefusedNamedInTheLogAndNeverOverwritten) {
  TempDir dir;
  // "[A]\r\nx=1\r\n" as Notepad's "Unicode" and "Unicode big endian" write it.
  std::string little = "\xFF\xFE", big = "\xFE\xFF";
  // Each ASCII byte is paired with a zero byte, after it for the little-endian copy and before it
  // for the big-endian one, behind the matching mark.
  for (char c : std::string("[A]\r\nx=1\r\n")) {
    little += c, little += '\0';
    big += '\0', big += c;
  }
  for (const std::string& bytes : {little, big}) {
    const std::string path = dir.Write("wide.ini", bytes);
    ErrorRecorder errors;
    LogCapture log;
    {
      CxOptions options;
      // Load refuses with 10 and keeps no sections.
      EXPECT_EQ(options.Load(path.c_str()), 10);
      EXPECT_EQ(options.SectionCount(), 0);
      // The log line names the refused file by its path.
      EXPECT_TRUE(log.Contains("Options file " + path + " is UTF-16 text"));
      options.SetInt("A", "x", 2);
      // Save returns 0 for the refused file, yet the check below finds its bytes unchanged.
      EXPECT_EQ(options.Save(), 0);
    }
    EXPECT_EQ(dir.Read("wide.ini"), bytes);
    // Only the refusal reaches the log; the SetInt and Save add no lines.
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}
