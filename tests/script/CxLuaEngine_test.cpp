/*
 * Runs CxLuaEngine against a fresh VM in each fixture test. The tests cover print output through
 * the log, reading values by Lua expression with defaults and int saturation, error logging
 * without reported errors, dofile, the host clock and callbacks, Help, return code 16, and C
 * bindings that carry a target pointer. FixedHost counts Quit and Restart calls and returns fixed
 * strings and a settable wall time, so script results are predictable. LogCapture collects the
 * logged lines that the tests search.
 */
#include "script/CxLuaEngine.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

#include "app/CxApp.h"
#include "script/CxLuaBinding.h"
#include "script/CxScriptHost.h"
#include "support/TestSupport.h"

namespace {

// IsQuitting is derived from the quit count, so a script sees true once it has called Quit.
class FixedHost : public CxScriptHost {
public:
  void ScriptQuit() override { quits++; }
  void ScriptRestart() override { restarts++; }
  bool ScriptIsQuitting() override { return quits > 0; }
  const char* ScriptBuildDate() override { return "Jan  1 2026 00:00:00"; }
  const char* ScriptAppName() override { return "Host"; }
  const char* ScriptLocalPath() override { return "/opt/host/"; }
  const char* ScriptStartupPath() override { return "/home"; }
  std::time_t ScriptWallTime() override { return wallTime; }
  int quits = 0;
  int restarts = 0;
  std::time_t wallTime = 0;
};

class LuaTest : public testing::Test {
protected:
  // An ASSERT in SetUp stops the test body when the VM cannot be created, so no test runs against
  // an engine with no state.
  void SetUp() override { ASSERT_EQ(engine.CreateVM(), 0); }
  FixedHost host;
  // host is declared before engine, so it is constructed first and still exists while engine uses
  // its address.
  CxLuaEngine engine{&host};
  LogCapture log;
};

}  // namespace

TEST_F(LuaTest, PrintJoinsWithFourSpaces) {
  engine.RunString("print('a', 1, nil)");
  // Arguments are joined by four spaces, and nil is printed as the word "nil".
  EXPECT_EQ(log.Lines().back(), "a    1    nil");
  engine.RunString("_ALERT(true)");
  EXPECT_EQ(log.Lines().back(), "true");
  // Replacing tostring with a function that returns a table makes print fail, and the failure
  // message goes to the log.
  engine.RunString("tostring = function() return {} end print(1)");
  EXPECT_TRUE(log.Contains("`tostring' must return a string to `print'"));
}

TEST_F(LuaTest, PathAccessYieldsDefaultsAndNeverFails) {
  engine.RunString("levelSetting = { totalTime = 90, name = 'Bookstore' } list = { {name='a'}, {name='b'} }");
  struct Case {
    const char* path;
    int integer;
  };
  EXPECT_EQ(engine.GetInteger("levelSetting.totalTime", 0), 90);
  // The path is evaluated as a Lua expression, so a function call such as table.getn works as well
  // as a field path.
  EXPECT_EQ(engine.GetInteger("table.getn(list)", 0), 2);
  EXPECT_STREQ(engine.GetString("list[2].name", "").c_str(), "b");
  // A value of the wrong type returns the caller's default; a string is not converted to a number.
  EXPECT_EQ(engine.GetInteger("levelSetting.name", 7), 7);        // a string is not a number
  EXPECT_FLOAT_EQ(engine.GetNumber("levelSetting.name", 1.5f), 1.5f);
  EXPECT_STREQ(engine.GetString("levelSetting.totalTime", "d").c_str(), "d");  // a number is not a string
  const size_t before = log.Lines().size();
  // Indexing nil is a runtime error: it is logged and the default comes back, so the log must
  // grow.
  EXPECT_EQ(engine.GetInteger("missing.level", 3), 3);  // indexing nil: logged, default
  EXPECT_GT(log.Lines().size(), before);
  // A trailing operator stops the expression from compiling, and the default 4 is returned.
  EXPECT_EQ(engine.GetInteger("levelSetting.totalTime +", 4), 4);  // does not compile
}

