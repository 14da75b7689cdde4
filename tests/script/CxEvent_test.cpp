/*
 * Tests the script event channels: texts like "system.Sleep(100)" become events through the
 * creator registered for their prefix, get posted to channels, and run during the idle functions
 * each frame, with watching listeners told as each one finishes. The fixture stands in for the
 * main loop: each Frame moves the harness clock and then runs the idle functions, so every finish
 * time lands on a frame boundary. Recorder logs channel, time since its origin and the event's
 * value, and TimesOn filters that log by channel. The cases cover ordering, kContinue, listener
 * priority and hiding, pausing, flushing, error 16, text parsing, script events and sequence
 * files.
 */
#include "script/CxEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CxIdleFunctions.h"
#include "script/CxEventKinds.h"
#include "script/CxInterpolator.h"
#include "script/CxLuaEngine.h"
#include "script/CxSequence.h"
#include "script/CxSystemEvents.h"
#include "support/AppHarness.h"

namespace {

// Records which events finished on which channel, at which tick.
struct Recorder : CxEventListener {
  // The priority is handed to CxEventListener, which uses it to order listeners on a channel; the
  // default is the largest int.
  explicit Recorder(int priority = 0x7FFFFFFF) : CxEventListener(priority) {}
  // Returning hide as true stops later listeners from seeing this event, as the priority test
  // shows.
  bool OnEvent(CxChannelHandle channel, CxEvent* event) override {
    finished.push_back({channel, ElkClock().Ticks() - origin, event->GetValue()});
    return hide;
  }
  struct Entry {
    CxChannelHandle channel;
    uint32_t at;
    int32_t value;
  };
  std::vector<Entry> finished;
  // SetUp sets this from the harness clock, so recorded times count from the start of the test;
  // recorders made inside a test keep 0.
  uint32_t origin = 0;
  bool hide = false;
};

// Each command becomes one "|"-joined line, e.g. "SetVarRandom|x|42|9", so a whole call compares
// as one string.
struct Commands : CCommandHandler {
  void OnCommand(const char* command, const std::vector<CxString>& arguments) override {
    std::string line = command;
    for (const CxString& a : arguments) line += "|" + a.str();
    seen.push_back(line);
  }
  std::vector<std::string> seen;
};

class EventTest : public testing::Test {
protected:
  void SetUp() override {
    // Registering under "system" is what lets Make turn "system.…" texts into events; TearDown
    // removes it again.
    ElkRegisterEventCreator("system", &creator);
    recorder.origin = harness.clock.Ticks();
  }
  void TearDown() override { ElkRemoveEventCreator(&creator); }

  // One frame: the clock moves, then the idle functions run.
  void Frame(uint32_t ms = 10) {
    harness.clock.Advance(ms);
    ElkRunIdleFunctions();
  }
  void Frames(int count, uint32_t ms = 10) {
    for (int i = 0; i < count; ++i) Frame(ms);
  }
  // SetFlags replaces every flag, so a caller adding kContinue must pass kDeleteWhenFinished too.
  // Ownership is released because the channel deletes an event that carries kDeleteWhenFinished.
  CxEvent* Make(const char* text, uint8_t flags = CxEvent::kDeleteWhenFinished) {
    // Posted with kDeleteWhenFinished, the channel deletes the event.
    CxEvent* event = ElkCreateEvent(text, &variables, nullptr).release();
    if (event) event->SetFlags(flags);
    return event;
  }
  std::vector<uint32_t> TimesOn(CxChannelHandle channel) const {
    std::vector<uint32_t> times;
    for (const auto& entry : recorder.finished)
      if (entry.channel == channel) times.push_back(entry.at);
    return times;
  }

  AppHarness harness;
  Commands commands;
  CxInterpolator variables;
  CxSystemEventCreator creator{&commands, &variables};
  Recorder recorder;
  LogCapture log;
};

}  // namespace

