/*
 * Tests the movie driver registry: drivers registered by file extension, removed by a pattern, and
 * looked up when a movie is opened or its name is resolved. Each test begins and ends with every
 * driver unregistered, so no registration leaks from one test into the next. Every driver here
 * uses an open function that only records the name it was given and returns null, so the tests see
 * which name reached a driver without any decoding. Error codes and texts come from an
 * ErrorRecorder that collects the reports.
 */
#include "media/CxMovieDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

// Open functions that only note the name they were asked to open.
std::vector<std::string> g_opened;
// Always returns null, so every open through this driver fails after its name has been noted;
// g_opened therefore holds exactly the names that reached a driver.
std::unique_ptr<CxMovieDriver> NoteName(const char* fileName, int flags) {
  g_opened.push_back(fileName);
  return nullptr;
}

class MovieRegistry : public ::testing::Test {
protected:
  // Clearing with "*" before each test matters because the registry outlives any single test.
  void SetUp() override {
    ElkUnregisterMovieDrivers("*");
    g_opened.clear();
  }
  void TearDown() override { ElkUnregisterMovieDrivers("*"); }
};

TEST_F(MovieRegistry, UnregisteringByPatternFreesEntriesForNewDrivers) {
  ErrorRecorder errors;
  ElkRegisterMovieDriver(".bik", &NoteName, 0);
  ElkRegisterMovieDriver(".smk", &NoteName, 0);
  ElkRegisterMovieDriver(".apng", &NoteName, 0);
  // Two patterns separated by a semicolon; "?" stands for one character, so ".bik" and ".smk" go
  // and ".apng" stays. The freed entry keeps its index and reads as an empty extension, while the
  // count covers only live drivers.
  ElkUnregisterMovieDrivers("*.?ik;*.smk");
  EXPECT_EQ(ElkMovieDriverCount(), 1);
  EXPECT_STREQ(ElkMovieDriverExtension(0), "");
  EXPECT_STREQ(ElkMovieDriverExtension(2), ".apng");
  // The new driver takes the first freed index, 0, rather than being appended after ".apng".
  ElkRegisterMovieDriver(".new", &NoteName, 0);
  EXPECT_STREQ(ElkMovieDriverExtension(0), ".new");
}

TEST_F(MovieRegistry, OpeningReportsWhatIsMissing) {
  ErrorRecorder errors(true);
  // A null open function is accepted at registration and only reported on opening, with code 16. A
  // driver that returns nothing and an extension with no driver both give code 13 and the same
  // text.
  ElkRegisterMovieDriver(".bik", nullptr, 0);
  ElkRegisterMovieDriver(".smk", &NoteName, 0);
  struct Case {
    const char* name;
    int code;
    const char* text;
  } cases[] = {
      {"intro.bik", 16, "No Load function registered for 'intro.bik'"},
      {"intro.smk", 13, "No movie filter registered for 'intro.smk'"},  // the open function gave nothing
      {"intro.avi", 13, "No movie filter registered for 'intro.avi'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ElkOpenMovie(c.name, 0), nullptr);
    ASSERT_FALSE(errors.Reports().empty());
    EXPECT_EQ(errors.Reports().back().code, c.code);
    EXPECT_EQ(errors.Reports().back().text, c.text);
  }
  // Only the ".smk" open reached NoteName: ".bik" stopped at its missing function and ".avi" had
  // no driver.
  EXPECT_EQ(g_opened, std::vector<std::string>{"intro.smk"});
}

TEST_F(MovieRegistry, AMissingBinkOrSmackerFileOpensItsOpenFormatSibling) {
  ErrorRecorder errors(true);
  TempDir dir;
  dir.Write("dial.apng", "x");
  dir.Write("both.smk", "x");
  dir.Write("both.apng", "x");
  ElkRegisterMovieDriver(".bik", &NoteName, 0);
  ElkRegisterMovieDriver(".smk", &NoteName, 0);
  // The open-format extension needs its own driver for the sibling files to be opened at all.
  ElkRegisterMovieDriver(kElkOpenMovieExtension, &NoteName, 0);
  struct Case {
    std::string asked;
    std::string opened;
  } cases[] = {
      {dir.File("dial.bik"), dir.File("dial.apng")},
      {dir.File("DIAL.SMK"), dir.File("DIAL.apng")},
      {dir.File("both.smk"), dir.File("both.smk")},    // present: played as it is
      {dir.File("none.bik"), dir.File("none.bik")},    // no sibling either
      {dir.File("dial.avi"), dir.File("dial.avi")},    // other names are never replaced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(ElkResolveMovieFileName(c.asked.c_str()).c_str(), c.opened);
  }
  // Opening resolves the name first, so the driver sees the sibling's name and never the asked
  // one. ElkHasMovieDriver still answers for the asked ".bik" name.
  ElkOpenMovie(dir.File("dial.bik").c_str(), 0);
  EXPECT_EQ(g_opened, std::vector<std::string>{dir.File("dial.apng")});
  EXPECT_TRUE(ElkHasMovieDriver(dir.File("dial.bik").c_str()));
}

}  // namespace