TEST_F(LuaTest, AnIntegerBeyondTheIntRangeReadsSaturated) {
  struct Case {
    const char* expression;
    int expected;
  };
  // Values above the int range clamp to 2147483647 and values below it to -2147483648, infinities
  // included. NaN keeps the default 5, and -5.9 truncates toward zero to -5.
  const Case cases[] = {
      {"1e12", 2147483647},   {"-1e12", -2147483647 - 1}, {"2147483647", 2147483647},
      {"2147483648", 2147483647}, {"-2147483648", -2147483647 - 1}, {"1/0", 2147483647},
      {"-1/0", -2147483647 - 1}, {"0/0", 5},  // not a number keeps the default
      {"-5.9", -5},
  };
  for (const Case& c : cases) EXPECT_EQ(engine.GetInteger(c.expression, 5), c.expected) << c.expression;
}

TEST_F(LuaTest, ErrorsAreLoggedWithChunkAndLineAndNeverReported) {
  // Any reported error fails the test, so script failures here must reach only the log.
  ErrorRecorder errors;  // any reported error fails the test
  ElkResetErrorCount();
  TempDir dir;
  const std::string path = dir.Write("broken.lua", "x = 1\nerror('boom')\n");
  engine.RunFile(path.c_str());
  EXPECT_TRUE(log.Contains("broken.lua:2: boom"));
  // The recursion never ends, so it must end as a logged "stack overflow" and not as a crash.
  engine.RunString("local function f(n) return f(n + 1) + 1 end f(1)");
  EXPECT_TRUE(log.Contains("stack overflow"));
  engine.RunString("this is not lua");
  // None of the three failures, whether runtime, overflow or syntax, may increase the error count.
  EXPECT_EQ(ElkGetErrorCount(), 0);
}

TEST_F(LuaTest, DofileRunsFilesAndReturnsTheirResults) {
  TempDir dir;
  const std::string path = dir.Write("values.lua", "answer = 42\nreturn 1, 2\n");
  // dofile returns the chunk's return values, so a and b receive 1 and 2, and the file's global
  // answer is set.
  engine.RunString(("a, b = dofile('" + path + "')").c_str());
  EXPECT_EQ(engine.GetInteger("answer", 0), 42);
  EXPECT_EQ(engine.GetInteger("a + b", 0), 3);
  const size_t before = log.Lines().size();
  // select('#') counts the results: a missing file gives zero results and adds no log line.
  engine.RunString(("n = select('#', dofile('" + dir.File("absent.lua") + "'))").c_str());
  EXPECT_EQ(engine.GetInteger("n", -1), 0);
  EXPECT_EQ(log.Lines().size(), before) << "a missing file is silent";
  // A name with quotes reaches the file system as it is, never the parser.
  EXPECT_EQ(engine.RunFile("x\") os.exit(3) --"), 0);
}

TEST_F(LuaTest, DateFollowsTheHostClock) {
  // Forcing UTC makes the date() fields independent of the machine's time zone.
  setenv("TZ", "UTC", 1);
  tzset();
  host.wallTime = 1735430400;  // Sunday 29 December 2024, 00:00 UTC
  engine.RunString("d = date()");
  EXPECT_EQ(engine.GetInteger("d.wday", 0), 1);
  EXPECT_EQ(engine.GetInteger("d.month", 0), 12);
  EXPECT_EQ(engine.GetInteger("d.year", 0), 2024);
  EXPECT_EQ(engine.GetInteger("d.yday", 0), 364);
  // A second call after the host clock changes must show the new day, so date() reads the host
  // time on each call.
  host.wallTime = 1736035200;  // Sunday 5 January 2025
  engine.RunString("d = date()");
  EXPECT_EQ(engine.GetInteger("d.month", 0), 1);
  EXPECT_EQ(engine.GetInteger("d.day", 0), 5);
}

TEST_F(LuaTest, HelpListsFunctionsInColumns) {
  // Help(3) lists the sorted function names three to a line, so the first line starts with the
  // first name, "DumpMem ".
  engine.RunString("Help(3)");
  ASSERT_FALSE(log.Lines().empty());
  // Sorted: "DumpMem", "FileExists", "GetAppName" … three to a line.
  EXPECT_EQ(log.Lines().front().rfind("DumpMem ", 0), 0u);
  EXPECT_NE(log.Lines().front().find("FileExists"), std::string::npos);
  EXPECT_NE(log.Lines().front().find("GetAppName"), std::string::npos);
}

