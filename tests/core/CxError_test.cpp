/*
 * Checks error reporting from CxError subclasses. A report stores its code on the object, passes
 * the formatted text to the process-wide callback set with ElkSetErrorCallback, and raises the
 * global count and last code; the default callback also writes a log line under the code's name.
 * The callback and counters are shared by all tests, so each test resets the count and puts the
 * previous callback back. The last test runs a whole CxGameApp whose room fails to open a file on
 * every frame, and checks that the main loop stops once the count reaches the MaxErrorCount
 * option.
 */
#include "core/CxError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "core/CxFile.h"
#include "core/CxLog.h"
#include "support/AppHarness.h"
#include "support/TestSupport.h"

namespace {

// Passes the text through "%s" so any percent signs in it are not read as format directives; the
// tests expect the returned value to be the code.
class Reporter : public CxError {
public:
  int Fail(int code, const char* text) { return ReportError(code, "%s", text); }
};

}  // namespace

TEST(CxErrorReport, ReachesTheCallbackOnceCountsAndLogsWithItsName) {
  ElkResetErrorCount();
  int calls = 0;
  std::string seen;
  // Replaces the process-wide callback for this test; the old one is kept in previous and restored
  // at the end so later tests see the usual handler.
  CxErrorCallback previous = ElkSetErrorCallback([&](int code, const char* text) {
    ++calls;
    seen = text;
    return ElkDefaultErrorCallback(code, text);  // the default writes the log line
  });
  LogCapture log;
  Reporter object;
  EXPECT_EQ(object.Fail(9, "Could not find file x.png"), 9);
  EXPECT_EQ(object.GetError(), 9);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "Could not find file x.png");
  EXPECT_EQ(ElkGetErrorCount(), 1);
  EXPECT_EQ(ElkGetLastErrorCode(), 9);
  // The log line is the code's name from ElkErrorName, a colon, then the text, which is why the
  // words appear twice.
  EXPECT_TRUE(log.Contains("Could not find file: Could not find file x.png"));
  ElkSetErrorCallback(std::move(previous));
}

TEST(CxErrorReport, CodeZeroStoresZeroAndReportsNothing) {
  ElkResetErrorCount();
  ErrorRecorder errors(true);
  Reporter object;
  object.Fail(5, "first");
  // Code 0 still returns 0 and overwrites the object's earlier 5, but the recorder and the global
  // count keep only the first report.
  EXPECT_EQ(object.Fail(0, "ignored"), 0);
  EXPECT_EQ(object.GetError(), 0);
  EXPECT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(ElkGetErrorCount(), 1);
}

TEST(CxErrorReport, AReportInsideTheCallbackIsStoredButNotShownOrCounted) {
  ElkResetErrorCount();
  Reporter inner;
  int calls = 0;
  CxErrorCallback previous = ElkSetErrorCallback([&](int, const char*) {
    ++calls;
    // Reported from inside the callback: the inner object stores 6, but the callback is not
    // entered again and the count stays at the outer report's 1.
    inner.Fail(6, "raised while the first report is shown");
    return 0;
  });
  Reporter outer;
  outer.Fail(2, "first");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(inner.GetError(), 6);
  EXPECT_EQ(ElkGetErrorCount(), 1);
  ElkSetErrorCallback(std::move(previous));
}

TEST(CxErrorReport, WithoutACallbackErrorsAreOnlyCounted) {
  ElkResetErrorCount();
  // With a null callback the code is still returned and counted, but nothing is shown.
  CxErrorCallback previous = ElkSetErrorCallback(nullptr);
  Reporter object;
  EXPECT_EQ(object.Fail(14, "crc"), 14);
  EXPECT_EQ(ElkGetErrorCount(), 1);
  ElkSetErrorCallback(std::move(previous));
}

TEST(CxErrorReport, TextsAreCutAt511Characters) {
  ErrorRecorder errors(true);
  Reporter object;
  // 2000 characters go in and 511 come out.
  object.Fail(13, std::string(2000, 'x').c_str());
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text.size(), 511u);
}