TEST_F(EventTest, SleepsRunOneAfterAnotherOnOneChannelAndSideBySideOnThree) {
  const CxChannelHandle one = ElkCreateChannel();
  recorder.Watch(one);
  // On one channel the three sleeps run in turn: 10+100=110, then 120+100=220, then 230+100=330.
  for (int i = 0; i < 3; ++i) Make("system.Sleep(100)")->Post(one);
  std::vector<CxChannelHandle> three;
  for (int i = 0; i < 3; ++i) {
    three.push_back(ElkCreateChannel());
    recorder.Watch(three.back());
    Make("system.Sleep(100)")->Post(three.back());
  }
  Frames(40);
  // Begins in frame 1 (10 ms); each ends at the first frame at or after its due time,
  // and the next begins in the frame after that.
  EXPECT_EQ(TimesOn(one), (std::vector<uint32_t>{110, 220, 330}));
  for (CxChannelHandle channel : three) EXPECT_EQ(TimesOn(channel), (std::vector<uint32_t>{110}));
  EXPECT_TRUE(ElkIsChannelEmpty(one));
  for (CxChannelHandle channel : three) ElkDestroyChannel(channel);
  ElkDestroyChannel(one);
}

TEST_F(EventTest, ContinueStartsTheNextEventInTheSameFrame) {
  const CxChannelHandle channel = ElkCreateChannel();
  recorder.Watch(channel);
  // kContinue lets the channel start the next event in the same frame, but only one step further:
  // Notify(2) has no kContinue, so Notify(3) waits.
  Make("system.Notify(1)", CxEvent::kDeleteWhenFinished | CxEvent::kContinue)->Post(channel);
  Make("system.Notify(2)")->Post(channel);
  Make("system.Notify(3)")->Post(channel);
  Frame();
  ASSERT_EQ(recorder.finished.size(), 2u);  // 1 and, in the same frame, 2; then 3 waits
  EXPECT_EQ(recorder.finished[1].value, 2);
  Frame();
  EXPECT_EQ(recorder.finished.size(), 3u);
  ElkDestroyChannel(channel);
}

TEST_F(EventTest, ListenersInPriorityOrderAndAHandledEventIsHidden) {
  const CxChannelHandle channel = ElkCreateChannel();
  Recorder first(-1), last(0), middle(5);
  for (Recorder* r : {&first, &last, &middle}) r->Watch(channel);
  recorder.Unwatch(channel);
  middle.hide = true;
  Make("system.Notify(7)")->Post(channel);
  Frame();
  EXPECT_EQ(first.finished.size(), 1u);   // −1 goes to the front
  EXPECT_EQ(middle.finished.size(), 1u);  // handled here
  EXPECT_EQ(last.finished.size(), 0u);    // 0 goes to the end: hidden
  // Both of these recorders keep origin 0, so this checks that both listeners saw the event in the
  // same frame.
  EXPECT_EQ(first.finished[0].at - first.origin, middle.finished[0].at - middle.origin);
  ElkDestroyChannel(channel);
}

TEST_F(EventTest, PausingAChannelDelaysItsSleepByThePauseTime) {
  const CxChannelHandle channel = ElkCreateChannel();
  recorder.Watch(channel);
  Make("system.Sleep(100)")->Post(channel);
  Frames(5);  // 50 ms: begun at 10, 40 done
  // The channel is paused twice, so it needs two resumes before it runs again.
  ElkPauseChannel(channel);
  ElkPauseChannel(channel);
  EXPECT_TRUE(ElkIsChannelPaused(channel));
  Frames(50);  // 500 ms paused
  ElkResumeChannel(channel);
  // The first resume only undoes one of the two pauses.
  Frames(10);
  EXPECT_TRUE(recorder.finished.empty()) << "paused twice needs two resumes";
  ElkResumeChannel(channel);
  Frames(20);
  // 60 ms remained at the pause; the second resume came at 650.
  EXPECT_EQ(TimesOn(channel), (std::vector<uint32_t>{710}));
  ElkDestroyChannel(channel);
}

TEST_F(EventTest, FlushingKeepsOrDropsTheRunningEvent) {
  const CxChannelHandle channel = ElkCreateChannel();
  recorder.Watch(channel);
  Make("system.Sleep(100)")->Post(channel);
  Make("system.Notify(2)")->Post(channel);
  Make("system.Notify(3)")->Post(channel);
  Frame();
  // Flushing the remaining events drops Notify(2) and Notify(3) but keeps the running sleep, so
  // one event is left and only the time 110 is recorded.
  EXPECT_EQ(ElkFlushRemainingEvents(channel), 0);
  EXPECT_EQ(ElkChannelEventCount(channel), 1);
  Frames(12);
  EXPECT_EQ(TimesOn(channel), (std::vector<uint32_t>{110}));
  Make("system.Sleep(100)")->Post(channel);
  Frame();
  // ElkFlushChannel also drops the running sleep, so nothing finishes and the channel is empty.
  ElkFlushChannel(channel);
  EXPECT_TRUE(ElkIsChannelEmpty(channel));
  // Channel 0 reports empty here, while flushing or destroying it fails with 16.
  EXPECT_TRUE(ElkIsChannelEmpty(0));
  ElkDestroyChannel(channel);
}