TEST_F(LuaTest, HostFunctionsAndStubs) {
  // One chunk calls every host binding; LogInfo and DumpMem only have to run without error.
  engine.RunString("Quit() Restart() q = IsQuiting() n = GetAppName() p = GetLocalPath() LogInfo('x') DumpMem()");
  EXPECT_EQ(host.quits, 1);
  EXPECT_EQ(host.restarts, 1);
  EXPECT_STREQ(engine.GetString("n", "").c_str(), "Host");
  EXPECT_STREQ(engine.GetString("p", "").c_str(), "/opt/host/");
  // "q and 1 or 0" turns the boolean into a number that GetInteger can read.
  EXPECT_EQ(engine.GetInteger("q and 1 or 0", -1), 1);
}

TEST_F(LuaTest, NoStateAndEmptyCommandsAre16) {
  ErrorRecorder errors(true);
  // This engine never calls CreateVM: running anything returns 16, and GetInteger returns its
  // default.
  CxLuaEngine closed;
  EXPECT_EQ(closed.RunString("x = 1"), 16);
  EXPECT_EQ(closed.RunFile("a.lua"), 16);
  // An empty command on a live engine also returns 16, while an expression such as "1" still
  // evaluates.
  EXPECT_EQ(engine.RunString(""), 16);
  EXPECT_EQ(engine.GetInteger("1", 5), 1);
  EXPECT_EQ(closed.GetInteger("1", 5), 5);
}

namespace {
// Records what Checked last received; ElkTarget returns the pointer that was given at
// registration.
struct Target {
  int calls = 0;
  double number = 0;
  std::string text;
  bool flag = false;
};
// Argument 1 must be a number and argument 2 a string; argument 3 is an optional boolean that
// defaults to true.
int Checked(lua_State* L) {
  const double n = ElkCheckNumber(L, 1);
  const char* t = ElkCheckString(L, 2);
  const bool b = ElkOptBool(L, 3, true);
  Target* target = ElkTarget<Target>(L);
  target->calls++;
  target->number = n;
  target->text = t;
  target->flag = b;
  return 0;
}
// Throws a C++ exception from inside a function that Lua calls.
int Throws(lua_State*) { throw CxTextException("DisplayAppError"); }
}  // namespace

TEST_F(LuaTest, BindingsCheckArgumentsAndCarryTheirTarget) {
  Target target;
  const CxScriptFunction functions[] = {{"Checked", &Checked}};
  ElkRegisterGlobals(engine, functions, &target);
  engine.RunString("Checked(2.5, 'x')");
  EXPECT_EQ(target.calls, 1);
  EXPECT_EQ(target.number, 2.5);
  EXPECT_EQ(target.text, "x");
  EXPECT_TRUE(target.flag);
  // The number 0 is accepted for the optional boolean and reads as false.
  engine.RunString("Checked(1, 'y', 0)");
  EXPECT_FALSE(target.flag);
  // Each bad call fails its argument check before the target is touched, so calls stays at 2.
  for (const char* bad : {"Checked('a', 'x')", "Checked(1, {})", "Checked(1, 'x', 'no')", "Checked()"}) {
    engine.RunString(bad);
    EXPECT_TRUE(log.Contains("bad argument")) << bad;
  }
  EXPECT_EQ(target.calls, 2);
}

TEST_F(LuaTest, EngineExceptionsCrossScriptsSafely) {
  const CxScriptFunction functions[] = {{"Throws", &Throws}};
  ElkRegisterGlobals(engine, functions, nullptr);
  // The exception leaves RunString to reach the caller, and t.x = 1 never runs.
  EXPECT_THROW(engine.RunString("local t = {} Throws() t.x = 1"), CxTextException);
  // The state is still usable afterwards.
  engine.RunString("after = 5");
  EXPECT_EQ(engine.GetInteger("after", 0), 5);
}
