// The relay board sequence against a recording test language on the simulated controller in the relay board
// fixture: the run, the analog steps with the cable pre-check, the PT100 step with its settling phase and the
// deep-freeze detection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/RecordingSink.h"
#include "sim/testkit/TestKit.h"
#include "tester/common/TesterTime.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/tests/RelayboardRunItems.h"
#include "tester/sequences/tests/TracingTestLanguage.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/tests/TestSupport.h"

namespace RZ5KTest::testsupport {

// Reaches the sequence's procedures.
class RelayboardProbe {
 public:
  // The sequence keeps a bare pointer to the test language, so the object passed in has to outlive
  // the probe. Setting it here lets a single procedure be called without going through RunTest
  // first.
  explicit RelayboardProbe(ITestLanguage& tl) { sequence.tl_ = &tl; }
  int32_t CheckDeepFreezeType(const std::string& caption, float defaultDelay, int32_t& bits) {
    return sequence.CheckDeepFreezeType(caption, defaultDelay, bits);
  }
  void TestAnalogInputs(int32_t& result) { sequence.TestAnalogInputs(result); }
  void TestPT100Inputs(int32_t& result) { sequence.TestPT100Inputs(result); }
  cls_Test_Seq2_Relayboard sequence;
};

namespace {

using Toolbox37::testsupport::ErrorOf;

// Telegram numbers to look for in the simulator's record of requests. The analog query has one
// number for model 2 (G2) and another for the models above it (G3), so a count has to use the one
// that fits the model under test.
constexpr int32_t kAnalogG2 = 0x0112, kAnalogG3 = 0x011D, kMemoryRead = 0x0107;
const char kCaption[] = "Test high power relays and voltage/current inputs";

// Without arguments this gives a healthy G2 unit; a test names only the model or the faults it
// cares about.
TesterBenchOptions RelayBoard(int32_t model = 2, TestKit::Knobs knobs = {}) {
  TesterBenchOptions o;
  o.model = model;
  o.fixture = TestKit::Fixture::RelayBoard;
  o.knobs = knobs;
  return o;
}

size_t CountTelegram(const std::vector<ControllerSim::Request>& sent, int32_t telegram) {
  return size_t(std::count_if(sent.begin(), sent.end(), [&](const auto& r) { return r.telegram == telegram; }));
}

// One test's complete surroundings. The member order matters: tl is built first and destroyed
// last, because both the bench and the probe hold on to it.
struct RelayRun {
  explicit RelayRun(TesterBenchOptions options = RelayBoard()) : bench(options), probe(tl) {
    // Sequences that a test creates itself, outside the probe, record into the same tl through
    // this hand-over.
    bench.UseTestLanguage(&tl);
    tl.SendOutputsTo = &bench.sim.tlg;
    // Drops what was sent while the bench was being set up. The checks for an empty Sent() and the
    // telegram counts rely on starting from nothing.
    bench.sim.Clear();
  }
  TracingTestLanguage tl;
  TesterBench bench;
  RelayboardProbe probe;
};

// ---- the run ----

TEST(RelayboardSequence, RunsTheStepsInOrderAndNotesTheBenchModel) {
  const std::string model0 =
      "AddNotification INFO:\r\nMRB model selected by operator to be RZV1500 / RZ-5000 up to\r\n(but not including) "
      "HW revision X.";
  const std::string model1 =
      "AddNotification INFO:\r\nMRB model selected by operator to be RZ-5000 HW revision X or higher.";
  struct Case {
    bool bench;
    int32_t model;
    std::string notification;  // empty: none
  };
  // Model 7 in a unit runs through like model 0, since the board model only matters on the bench;
  // there an unknown number raises, as the next test shows.
  for (const Case& c : {Case{false, 0, ""}, Case{false, 7, ""}, Case{true, 0, model0}, Case{true, 1, model1}}) {
    RelayRun run;
    run.bench.app->settings.BenchTestMode = c.bench;
    // A sequence of its own instead of the probe's, so that RunTest has to find the test language
    // through the bench.
    cls_Test_Seq2_Relayboard sequence;
    sequence.RunTest(c.model);
    EXPECT_EQ(sequence.RelayboardModel, c.model);
    std::vector<std::string> expectedStart = {"InitializeTest_ 2 RLB-20030108-00 Relayboard In-Unit test"};
    if (!c.notification.empty()) expectedStart.push_back(c.notification);
    expectedStart.push_back("New_ 20517.11020201 Test analog inputs option 3");
    // Two calls are expected at the start in a unit and three on the bench. The assertion stops
    // the test before the range below could reach past the end of a shorter record.
    ASSERT_GE(run.tl.Calls.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(run.tl.Calls.begin(), run.tl.Calls.begin() + long(expectedStart.size())),
              expectedStart);
    // The whole run: 46 items in a unit, 41 on the bench.
    EXPECT_EQ(run.tl.Items().size(), c.bench ? 41u : 46u);
    // The bench list loses the four 31201 items and 21001.171014, so 46 - 5 = 41. Item 20719.1532
    // is exchanged for one that depends on the board model, which changes the ID but not the
    // count.
    EXPECT_EQ(run.tl.Items(), RelayboardRunItems(c.bench, c.model));
    EXPECT_EQ(run.tl.Calls[run.tl.Calls.size() - 2], "SetAllDone_ False");
    EXPECT_EQ(run.tl.Calls.back(), "TerminateTest_");
  }
}

// The model is checked after InitializeTest_ and before the note, the first item and the first
// telegram. The error leaves RunTest directly, so no TerminateTest_ is recorded, unlike a run the
// operator ends.
TEST(RelayboardSequence, AnUnknownBenchModelRaisesAndLeavesTheRunOpen) {
  RelayRun run;
  run.bench.app->settings.BenchTestMode = true;
  const Toolbox37::Error e = ErrorOf([] { cls_Test_Seq2_Relayboard().RunTest(2); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Description(), "Err: 133353");
  EXPECT_EQ(e.Source(), "");
  EXPECT_EQ(run.tl.Calls, std::vector<std::string>{"InitializeTest_ 2 RLB-20030108-00 Relayboard In-Unit test"});
  EXPECT_TRUE(run.bench.sim.Sent().empty());
}

// The dummy item takes the place of all real ones: selection 1 is evaluated as False and selection
// 2 as True, and nothing is sent to the controller. The bench note still comes first, at index 1,
// because the model is handled before the development option.
TEST(RelayboardSequence, DevelopmentModeForcesOneResultAfterTheBenchNote) {
  TesterBenchOptions options = RelayBoard();
  options.developmentMode = true;
  for (int32_t selection : {1, 2}) {
    RelayRun run(options);
    run.bench.app->settings.BenchTestMode = true;
    run.bench.app->developmentOptions.RelayboardTest = selection;
    cls_Test_Seq2_Relayboard().RunTest(1);
    ASSERT_EQ(run.tl.Calls.size(), 6u);
    EXPECT_EQ(run.tl.Calls[1].rfind("AddNotification INFO:", 0), 0u);
    EXPECT_EQ(run.tl.Calls[2], "New_ 90604.161324 Relayboard dummy test option 8");
    // The recorded text holds the result, the description and then the numbers. The description is
    // empty here, which leaves two spaces in a row.
    EXPECT_EQ(run.tl.Calls[3], std::string("EvaluateCondition_ ") + (selection == 2 ? "True" : "False") + "  0 -> 4");
    EXPECT_EQ(run.tl.Calls[4], "SetAllDone_ False");
    EXPECT_TRUE(run.bench.sim.Sent().empty());
  }
}

// Positions 0 and 2 end the run inside the analog steps, position 3 at the first item after them,
// so both the inner procedure and the run around it must pass the end on. With evaluation = 2
// there are two Continue answers and then End, which gives three items.
TEST(RelayboardSequence, EndingAStepSkipsTheRestAndLeavesTheRunUndone) {
  for (size_t evaluation : {0u, 2u, 3u}) {
    RelayRun run;
    run.tl.Responses.assign(evaluation, tlr_Continue_);
    run.tl.Responses.push_back(tlr_End_);
    cls_Test_Seq2_Relayboard().RunTest(0);
    EXPECT_EQ(run.tl.Items().size(), evaluation + 1);
    // Find returns the number of calls when there is no match, so this equality means SetAllDone_
    // was not called. TerminateTest_ still closes the run.
    EXPECT_EQ(run.tl.Find("SetAllDone_"), run.tl.Calls.size()) << evaluation;
    EXPECT_EQ(run.tl.Calls.back(), "TerminateTest_");
  }
}

// ---- analog inputs ----

TEST(RelayboardSequence, AnalogStepsDeclareTheirItemsAndTheBoardsLimits) {
  const std::string ntcAdvice =
      "Check Relayboard test plugs P1, P3, J14 and J15. Test again before replacing the Relayboard";
  const std::string mux2Advice =
      "Check Relayboard test plugs J13, J14 and J15. Check also cables P1, P8 (= P3 on MRB). Test again before "
      "replacing the Relayboard";
  // Model 2 stands for the G2 limits and model 3 for G3. The G3 step has no MUX2-1, neither in its
  // description nor in its limits.
  for (int32_t model : {2, 3}) {
    const bool g2 = model == 2;
    RelayRun run(RelayBoard(model));
    // Starts at a value the procedure does not return here, so that the 0 below proves the result
    // was really written.
    int32_t result = -1;
    run.probe.TestAnalogInputs(result);
    EXPECT_EQ(result, 0);
    using D = TracingTestLanguage::Declaration;
    const std::vector<D> expected = {
        {"20517.11020201", "Test analog inputs", "Voltage input (MUX1-7)", "", "",
         "Check Relayboard test plug J14 and cable P1. Test again before replacing the Relayboard", 3},
        {"21120.135901", "Test analog inputs", "NTC inputs (AIN0 to AIN5)", "", "", ntcAdvice, 3},
        {"21120.143903", "Test analog inputs",
         g2 ? "Voltage inputs (MUX2-0 to MUX2-2, MUX2-4, MUX2-5)" : "Voltage inputs (MUX2-0, MUX2-2, MUX2-4, MUX2-5)",
         "", "", mux2Advice, 3}};
    EXPECT_EQ(run.tl.Declarations, expected) << model;
    ASSERT_EQ(run.tl.Analog.size(), 3u);
    using Range = std::pair<std::optional<double>, std::optional<double>>;
    // An input without limits yields a pair of two empty values, which compares equal to Range().
    // That makes "not judged in this step" a check like the others.
    auto range = [&](size_t step, AnalogInput input) {
      return Range{run.tl.Analog[step].Min[input], run.tl.Analog[step].Max[input]};
    };
    EXPECT_EQ(range(0, ain_MUX1_7), Range(1850, 2475));
    EXPECT_EQ(range(0, ain_AIN0), Range());  // each step hands over its own limits only
    // AIN4 and MUX2-5 trade their limits between the generations: on G2 AIN4 has 3110 to 3310 and
    // MUX2-5 has 520 to 560, on G3 it is the other way round.
    EXPECT_EQ(range(1, ain_AIN4), g2 ? Range(3110, 3310) : Range(520, 560));
    EXPECT_EQ(range(1, ain_AIN3), Range(2430, 2580));
    EXPECT_EQ(range(2, ain_MUX2_0), Range(4230, 4490));
    EXPECT_EQ(range(2, ain_MUX2_1), g2 ? Range(2430, 2580) : Range());
    EXPECT_EQ(range(2, ain_MUX2_2), g2 ? Range(2430, 2580) : Range(4230, 4490));
    EXPECT_EQ(range(2, ain_MUX2_5), g2 ? Range(520, 560) : Range(3110, 3310));
    EXPECT_EQ(range(2, ain_MUX2_3), Range());
    // The group keys are read in the section of the NTC step.
    const std::vector<std::string> ntc = run.tl.ItemCalls("21120.135901");
    // The key belongs to the MUX2 step but is read one step earlier, before that step's New_, and
    // therefore shows up among the calls of the NTC item. A count of exactly 1 also rules out a
    // second read there.
    const std::string groupKey = g2 ? "GetTestParameter MUX2_5_Max_G2" : "GetTestParameter MUX2_5_Max_G3";
    EXPECT_EQ(std::count(ntc.begin(), ntc.end(), groupKey), 1) << model;
  }
}

// A controller whose model changes between queries.
class ChangingControllerInfo : public IControllerInfo {
 public:
  // Each query takes the next entry and the last one repeats from then on: {2, 2, 3} answers 2, 2,
  // 3, 3 and so on. Models must hold at least one entry before the first query, because size() - 1
  // wraps around on an empty vector.
  int32_t GetTestControllerInfo_Model_() const override {
    const size_t n = std::min(queries_++, Models.size() - 1);
    return Models[n];
  }
  std::vector<int32_t> Models;

 private:
  // Mutable because the interface's query is const, yet has to move on to the next answer.
  mutable size_t queries_ = 0;
};

TEST(RelayboardSequence, ARepeatedMux2StepAsksTheModelAgain) {
  RelayRun run;
  ChangingControllerInfo info;
  info.Models = {2, 2, 3};  // the NTC step, the MUX2 step, its repeat
  run.bench.app->controllerInfo = &info;
  // The answers go to the MUX1-7, NTC and MUX2 steps in turn, so the retry hits the MUX2 step.
  // Once the list is used up the steps carry on, and the repeat becomes the fourth declaration.
  run.tl.Responses = {tlr_Continue_, tlr_Continue_, tlr_Retry_};
  int32_t result = -1;
  run.probe.TestAnalogInputs(result);
  ASSERT_EQ(run.tl.Declarations.size(), 4u);
  EXPECT_EQ(run.tl.Declarations[2].description, "Voltage inputs (MUX2-0 to MUX2-2, MUX2-4, MUX2-5)");
  EXPECT_EQ(run.tl.Declarations[3].description, "Voltage inputs (MUX2-0, MUX2-2, MUX2-4, MUX2-5)");
  // The repeat must not carry over the MUX2-1 limits from the first pass, which was declared for
  // G2.
  EXPECT_FALSE(run.tl.Analog.back().Min[ain_MUX2_1].has_value());
  // The repeat reads the group keys in the MUX2 step's own section.
  const size_t first = run.tl.Find("New_ 21120.143903");
  const size_t again = run.tl.Find("New_ 21120.143903", first + 1);
  // The G3 key has to appear after the first declaration of the step and before the second: the
  // model is asked and the limits are fetched again before the repeat is declared.
  EXPECT_LT(run.tl.Find("GetTestParameter MUX2_2_Min_G3", first), again);
}

// The third case has unplugged cables but loses the pre-check's query. The old reading would
// justify a warning, so staying silent shows that a failed query suppresses the check instead of
// judging stale values.
TEST(RelayboardSequence, UnpluggedCablesWarnOnceWithBeepsAndABox) {
  const std::string text =
      "Measurements indicate that one or more interconnection cables might not be properly connected!     \n\n"
      "Please check connections between controller and MRB.";
  struct Case {
    bool unplugged;
    bool queryLost;  // the pre-check's analog query fails: no check
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    // Tells whether the warning is expected, which is not the same as whether the cables are
    // unplugged.
    const bool unplugged = c.unplugged && !c.queryLost;
    TestKit::Knobs knobs;
    knobs.cablesNotConnected = c.unplugged;
    // The first query is answered (the command set keeps the unplugged reading), the pre-check's is lost.
    if (c.queryLost) knobs.lostTelegram = TestKit::Knobs::LostTelegram{kAnalogG2, 1};
    RelayRun run(RelayBoard(2, knobs));
    // Uses up the one answered query, so that the pre-check's own query is the lost one. The value
    // check makes sure that the reading left behind really is a raised one; otherwise the case
    // would prove nothing.
    if (c.queryLost) {
      EXPECT_EQ(run.bench.sim.tlg.Tlg_AnalogInput_Query_(false), 0);
      EXPECT_GT(run.bench.sim.tlg.Tlg_AnalogInput_Value_(21, 2), 520);
    }
    auto sounds = std::make_shared<sim::RecordingSink>();
    Toolbox37::sound::ScopedSink soundScope(sounds);
    std::vector<Toolbox37::hooks::MsgBoxRequest> boxes;
    size_t tonesAtBox = 0;
    // The handler answers in place of the operator and notes how many tones had sounded by then.
    // It refers to local variables, so the previous handler is put back before they go out of
    // scope.
    auto old = Toolbox37::hooks::SetMsgBoxHandler([&](const Toolbox37::hooks::MsgBoxRequest& r) {
      boxes.push_back(r);
      tonesAtBox = sounds->Tones().size();
      EXPECT_TRUE(run.tl.Calls.empty());  // before the first step
      return int32_t(Toolbox37::hooks::mrOK);
    });
    run.tl.Responses = {tlr_Retry_};  // the MUX1-7 step once more: no second warning
    int32_t result = -1;
    run.probe.TestAnalogInputs(result);
    Toolbox37::hooks::SetMsgBoxHandler(old);
    // Three analog steps plus the repeat of the first one.
    EXPECT_EQ(run.tl.Items().size(), 4u);
    if (!unplugged) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_TRUE(sounds->Tones().empty());
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Title, "CAUTION");
    EXPECT_EQ(boxes[0].Text, text);
    EXPECT_EQ(boxes[0].Style, Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbExclamation);
    // Three tones when the box opens and three at the end: all the beeps come before the box.
    EXPECT_EQ(tonesAtBox, 3u);
    EXPECT_EQ(sounds->Tones().size(), 3u);
  }
}

// ---- PT100 ----

TEST(RelayboardSequence, Pt100SettlingPollsUntilInRangeOrTheTimeOut) {
  // A channel that settles needs a single query; one that stays out of range is polled until the
  // time-out. The fault on CH4 counts as settled on G2, because only G3 polls and judges that
  // channel.
  struct Case {
    const char* name;
    int32_t model;
    TestKit::PT100Fault fault;
    int32_t channel;
    std::optional<int32_t> timeout;  // "RetryLoopTimeout"
    bool settles;
  };
  const Case cases[] = {
      {"healthy G2", 2, TestKit::PT100Fault::None, 1, {}, true},
      {"healthy G3", 3, TestKit::PT100Fault::None, 1, {}, true},
      {"CH1 warm", 2, TestKit::PT100Fault::Warm, 1, {}, false},
      {"CH3 open", 3, TestKit::PT100Fault::Open, 3, {}, false},
      {"CH4 short, G3", 4, TestKit::PT100Fault::Short, 4, {}, false},
      {"CH4 open, G2: not polled", 2, TestKit::PT100Fault::Open, 4, {}, true},
      {"CH2 warm, time-out 5", 3, TestKit::PT100Fault::Warm, 2, 5, false},
  };
  for (const Case& c : cases) {
    TestKit::Knobs knobs;
    knobs.pt100Fault = c.fault;
    knobs.pt100Channel = c.channel;
    RelayRun run(RelayBoard(c.model, knobs));
    // Without an entry the sequence falls back on its own time-out, which the checks below take as
    // 30 seconds.
    if (c.timeout) run.tl.Parameters["RetryLoopTimeout"] = Toolbox37::Variant(*c.timeout);
    const double start = Timer();
    int32_t result = -1;
    run.probe.TestPT100Inputs(result);
    const double elapsed = Timer() - start;
    const size_t queries = CountTelegram(run.bench.sim.Sent(), c.model == 2 ? kAnalogG2 : kAnalogG3);
    const double limit = c.timeout.value_or(30);
    // A settled step sends one query in total, so the judgement uses the reading from the settling
    // phase. Otherwise the loop must run past the limit but stop within a second: with a time-out
    // of 5, between 5 and 6 seconds.
    if (c.settles) {
      EXPECT_EQ(queries, 1u) << c.name;
      EXPECT_LT(elapsed, 1.0) << c.name;
    } else {
      EXPECT_GT(queries, 2u) << c.name;
      EXPECT_GT(elapsed, limit) << c.name;
      EXPECT_LT(elapsed, limit + 1.0) << c.name;
    }
    const bool g3 = c.model > 2;
    EXPECT_EQ(run.tl.Declarations.at(0).description, g3 ? "PT100 inputs (CH1 - CH4)" : "PT100 inputs (CH1 - CH3)");
    EXPECT_EQ(run.tl.Find("GetTestParameter PT100_4_Min_G3") < run.tl.Calls.size(), g3) << c.name;
    EXPECT_EQ(run.tl.Analog.back().Max[ain_PT100_4].has_value(), g3) << c.name;
    EXPECT_EQ(run.tl.Analog.back().Min[ain_PT100_1], -100) << c.name;
    // Running into the time-out does not abort the step: it is evaluated last, just as for a
    // healthy unit.
    EXPECT_EQ(run.tl.Calls.back(), "EvaluateExpected_ 0 0 -> 4") << c.name;
  }
}

TEST(RelayboardSequence, Pt100LimitsAreStrictWhileSettlingAndARetryDoesNotSettleAgain) {
  // The healthy reading of CH1.
  int32_t reading = 0;
  {
    // The reading is taken on a bench of its own, inside a block, so that this bench is gone
    // before the runs below start and its query does not show in their records.
    RelayRun probeRun;
    probeRun.bench.sim.tlg.Tlg_AnalogInput_Query_(false);
    reading = probeRun.bench.sim.tlg.Tlg_AnalogInput_Value_(22, 3);
  }
  for (const char* key : {"PT100_1_Min", "PT100_1_Max"}) {
    RelayRun run;
    // Moves one limit exactly onto the healthy reading. The settling comparison demands a value
    // strictly between the limits, so neither a minimum nor a maximum equal to the reading lets it
    // finish early.
    run.tl.Parameters[key] = Toolbox37::Variant(reading);
    run.tl.Responses = {tlr_Retry_};
    const double start = Timer();
    int32_t result = -1;
    run.probe.TestPT100Inputs(result);
    EXPECT_GT(Timer() - start, 30.0) << key;  // an equal reading never settles
    // The time covers both passes. Settling again on the retry would add another 30 seconds and
    // end above 60, so staying under 31 shows that the repeat skips it.
    EXPECT_LT(Timer() - start, 31.0) << key;
    EXPECT_EQ(result, 0);
    // The repeat is declared and judged at once.
    const std::vector<std::string> again = run.tl.ItemCalls("20508.122801");
    const size_t second = run.tl.Find("New_ 20508.122801", run.tl.Find("New_ 20508.122801") + 1);
    // The second search returns the number of calls if there was no repeat, and the range below
    // would then start past the end.
    ASSERT_LT(second, run.tl.Calls.size());
    const std::vector<std::string> repeat(run.tl.Calls.begin() + long(second) + 1, run.tl.Calls.end());
    EXPECT_EQ(std::count(repeat.begin(), repeat.end(), "GetTestParameter RetryLoopTimeout"), 0) << key;
    // One read of the minimum belongs to the judgement; the settling loop would have added its
    // own.
    EXPECT_EQ(std::count(repeat.begin(), repeat.end(), "GetTestParameter PT100_1_Min"), 1) << key;
  }
}

// The warm channel alone would keep the loop polling for the whole time-out. With a silent
// controller the first failed query ends it, before any limit is read for a comparison.
TEST(RelayboardSequence, Pt100SettlingEndsWhenTheQueryFails) {
  TestKit::Knobs knobs;
  knobs.pt100Fault = TestKit::PT100Fault::Warm;
  knobs.silent = true;
  RelayRun run(RelayBoard(2, knobs));
  const double start = Timer();
  int32_t result = -1;
  run.probe.TestPT100Inputs(result);
  EXPECT_EQ(CountTelegram(run.bench.sim.Sent(), kAnalogG2), 1u);  // one query, not answered
  EXPECT_LT(Timer() - start, 30.0);
  const std::vector<std::string> calls = run.tl.ItemCalls("20508.122801");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetTestParameter PT100_1_Min"), 1);  // only for the judgement
}

// ---- deep-freeze detection ----

TEST(RelayboardSequence, DeepFreezeDetectionInBenchModeDoesNothing) {
  RelayRun run;
  run.bench.app->settings.BenchTestMode = true;
  // 42 is a marker: it is still there afterwards, so bench mode returns before the bits are even
  // reset. Outside the bench the tests below see it overwritten.
  int32_t bits = 42;
  EXPECT_EQ(run.probe.CheckDeepFreezeType(kCaption, 4, bits), 0);
  EXPECT_EQ(bits, 42);
  EXPECT_TRUE(run.tl.Calls.empty());
  EXPECT_TRUE(run.bench.sim.Sent().empty());
}

// Steps 1 to 3 contribute the bits 1, 2 and 4. The verdict is 0 with no bit set, 1 with a single
// one and 2 with all three, where the bits add up to 1 + 2 + 4 = 7.
TEST(RelayboardSequence, DeepFreezeVerdictFromTheThreeIndications) {
  struct Case {
    const char* name;
    std::function<void(TestKit::Knobs&)> knob;
    std::map<std::string, Toolbox37::Variant> parameters;
    int32_t verdict;
    int32_t bits;
    std::vector<std::string> descriptions;
    std::vector<std::string> values;
  };
  const std::string yes = "Check result = Deep freeze", no = "Check result = Not deep freeze";
  // The healthy currents, from which the limits in the table are derived. Step 1 asks for all
  // three phases below their limits: 239 < 240, 259 < 260 and 249 < 250 sets the bit, while 239
  // against a limit of 239 on one phase is enough to keep it clear.
  const std::string phNormal = "Ph1= 239, Ph2= 259, Ph3= 249", phLow = "Ph1= 10, Ph2= 10, Ph3= 10";
  auto none = [](TestKit::Knobs&) {};
  const Case cases[] = {
      {"standard unit", none, {}, 0, 0, {no, no, no}, {phNormal, "SwUnitType= 1, OldSwitchPos= 0", "SwUnitType= 1, OldSwitchPos= 1"}},
      {"EVAP-LOW low", [](TestKit::Knobs& k) { k.evapLowCurrentsLow = true; }, {}, 1, 1, {yes, no, no},
       {phLow, "SwUnitType= 1, OldSwitchPos= 0", "SwUnitType= 1, OldSwitchPos= 1"}},
      {"register 1", [](TestKit::Knobs& k) { k.typeRegister1DeepFreeze = true; }, {}, 1, 2, {no, yes, no},
       {phNormal, "SwUnitType= 3, OldSwitchPos= 0", "SwUnitType= 3, OldSwitchPos= 1"}},
      {"register 2", [](TestKit::Knobs& k) { k.typeRegister2DeepFreeze = true; }, {}, 1, 4, {no, no, yes},
       {phNormal, "SwUnitType= 1, OldSwitchPos= 0", "SwUnitType= 1, OldSwitchPos= 3"}},
      {"all three",
       [](TestKit::Knobs& k) {
         k.evapLowCurrentsLow = k.typeRegister1DeepFreeze = k.typeRegister2DeepFreeze = true;
       },
       {}, 2, 7, {yes, yes, yes}, {phLow, "SwUnitType= 3, OldSwitchPos= 0", "SwUnitType= 3, OldSwitchPos= 3"}},
      // Each phase against its own limit: one phase equal to its limit is not below it.
      {"currents equal to the limits", none,
       {{"MUX1_0_Max", Toolbox37::Variant(239)}, {"MUX1_1_Max", Toolbox37::Variant(259)},
        {"MUX1_2_Max", Toolbox37::Variant(249)}},
       0, 0, {no, no, no}, {phNormal, "SwUnitType= 1, OldSwitchPos= 0", "SwUnitType= 1, OldSwitchPos= 1"}},
      {"phase 1 equal to its limit", none,
       {{"MUX1_0_Max", Toolbox37::Variant(239)}, {"MUX1_1_Max", Toolbox37::Variant(260)},
        {"MUX1_2_Max", Toolbox37::Variant(250)}},
       0, 0, {no, no, no}, {phNormal, "SwUnitType= 1, OldSwitchPos= 0", "SwUnitType= 1, OldSwitchPos= 1"}},
      {"phase 2 equal to its limit", none,
       {{"MUX1_0_Max", Toolbox37::Variant(240)}, {"MUX1_1_Max", Toolbox37::Variant(259)},
        {"MUX1_2_Max", Toolbox37::Variant(250)}},
       0, 0, {no, no, no}, {phNormal, "SwUnitType= 1, OldSwitchPos= 0", "SwUnitType= 1, OldSwitchPos= 1"}},
      {"phase 3 equal to its limit", none,
       {{"MUX1_0_Max", Toolbox37::Variant(240)}, {"MUX1_1_Max", Toolbox37::Variant(260)},
        {"MUX1_2_Max", Toolbox37::Variant(249)}},
       0, 0, {no, no, no}, {phNormal, "SwUnitType= 1, OldSwitchPos= 0", "SwUnitType= 1, OldSwitchPos= 1"}},
      {"currents just below the limits", none,
       {{"MUX1_0_Max", Toolbox37::Variant(240)}, {"MUX1_1_Max", Toolbox37::Variant(260)},
        {"MUX1_2_Max", Toolbox37::Variant(250)}},
       1, 1, {yes, no, no}, {phNormal, "SwUnitType= 1, OldSwitchPos= 0", "SwUnitType= 1, OldSwitchPos= 1"}},
  };
  for (const Case& c : cases) {
    TestKit::Knobs knobs;
    c.knob(knobs);
    RelayRun run(RelayBoard(2, knobs));
    run.tl.Parameters = c.parameters;
    double lastEvaluation = 0;
    // Overwritten at each evaluation, so that after the call it holds the time of the last one.
    run.tl.OnEvaluate = [&] { lastEvaluation = Timer(); };
    int32_t bits = 42;
    EXPECT_EQ(run.probe.CheckDeepFreezeType(kCaption, 4, bits), c.verdict) << c.name;
    EXPECT_EQ(bits, c.bits) << c.name;
    // The procedure does not return right after the last step but lets at least 2.5 seconds pass.
    EXPECT_GE(Timer() - lastEvaluation, 2.5) << c.name;
    // First the turn-on delay of phase relay 2 (mode 2), measured on the kit.
    EXPECT_EQ(run.tl.Items().front(), "31201.142156") << c.name;
    ASSERT_EQ(run.tl.Declarations.size(), 4u) << c.name;
    EXPECT_EQ(run.tl.Declarations[0].caption, kCaption) << c.name;
    EXPECT_EQ(run.tl.Declarations[0].option, 3) << c.name;
    ASSERT_FALSE(run.tl.TestValues.empty()) << c.name;
    // Only the start of the text is compared, since the delay itself is measured and varies.
    EXPECT_EQ(run.tl.TestValues[0].rfind("Turn-on delay (sec.): ", 0), 0u) << run.tl.TestValues[0];
    using D = TracingTestLanguage::Declaration;
    EXPECT_EQ(std::vector<D>(run.tl.Declarations.begin() + 1, run.tl.Declarations.end()),
              (std::vector<D>{
                  {"31201.142234", kCaption, "Check if deep-freeze type - Step 1", "Checking EVAP-LOW phase currents",
                   "", "", 3},
                  {"31201.142726", kCaption, "Check if deep-freeze type - Step 2",
                   "Checking controller setting (controller type register 1)", "", "", 3},
                  {"31201.142801", kCaption, "Check if deep-freeze type - Step 3",
                   "Checking controller setting  (controller type register 2)", "", "", 3}}))
        << c.name;
    std::vector<std::string> descriptions;
    // Starts at step 1 to leave out the evaluation of the delay measurement. The prefix is 25
    // characters long, so cutting from there to the last " 0 -> " leaves the description. The
    // steps are evaluated with False whichever way the check goes; only the description tells the
    // outcome.
    for (size_t i = run.tl.Find("New_ 31201.142234"); i < run.tl.Calls.size(); ++i)
      if (const std::string& call = run.tl.Calls[i]; call.rfind("EvaluateCondition_ False ", 0) == 0)
        descriptions.push_back(call.substr(25, call.rfind(" 0 -> ") - 25));
    EXPECT_EQ(descriptions, c.descriptions) << c.name;
    // The first value belongs to the delay measurement, then one follows per step. OldSwitchPos
    // stays 0 in step 2 and shows its real value only in step 3.
    EXPECT_EQ(std::vector<std::string>(run.tl.TestValues.begin() + 1, run.tl.TestValues.end()), c.values) << c.name;
    // CONDENSOR and phase relay 2 (kept on) for the delay, EVAP-LOW and phase relay 2 for the currents, then
    // everything off after the step and at the end.
    ASSERT_EQ(run.tl.Outputs.size(), 4u) << c.name;
    std::vector<int32_t> delay(18, 0);
    delay[7] = 1;  // B3
    delay[8] = 3;  // B4, kept on
    EXPECT_EQ(run.tl.Outputs[0], delay);
    std::vector<int32_t> evapLow(18, 0);
    evapLow[6] = evapLow[8] = 1;  // B2, B4
    EXPECT_EQ(run.tl.Outputs[1], evapLow);
    EXPECT_EQ(run.tl.Outputs[2], std::vector<int32_t>(18, 0));
    EXPECT_EQ(run.tl.Outputs[3], std::vector<int32_t>(18, 0));
    const auto sent = run.bench.sim.Sent();
    // One memory read for each of the two type registers; the current check in step 1 needs none.
    EXPECT_EQ(CountTelegram(sent, kMemoryRead), 2u);
  }
}

// Ending gives verdict 3 at any point, while the bits keep what was found up to then. Bit 1 is
// already set when End is answered in step 1, because the finding is stored before the response is
// looked at. Two retries of the delay give 3 measurements plus 3 steps, so 6 items.
TEST(RelayboardSequence, DeepFreezeEndAndRetry) {
  struct Case {
    const char* name;
    size_t measurements;  // of the phase relay delay
    std::vector<int32_t> responses;
    int32_t verdict;
    int32_t bits;
    size_t items;
  };
  const Case cases[] = {
      {"End in the delay measurement", 1, {tlr_End_}, 3, 0, 1},
      {"Retry of the delay measurement", 3, {tlr_Retry_, tlr_Retry_}, 1, 1, 6},
      {"End in step 1", 1, {tlr_Continue_, tlr_End_}, 3, 1, 2},
      {"End in step 2", 1, {tlr_Continue_, tlr_Continue_, tlr_End_}, 3, 1, 3},
      {"End in step 3", 1, {tlr_Continue_, tlr_Continue_, tlr_Continue_, tlr_End_}, 3, 1, 4},
  };
  for (const Case& c : cases) {
    TestKit::Knobs knobs;
    knobs.evapLowCurrentsLow = true;
    RelayRun run(RelayBoard(2, knobs));
    run.tl.Responses.assign(c.responses.begin(), c.responses.end());
    double lastEvaluation = Timer();
    run.tl.OnEvaluate = [&] { lastEvaluation = Timer(); };
    int32_t bits = 42;
    EXPECT_EQ(run.probe.CheckDeepFreezeType(kCaption, 4, bits), c.verdict) << c.name;
    EXPECT_EQ(bits, c.bits) << c.name;
    const std::vector<std::string> items = run.tl.Items();
    EXPECT_EQ(size_t(std::count(items.begin(), items.end(), "31201.142156")), c.measurements) << c.name;
    EXPECT_EQ(run.tl.Items().size(), c.items) << c.name;
    ASSERT_FALSE(run.tl.Outputs.empty()) << c.name;
    // The outputs are switched off on the way out after an End as well, so no relay stays
    // energised.
    EXPECT_EQ(run.tl.Outputs.back(), std::vector<int32_t>(18, 0)) << c.name;
    EXPECT_GE(Timer() - lastEvaluation, 2.5) << c.name;
  }
  // A response the delay measurement does not know stops it with its own internal error.
  RelayRun run;
  // 7 is none of the answers the measurement handles. It must raise instead of being taken for
  // Continue.
  run.tl.Responses = {7};
  int32_t bits = 0;
  const Toolbox37::Error e = ErrorOf([&] { run.probe.CheckDeepFreezeType(kCaption, 4, bits); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Description(), "SW-Err 110238");
}

// Step 1 finds low currents, is repeated, and then finds normal ones. The bit from the first pass
// stays, so the verdict is 1 although the last result shown for the step is "Not deep freeze".
TEST(RelayboardSequence, ARepeatedStepNeverClearsItsBit) {
  TestKit::Knobs knobs;
  knobs.evapLowCurrentsLow = true;
  RelayRun run(RelayBoard(2, knobs));
  run.tl.Responses = {tlr_Continue_, tlr_Retry_};  // the delay measurement, then step 1 again
  size_t evaluations = 0;
  run.tl.OnEvaluate = [&] {
    // The first evaluation is that of the delay measurement, the second that of step 1. Changing
    // the knobs at this moment leaves the first finding as it was and affects only the repeat.
    if (++evaluations == 2) {
      TestKit::Knobs healthy;
      run.bench.kit.SetKnobs(healthy);  // the currents are back on the repeat
    }
  };
  int32_t bits = 0;
  EXPECT_EQ(run.probe.CheckDeepFreezeType(kCaption, 4, bits), 1);
  EXPECT_EQ(bits, 1);
  EXPECT_EQ(run.tl.Items(), (std::vector<std::string>{"31201.142156", "31201.142234", "31201.142234", "31201.142726",
                                                      "31201.142801"}));
  ASSERT_GE(run.tl.Calls.size(), 1u);
  EXPECT_NE(run.tl.Find("EvaluateCondition_ False Check result = Deep freeze"), run.tl.Calls.size());
  const std::vector<std::string> repeat = run.tl.ItemCalls("31201.142234");
  const size_t second = run.tl.Find("New_ 31201.142234", run.tl.Find("New_ 31201.142234") + 1);
  // The next evaluation after the second declaration has to be the "Not deep freeze" one. This
  // confirms that the repeat really measured normal currents and the bit was not simply set a
  // second time.
  EXPECT_EQ(run.tl.Find("EvaluateCondition_ False Check result = Not deep freeze", second),
            run.tl.Find("EvaluateCondition_", second));
}

}  // namespace
}  // namespace RZ5KTest::testsupport