TEST_F(EventTest, MissingChannelsAreError16) {
  // Each of the four calls below adds one report with code 16.
  ErrorRecorder errors(true);
  CInfoEvent event;
  EXPECT_EQ(event.Post(12345), 16);
  EXPECT_EQ(ElkFlushChannel(12345), 16);
  EXPECT_EQ(ElkFlushRemainingEvents(0), 16);
  EXPECT_EQ(ElkDestroyChannel(0), 16);
  ASSERT_EQ(errors.Reports().size(), 4u);
  EXPECT_EQ(errors.Reports()[0].text, "CxEvent::Post(nChannelID) - nChannelID is not a valid event channel");
}

TEST_F(EventTest, EventTextsSplitAndCreate) {
  CxString prefix, name;
  std::vector<CxString> arguments;
  // Spaces around arguments are trimmed and the empty last one is dropped, which leaves "1" and
  // "a.wav".
  ASSERT_TRUE(ElkSplitEventText("system.PlaySound( 1 , a.wav, )", &prefix, &name, &arguments));
  EXPECT_STREQ(prefix.c_str(), "system");
  EXPECT_STREQ(name.c_str(), "PlaySound");
  ASSERT_EQ(arguments.size(), 2u);  // the empty last argument is dropped
  EXPECT_STREQ(arguments[1].c_str(), "a.wav");
  EXPECT_FALSE(ElkSplitEventText("no dot(1)", &prefix, &name, &arguments));
  EXPECT_FALSE(ElkSplitEventText("system.NoParens", &prefix, &name, &arguments));
  EXPECT_EQ(ElkCreateEvent("nodot(1)", nullptr, nullptr), nullptr);
  EXPECT_EQ(ElkCreateEvent("unknown.Sleep(1)", nullptr, nullptr), nullptr);

  ErrorRecorder errors(true);
  // The upper-case prefix and name still reach the Notify creator, which rejects two values with
  // error 13.
  EXPECT_EQ(ElkCreateEvent("SYSTEM.notify(1, 2)", nullptr, nullptr), nullptr);  // exactly one value
  EXPECT_TRUE(errors.Saw(13));

  // Unknown names become commands for the application.
  variables.SetString("v", "42");
  // $v is taken from the variables when the event is created, so the command sees 42.
  CxEvent* command = Make("system.SetVarRandom(x, $v, 9)");
  const CxChannelHandle channel = ElkCreateChannel();
  command->Post(channel);
  Frame();
  EXPECT_EQ(commands.seen, (std::vector<std::string>{"SetVarRandom|x|42|9"}));
  ElkDestroyChannel(channel);
}

TEST_F(EventTest, WaitForChannelAndScriptEvents) {
  CxLuaEngine engine;
  ASSERT_EQ(engine.CreateVM(), 0);
  const CxChannelHandle worker = ElkCreateChannel();
  const CxChannelHandle waiter = ElkCreateChannel();
  recorder.Watch(waiter);
  Make("system.Sleep(50)")->Post(worker);
  // The worker's sleep runs from 10 to 60, so the wait ends at 60; the failing script then
  // finishes at 70 and the counting script at 80.
  Make(("system.WaitForChannel(" + std::to_string(worker) + ")").c_str())->Post(waiter);
  auto* broken = new CxScriptEvent("error('inside an event')");
  broken->SetFlags(CxEvent::kDeleteWhenFinished);
  broken->Post(waiter);
  auto* script = new CxScriptEvent("ran = (ran or 0) + 1");
  script->SetFlags(CxEvent::kDeleteWhenFinished);
  script->Post(waiter);
  Frames(10);
  EXPECT_EQ(TimesOn(waiter), (std::vector<uint32_t>{60, 70, 80}));  // the error did not stop the channel
  EXPECT_TRUE(log.Contains("inside an event"));
  EXPECT_EQ(engine.GetInteger("ran", 0), 1);
  ElkDestroyChannel(worker);
  ElkDestroyChannel(waiter);
}