TEST(CxErrorNames, TableAndBeyond) {
  const std::pair<int, const char*> names[] = {
      {0, "No Error"},           {1, "Out of memory"},       {2, "Error opening file"},
      {9, "Could not find file"}, {10, "Invalid file type"},  {13, "Unknown Error"},
      {14, "CRC failure"},        {16, "Invalid arguement"},  {22, "Scripting Error"},
      {26, "No Network Session Found"}, {27, "Unknown user defined error"}, {-1, "Unknown user defined error"}};
  // Codes outside the table, whether above it (27) or below zero (-1), get the same fallback name.
  for (const auto& [code, name] : names) EXPECT_STREQ(ElkErrorName(code), name) << code;
}

TEST(CxLogLines, CutAt255AndSentToTheListener) {
  LogCapture log;
  // A 400-character line reaches the listener cut to 255; the second line checks that ordinary
  // printf formatting arrives unchanged.
  ElkLog("%s", std::string(400, 'y').c_str());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].size(), 255u);
  ElkLog("value %d", 42);
  EXPECT_EQ(log.Lines()[1], "value 42");
}

// ---------------------------------------------------------------------------
// End to end: file errors raised inside the running application end its
// main loop once "Engine"/"MaxErrorCount" is reached.

namespace {

// A namespace-scope global, so it is reset before each run of the app.
int g_updates = 0;

class MissingFileRoom : public CxGameWindow {
public:
  void RoomUpdate() override {
    ++g_updates;
    // The file object is dropped at once; only its failed open matters, and that gives exactly one
    // report per frame.
    CxFile file("<InstallPath>does/not/exist.png");  // error 2, every frame
  }
};

// Factory handed to CxGameRoomRegistrar, so GotoRoom can build the room by its name.
std::unique_ptr<CxGameWindow> NewMissingFileRoom() { return std::make_unique<MissingFileRoom>(); }

class ErrorApp : public CxGameApp {
public:
  explicit ErrorApp(const CxAppDescriptor& descriptor) : CxGameApp(descriptor) {}
  void Start() override {
    CxGameApp::Start();
    // Entered after the base start-up, so RoomUpdate runs on every frame of the main loop.
    GotoRoom("ErrorLoopRoom");
  }
  // The display application's handler is the one in place while the loop runs.
  ErrorBoxChoice ShowErrorBox(const char* caption, const char* text) override {
    // Stores caption and text joined by ": ", the same form the test compares against, then defers
    // to the base handler so the normal flow continues.
    boxes.push_back(std::string(caption) + ": " + text);
    return CxGameApp::ShowErrorBox(caption, text);
  }
  std::vector<std::string> boxes;
};

}  // namespace

TEST(CxErrorLoop, FileErrorsEndTheMainLoopAtMaxErrorCount) {
  AppHarness harness;
  // MaxErrorCount=4 sets where the loop stops; InstallPath points <InstallPath> at the empty temp
  // folder, so the open in RoomUpdate fails.
  harness.WriteOptions("[Engine]\nMaxErrorCount=4\n[Startup]\nInstallPath=" + harness.dir.Path() + "\n");
  CxGameRoomRegistrar registrar("ErrorLoopRoom", &NewMissingFileRoom);
  LogCapture log;
  g_updates = 0;
  ErrorApp app(harness.Descriptor());
  // Main returns 0 even though errors ended the loop.
  EXPECT_EQ(app.Main({"prog"}), 0);
  EXPECT_EQ(ElkGetErrorCount(), 4);
  const std::string expected = "Error opening file: Could not open <InstallPath>does/not/exist.png";
  int fileErrors = 0;
  for (const std::string& box : app.boxes) fileErrors += box == expected;
  // One report per frame, each counted: the loop stops at the fourth error.
  EXPECT_EQ(fileErrors, static_cast<int>(app.boxes.size())) << app.boxes.front();
  // Trace: frames 1 to 4 each add one error, and at the fourth the count reaches 4 and the loop
  // ends, giving four updates and four matching boxes.
  EXPECT_EQ(fileErrors, g_updates);
  EXPECT_EQ(g_updates, 4);
  EXPECT_TRUE(log.Contains(expected));
}