TEST_F(EventTest, LuaTimerEventRunsItsScriptEachInterval) {
  CxLuaEngine engine;
  ASSERT_EQ(engine.CreateVM(), 0);
  const CxChannelHandle channel = ElkCreateChannel();
  recorder.Watch(channel);
  auto* event = new CxLuaTimerEvent(100, 30, "ticks = (ticks or 0) + 1");
  event->SetFlags(CxEvent::kDeleteWhenFinished);
  event->Post(channel);
  Frames(12);
  // Begun at 10: the script runs at 40, 70, 100; the event ends at 110.
  EXPECT_EQ(engine.GetInteger("ticks", 0), 3);
  EXPECT_EQ(TimesOn(channel), (std::vector<uint32_t>{110}));
  ElkDestroyChannel(channel);
}

TEST_F(EventTest, SequenceFilesRunTheirEventsAndReadDynamicVariablesLate) {
  const std::string nested = harness.dir.Write("nested.seq", "Event system.Notify(30)\n");
  const std::string path = harness.dir.Write(
      "main.seq",
      "# a comment\n"
      "continue Event system.Notify(10)\n"
      "Event system.Sleep(50)\n"
      "Dynamic Event system.Notify($late)\n"
      "Event system.Notify(1\n"                // no ")": reported and skipped
      "Event nobody.Nothing(1)\n"             // no such creator: skipped
      "  Event system.Notify(99)\n"           // indented lines are not read
      "Sequence \"" + nested + "\"\n");
  variables.SetString("late", "1");
  CxEventSequenceFile sequence(nullptr);
  // Four events are kept: the continued Notify, the sleep, the dynamic Notify and the nested
  // sequence. The unclosed line is logged as main.seq:5, while the unknown creator and the
  // indented line are skipped.
  ASSERT_EQ(sequence.Load(path.c_str(), &variables), 0);
  EXPECT_EQ(sequence.Count(), 4);
  EXPECT_TRUE(log.Contains("main.seq:5:"));
  // The Dynamic line reads $late when it runs, not when it is loaded, so it yields 20 rather than
  // 1.
  variables.SetString("late", "20");  // changed after loading
  // The file's events run on the sequence's own channel, and the outer channel sees the whole
  // sequence finish once.
  const CxChannelHandle inner = sequence.GetPrivateChannel();
  recorder.Watch(inner);
  const CxChannelHandle outer = ElkCreateChannel();
  recorder.Watch(outer);
  sequence.Post(outer);
  Frames(20);
  std::vector<int32_t> values;
  for (const auto& entry : recorder.finished)
    if (entry.channel == inner) values.push_back(entry.value);
  EXPECT_EQ(values, (std::vector<int32_t>{10, 0, 20, 0}));  // the sleep and the nested file carry 0
  EXPECT_EQ(TimesOn(outer).size(), 1u);
  EXPECT_TRUE(ElkIsChannelEmpty(outer));
  ElkDestroyChannel(outer);
}

TEST_F(EventTest, SequenceFilesThatIncludeThemselvesStop) {
  const std::string path = harness.dir.File("self.seq");
  harness.dir.Write("self.seq", "Event system.Notify(1)\nSequence " + path + "\n");
  CxEventSequenceFile sequence(nullptr);
  // The file includes itself until the nesting limit is logged, and Load still returns 0.
  EXPECT_EQ(sequence.Load(path.c_str(), nullptr), 0);
  EXPECT_TRUE(log.Contains("nested more than"));
}

TEST_F(EventTest, MissingSequenceFileGivesAnEmptySequenceThatEndsAtOnce) {
  ErrorRecorder errors(true);
  CxEventSequenceFile sequence(nullptr);
  // Load fails, but the empty sequence can still be posted, and it finishes in the first frame.
  EXPECT_NE(sequence.Load(harness.dir.File("absent.seq").c_str(), nullptr), 0);
  const CxChannelHandle channel = ElkCreateChannel();
  recorder.Watch(channel);
  sequence.Post(channel);
  Frame();
  EXPECT_EQ(TimesOn(channel).size(), 1u);
  ElkDestroyChannel(channel);
}
