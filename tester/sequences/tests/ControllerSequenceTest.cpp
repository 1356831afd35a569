// The controller sequence against a recording test language, with the real command set on the simulated
// controller in the simulated test kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/testsupport/RecordingTestLanguage.h"
#include "tester/sequences/tests/TracingTestLanguage.h"
#include "tester/testsupport/TesterBench.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;

// The controller on the controller test plugs unless the options choose otherwise.
TesterBenchOptions Plugged(TesterBenchOptions options) {
  if (!options.fixture) options.fixture = TestKit::Fixture::ControllerPlugs;
  return options;
}

// The bench gets only the address of tl, so tl is declared first: members are built in declaration
// order and destroyed in reverse, which keeps the recording alive for the bench's whole life.
struct SequenceRun {
  explicit SequenceRun(TesterBenchOptions options = {}) : bench(Plugged(options)) { bench.UseTestLanguage(&tl); }
  // The simulator is cleared after the bench is set up and right before the run, so that tests on
  // the last request, on counts or on an empty Sent() see the run alone. Responses, parameters and
  // application options have to be set before this call.
  void Go(int32_t offline = 0) {
    bench.sim.Clear();
    cls_Test_Seq0_Controller().RunTest(offline);
  }
  // rfind with position 0 tests for a prefix, so EvaluateCondition_, EvaluateExpected_ and similar
  // calls count alike. A repeated step counts once per attempt.
  size_t CountEvaluations() const {
    return size_t(std::count_if(tl.Calls.begin(), tl.Calls.end(),
                                [](const std::string& c) { return c.rfind("Evaluate", 0) == 0; }));
  }
  TracingTestLanguage tl;
  TesterBench bench;
};

TesterBenchOptions Model(int32_t model) {
  TesterBenchOptions o;
  o.model = model;
  return o;
}

TEST(ControllerSequence, HealthyRunsDeclareTheModelsItemsInOrderAndAllPass) {
  struct Case {
    int32_t model;
    size_t items;
    const char* disabledVoltageID;
  };
  // Model 2 gives the full count of 36. Model 1 lacks the six stepper items 20508.1451 to
  // 20508.145105, which leaves 30, and model 4 lacks only 20719.1108, which leaves 35. The
  // disabled-voltage step has one ID for models 1 and 2 and another for 3 and 4.
  for (const Case& c : {Case{1, 30, "20719.1043"}, Case{2, 36, "20719.1043"}, Case{3, 36, "20719.104301"},
                        Case{4, 35, "20719.104301"}}) {
    SequenceRun run(Model(c.model));
    run.Go();
    const std::vector<std::string> items = run.tl.Items();
    EXPECT_EQ(items.size(), c.items) << c.model;
    // Stops the case here if items are missing, because the fixed indices below reach up to 25.
    ASSERT_GE(items.size(), 30u);
    EXPECT_EQ(run.tl.Calls.front(), "InitializeTest_ 0 CTL-20020429-00 Controller In-Unit test");
    EXPECT_EQ(items.front(), "21115.1439");
    EXPECT_EQ(items[3], "21015.184626");
    EXPECT_EQ(items[4], "20508.1359");
    EXPECT_EQ(items[23], "20719.1058");
    EXPECT_EQ(items[25], c.disabledVoltageID) << c.model;
    EXPECT_EQ(items.back(), "20508.144801");
    const bool stepper = std::find(items.begin(), items.end(), "20508.1451") != items.end();
    EXPECT_EQ(stepper, c.model != 1) << c.model;
    EXPECT_EQ(std::find(items.begin(), items.end(), "20719.1108") != items.end(), c.model != 4) << c.model;
    // The kit is healthy: every condition the sequence judges itself holds.
    for (const std::string& call : run.tl.Calls) {
      // The recorded flag is the fault condition, so False is a pass and True is a failure.
      if (call.rfind("EvaluateCondition_", 0) == 0) {
        EXPECT_EQ(call.rfind("EvaluateCondition_ False", 0), 0u) << call;
      }
    }
    ASSERT_GE(run.tl.Calls.size(), 2u);
    EXPECT_EQ(run.tl.Calls[run.tl.Calls.size() - 2], "SetAllDone_ False");
    EXPECT_EQ(run.tl.Calls.back(), "TerminateTest_");
    EXPECT_EQ(run.CountEvaluations(), c.items);
  }
}

TEST(ControllerSequence, DigitalStepsUseTheLiteralTestIDsAndTheTestPlugsLoopBacks) {
  SequenceRun run;
  run.Go();
  const std::vector<std::string> items = run.tl.Items();
  // Items 0 to 3 come before the digital block and item 23 is the AC-on step, so the half-open
  // range from 4 to 23 holds the 19 digital steps.
  const std::vector<std::string> digitalIDs(items.begin() + 4, items.begin() + 23);
  // The IDs carry no trailing zero: after 20508.135909 comes 20508.13591, then 20508.135911. A
  // comparison with 20508.135910 would not match.
  const std::vector<std::string> expected = {
      "20508.1359",   "20508.135901", "20508.135902", "20508.135903", "20508.135904", "20508.135905", "20508.135906",
      "20508.135907", "20508.135908", "20508.135909", "20508.13591",  "20508.135911", "20508.135912", "20508.135913",
      "20508.135914", "20508.135915", "20508.135916", "20508.135917", "20508.135918"};
  EXPECT_EQ(digitalIDs, expected);
  ASSERT_EQ(run.tl.Outputs.size(), 19u);
  ASSERT_EQ(run.tl.Digital.size(), 19u);
  for (size_t n = 0; n < 19; ++n) {
    const std::vector<int32_t>& o = run.tl.Outputs[n];
    // Step 0 switches no output on and each of the other 18 steps switches on one. With the zeros
    // added, the sum must be 18, so a missing output or one set to another value shows up as a
    // wrong total.
    const auto on = std::count(o.begin(), o.end(), 1);
    EXPECT_EQ(on, n == 0 ? 0 : 1) << n;
    EXPECT_EQ(std::count(o.begin(), o.end(), 0) + on, 18) << n;
    std::vector<int32_t> activeExpected;
    for (int32_t i = 0; i < din_Count; ++i) {
      // The assertion also guards the dereference on the next line, since an input without an
      // expectation has no value to read.
      ASSERT_TRUE(run.tl.Digital[n].Expected[size_t(i)].has_value()) << n;  // all nine judged
      if (*run.tl.Digital[n].Expected[size_t(i)] == 1) activeExpected.push_back(i);
    }
    if (n == 0) {
      EXPECT_TRUE(activeExpected.empty());
      continue;
    }
    // The position of the single 1 in the output list is used directly as the output's enum value,
    // so both must keep the same order.
    const auto output = TestKit::Output(std::find(o.begin(), o.end(), 1) - o.begin());
    ASSERT_EQ(activeExpected.size(), 1u) << n;
    // Two outputs loop back to one input, which is how 18 outputs are covered by nine inputs. The
    // driven output may therefore be either partner of the one input expected to be active.
    const auto partners = TestKit::LoopPartners(TestKit::Input(activeExpected[0]));
    EXPECT_TRUE(partners[0] == output || partners[1] == output) << "step " << n + 1;
  }
  // Find returns Calls.size() when nothing matches, so "not equal" means the call was recorded.
  // The same convention is used for presence and absence throughout these tests.
  EXPECT_NE(run.tl.Find("EvaluateExpected_ 0.1 0"), run.tl.Calls.size());
}

TEST(ControllerSequence, ValueTextsOfTheConditionSteps) {
  TesterBenchOptions stuck;
  // Key 23 sets bit 23 of the key value, and 1 << 23 is 800000 hex, the text expected at the end
  // of this test.
  stuck.knobs.keyStuck = 23;
  // One bench at a time: each installs its own application context.
  std::vector<std::string> healthyValues, stuckValues;
  {
    // The texts are copied out because the run and its recording end with this block, before the
    // second bench is created.
    SequenceRun healthy;
    healthy.Go();
    healthyValues = healthy.tl.TestValues;
  }
  {
    SequenceRun stuckKey(stuck);
    stuckKey.Go();
    stuckValues = stuckKey.tl.TestValues;
    ASSERT_LT(stuckKey.tl.Find("EvaluateCondition_"), stuckKey.tl.Calls.size());
    // The number after the arrow is the answer given to the evaluation: 4 is Continue, which is
    // what the test language answers when no response has been scripted.
    EXPECT_EQ(stuckKey.tl.Calls[stuckKey.tl.Find("EvaluateCondition_")],
              "EvaluateCondition_ True One or more keyboard inputs are activated 0 -> 4");
  }
  // One text for each of the 13 items judged by a condition, in run order: key, AC, NTC, four
  // voltages, six stepper steps. The limits for 128 mA are 20 percent either side (102.4 and
  // 153.6), while the last step allows 30 percent around 256 mA (179.2 and 332.8).
  const std::vector<std::string> expected = {
      "Key value= 00000h",
      "",                              // AC on
      "Value= 10020 ohm (9000 to 11000)",
      "Value= 12.007V (11 to 13)",     // disabled
      "Value= 4.987V (3.5 to 7)",      // enabled
      "Value= 16.493V (15 to 18)",     // charge
      "Value= 1.003V (0.2 to 2)",      // discharge
      "Value= 0mA (<32)",
      "Value= 128mA (102.4 to 153.6)", "Value= 128mA (102.4 to 153.6)", "Value= 128mA (102.4 to 153.6)",
      "Value= 128mA (102.4 to 153.6)", "Value= 256mA (179.2 to 332.8)"};
  EXPECT_EQ(healthyValues, expected);
  ASSERT_FALSE(stuckValues.empty());
  EXPECT_EQ(stuckValues[0], "Key value= 800000h");
}

TEST(ControllerSequence, LimitsIncludeBothEndsAndAreReadTwice) {
  struct Case {
    const char* key;
    int32_t value;  // the disabled voltage is 12007 mV
    bool failed;
  };
  // Each limit is tried at the measured 12007 mV, which must pass, and then 1 mV past it, which
  // must fail: a minimum of 12008 or a maximum of 12006.
  for (const Case& c : {Case{"BatVolt_Disabled_Min", 12007, false}, Case{"BatVolt_Disabled_Min", 12008, true},
                        Case{"BatVolt_Disabled_Max", 12007, false}, Case{"BatVolt_Disabled_Max", 12006, true}}) {
    SequenceRun run;
    run.tl.Parameters[c.key] = Toolbox37::Variant(c.value);
    run.Go();
    // The space after the ID matters: without it the search text would also match 20719.104301,
    // the ID used by other models.
    const size_t disabled = run.tl.Find("New_ 20719.1043 ");
    const size_t evaluation = run.tl.Find("EvaluateCondition_", disabled);
    ASSERT_LT(evaluation, run.tl.Calls.size());
    EXPECT_EQ(run.tl.Calls[evaluation].rfind(c.failed ? "EvaluateCondition_ True Battery voltage out of range"
                                                      : "EvaluateCondition_ False",
                                             0),
              0u)
        << c.key << " " << c.value;
    // The slice starts one past the New_ call and stops before the evaluation, so it holds exactly
    // what the step asked for in between. The comparison fixes both the order, minimum before
    // maximum, and the number of reads.
    const std::vector<std::string> reads(run.tl.Calls.begin() + long(disabled) + 1,
                                         run.tl.Calls.begin() + long(evaluation));
    EXPECT_EQ(reads, (std::vector<std::string>{
                         "GetTestParameter BatVolt_Disabled_Min", "GetTestParameter BatVolt_Disabled_Max",
                         "GetTestParameter BatVolt_Disabled_Min", "GetTestParameter BatVolt_Disabled_Max"}));
  }
}

// The responses: End leaves with the procedure's restoring action, Continue goes on, anything else repeats.
TEST(ControllerSequence, ResponsesEndContinueAndRepeat) {
  struct Case {
    const char* name;
    size_t evaluation;  // 0-based index of the answered evaluation (model 2)
    int32_t response;
    const char* lastItem;
    std::vector<uint8_t> lastTelegramData;  // of the last message-system request
    int32_t lastTelegram;
  };
  // The index equals the number of evaluations already answered. For example, 4 opening items and
  // 19 digital steps come before the AC-on step, which gives 23. A lastTelegram of 0 means that no
  // restoring request is expected.
  const Case cases[] = {
      {"End in the AC-on step", 23, tlr_End_, "20719.1058", {112}, 0x0105},
      {"End in the charge step", 27, tlr_End_, "20719.1117", {112}, 0x0105},
      {"End in the third stepper step", 31, tlr_End_, "20508.145102", {1, 0, 0x00, 0x0E, 0xF0}, 0x0501},
      {"End in the last digital step", 22, tlr_End_, "20508.135918", {}, 0},
  };
  for (const Case& c : cases) {
    SequenceRun run;
    // Answers are used up in evaluation order, so this many Continue entries put the tested
    // response exactly on the evaluation with that index.
    run.tl.Responses.assign(c.evaluation, tlr_Continue_);
    run.tl.Responses.push_back(c.response);
    run.Go();
    EXPECT_EQ(run.tl.Items().back(), c.lastItem) << c.name;
    EXPECT_EQ(run.CountEvaluations(), c.evaluation + 1) << c.name;
    // After End the run skips SetAllDone_ but still closes with TerminateTest_.
    EXPECT_EQ(run.tl.Find("SetAllDone_"), run.tl.Calls.size()) << c.name;
    EXPECT_EQ(run.tl.Calls.back(), "TerminateTest_") << c.name;
    const auto sent = run.bench.sim.Sent();
    ASSERT_FALSE(sent.empty()) << c.name;
    if (c.lastTelegram != 0) {
      EXPECT_EQ(sent.back().telegram, c.lastTelegram) << c.name;
      EXPECT_EQ(sent.back().data, c.lastTelegramData) << c.name;
    } else {
      EXPECT_NE(sent.back().telegram, 0x0105) << c.name;  // the digital steps restore nothing themselves
    }
  }
  // Retry (and any answer but End and Continue) repeats the step under its TestID with the stimulus again.
  for (int32_t response : {int32_t(tlr_Retry_), 0, 8}) {
    SequenceRun run;
    // These 29 answers cover evaluations 0 to 28, up to the discharge step. The next Continue
    // answers 20508.1451 at index 29, so the response under test falls on 20508.145101 at index
    // 30.
    run.tl.Responses.assign(29, tlr_Continue_);  // through the power steps, then the first stepper step
    run.tl.Responses.push_back(tlr_Continue_);
    run.tl.Responses.push_back(response);        // second stepper step once more
    run.Go();
    const std::vector<std::string> items = run.tl.Items();
    ASSERT_GE(items.size(), 33u);
    EXPECT_EQ(items[30], "20508.145101") << response;
    EXPECT_EQ(items[31], "20508.145101") << response;
    EXPECT_EQ(items[32], "20508.145102") << response;
    // The usual 36 items plus the one repeat.
    EXPECT_EQ(items.size(), 37u) << response;
    const auto sent = run.bench.sim.Sent();
    // The last data byte is the pattern XORed with F0 hex, so pattern 33 goes out as D1 hex.
    // Finding it twice proves that the repeat sends the stimulus again instead of only measuring
    // once more.
    const auto pattern33 = std::count_if(sent.begin(), sent.end(), [](const ControllerSim::Request& r) {
      return r.telegram == 0x0501 && r.data == std::vector<uint8_t>{1, 0, 0x00, 0x0E, 33 ^ 0xF0};
    });
    EXPECT_EQ(pattern33, 2) << response;
  }
}

TEST(ControllerSequence, GroupKeysLandInTheSectionOfTheItemDeclaredBefore) {
  for (int32_t model : {2, 3}) {
    SequenceRun run(Model(model));
    // Retry the MUX2 step once and the PT100 step once.
    const size_t pt100 = 36;  // evaluations before the PT100 step, with the MUX2 repeat
    run.tl.Responses.assign(2, tlr_Continue_);
    run.tl.Responses.push_back(tlr_Retry_);
    run.tl.Responses.insert(run.tl.Responses.end(), pt100 - 3, tlr_Continue_);
    run.tl.Responses.push_back(tlr_Retry_);
    run.Go();
    const auto& calls = run.tl.Calls;
    const std::string groupKey = model == 2 ? "GetTestParameter MUX2_2_Min_G2" : "GetTestParameter MUX2_2_Min_G3";
    const size_t mux1 = run.tl.Find("New_ 20508.143901");
    // The MUX2 step reads its group limits before it declares its item. On the first pass the
    // reads therefore follow the MUX1 declaration, and on the repeat they follow the first MUX2
    // declaration.
    const size_t firstRead = run.tl.Find(groupKey, mux1);
    const size_t mux2 = run.tl.Find("New_ 21115.143902");
    const size_t secondRead = run.tl.Find(groupKey, mux2);
    // Starting one past the first match finds the second declaration of the same ID.
    const size_t mux2Again = run.tl.Find("New_ 21115.143902", mux2 + 1);
    EXPECT_LT(firstRead, mux2) << model;          // first pass: in the MUX1 item's section
    EXPECT_LT(secondRead, mux2Again) << model;    // the repeat: in the MUX2 item's own section
    EXPECT_LT(mux2Again, calls.size()) << model;
    EXPECT_EQ(run.tl.Find("GetTestParameter MUX2_1_Min_G2") < calls.size(), model == 2) << model;

    const size_t lastStepper = run.tl.Find("New_ 20508.145105");
    const size_t pt100Item = run.tl.Find("New_ 20508.144801");
    const size_t pt100Again = run.tl.Find("New_ 20508.144801", pt100Item + 1);
    ASSERT_LT(pt100Again, calls.size()) << model;
    // Unlike the MUX2 limits, this limit is read once, between the last stepper item and the first
    // PT100 item, and not again on Retry. The repeated evaluation must still carry it, which the
    // check on LastAnalog confirms.
    const size_t channel4 = run.tl.Find("GetTestParameter PT100_4_Min_G3");
    if (model == 2) {
      EXPECT_EQ(channel4, calls.size());
    } else {
      EXPECT_GT(channel4, lastStepper);
      EXPECT_LT(channel4, pt100Item);
      EXPECT_EQ(run.tl.Find("GetTestParameter PT100_4_Min_G3", channel4 + 1), calls.size());  // read once
      EXPECT_TRUE(run.tl.LastAnalog.Min[ain_PT100_4].has_value());
    }
  }
}

TEST(ControllerSequence, DevelopmentModeForcesOneResultWithoutTelegrams) {
  struct Case {
    int32_t selection;
    const char* evaluation;  // empty: the normal run
  };
  for (const Case& c : {Case{1, "EvaluateCondition_ False  0 -> 4"}, Case{2, "EvaluateCondition_ True  0 -> 4"},
                        Case{0, ""}}) {
    TesterBenchOptions options;
    options.developmentMode = true;
    SequenceRun run(options);
    // The selection can only be set once the bench has created the application, and it must be in
    // place before Go. 1 forces a pass, 2 forces a failure and 0 leaves the normal sequence of 36
    // items.
    run.bench.app->developmentOptions.ControllerTest = c.selection;
    run.Go();
    if (*c.evaluation == 0) {
      EXPECT_EQ(run.tl.Items().size(), 36u);
      continue;
    }
    // Comparing the whole call list shows that the dummy item replaces the real steps entirely,
    // while the run is still opened, marked and terminated as usual.
    EXPECT_EQ(run.tl.Calls,
              (std::vector<std::string>{"InitializeTest_ 0 CTL-20020429-00 Controller In-Unit test",
                                        "New_ 90604.161322 Controller dummy test option 8", c.evaluation,
                                        "SetAllDone_ False", "TerminateTest_"}));
    EXPECT_TRUE(run.bench.sim.Sent().empty());
  }
}

TEST(ControllerSequence, OfflineTroubleshootingStepEndsTheRun) {
  struct Case {
    std::string report;
    int32_t response;
    const char* evaluation;
    size_t items;
  };
  // The number before the arrow is 1 when the wizard reports a fault and 3 when it does not; the
  // number after it is the answer. Only Continue goes on to the normal items, which makes 36 + 1 =
  // 37.
  const Case cases[] = {
      {"Cable broken.", tlr_End_, "EvaluateCondition_ True Cable broken. 1 -> 1", 1},
      {"", tlr_End_, "EvaluateCondition_ False  3 -> 1", 1},
      {"", tlr_Continue_, "EvaluateCondition_ False  3 -> 4", 37},  // the debug option's automatic continuation
  };
  for (const Case& c : cases) {
    SequenceRun run;
    ScriptedTroubleShootingWizard wizard;
    wizard.Report = c.report;
    bool hiddenDuringShow = false;
    // The flag is sampled while the wizard is showing, because the line status is visible again by
    // the time Go returns.
    wizard.OnShow = [&] { hiddenDuringShow = !run.bench.app->mainWindow.LineStatusShown; };
    run.bench.app->troubleShootingWizard = &wizard;
    run.tl.Responses.push_back(c.response);
    // A nonzero offline argument puts the troubleshooting step ahead of the normal items. The
    // application holds just the wizard's address, so the wizard has to outlive this call.
    run.Go(-1);
    EXPECT_EQ(wizard.Showings, 1);
    EXPECT_TRUE(hiddenDuringShow);
    EXPECT_TRUE(run.bench.app->mainWindow.LineStatusShown);
    ASSERT_GE(run.tl.Calls.size(), 3u);
    EXPECT_EQ(run.tl.Calls[1], "New_ 60310.1337 Controller offline option 9");
    EXPECT_EQ(run.tl.Calls[2], c.evaluation);
    EXPECT_EQ(run.tl.Items().size(), c.items);
    EXPECT_EQ(run.tl.Find("SetAllDone_") < run.tl.Calls.size(), c.response != tlr_End_);
    EXPECT_EQ(run.tl.Calls.back(), "TerminateTest_");
  }
}

TEST(ControllerSequence, BatteryStepsFollowTheModel) {
  for (int32_t model : {2, 3, 4}) {
    SequenceRun run(Model(model));
    run.Go();
    const auto sent = run.bench.sim.Sent();
    std::vector<int32_t> codes;
    for (const auto& r : sent)
      if (r.telegram == 0x0105) codes.push_back(r.data.at(0));
    // Code 112 comes first and again after each other code, so the battery is brought back to the
    // same state between steps. Model 4 has no item 20719.1108, and its list lacks 68 and the 112
    // that follows it.
    const std::vector<int32_t> expected =
        model == 4 ? std::vector<int32_t>{112, 112, 17, 112, 34, 112}
                   : std::vector<int32_t>{112, 68, 112, 17, 112, 34, 112};
    EXPECT_EQ(codes, expected) << model;
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& r) { return r.telegram == 0x0118; }), 1);
  }
}

// The kit's faults that the sequence judges itself (condition-style steps) fail exactly their items.
TEST(ControllerSequence, ConditionStepFaultsFailExactlyTheirItems) {
  struct Case {
    const char* name;
    std::function<void(TestKit::Knobs&)> knob;
    std::vector<std::string> failed;
  };
  // The lists show which items depend on the same part. The fuse takes down all four battery
  // voltage items, and either open bridge also fails 20508.145105, the step that expects 256 mA,
  // twice the current of a single-bridge step.
  const Case cases[] = {
      {"key stuck", [](TestKit::Knobs& k) { k.keyStuck = 0; }, {"21015.184626"}},
      {"AC off", [](TestKit::Knobs& k) { k.acOff = true; }, {"20719.1058"}},
      {"battery NTC open", [](TestKit::Knobs& k) { k.batteryNtc = TestKit::BatteryNtcFault::Open; }, {"20719.1031"}},
      {"battery NTC short", [](TestKit::Knobs& k) { k.batteryNtc = TestKit::BatteryNtcFault::Short; }, {"20719.1031"}},
      {"fuse F3 blown", [](TestKit::Knobs& k) { k.fuseF3Blown = true; },
       {"20719.1043", "20719.1108", "20719.1117", "20719.112"}},
      {"charger dead", [](TestKit::Knobs& k) { k.chargerDead = true; }, {"20719.1117"}},
      {"bridge 1 open", [](TestKit::Knobs& k) { k.stepperBridgeOpen = 1; },
       {"20508.145101", "20508.145102", "20508.145105"}},
      {"bridge 2 open", [](TestKit::Knobs& k) { k.stepperBridgeOpen = 2; },
       {"20508.145103", "20508.145104", "20508.145105"}},
      {"driver leaking", [](TestKit::Knobs& k) { k.stepperLeaking = true; }, {"20508.1451"}},
  };
  for (const Case& c : cases) {
    TesterBenchOptions options;
    // The knob changes the options before the run is constructed, so the kit starts out with the
    // fault.
    c.knob(options.knobs);
    SequenceRun run(options);
    run.Go();
    std::vector<std::string> failed;
    std::string item;
    for (const std::string& call : run.tl.Calls) {
      // Takes the ID between the first two spaces: in "New_ 21015.184626 ..." it starts at 5 and
      // the next space is at 17, so 12 characters are copied.
      if (call.rfind("New_ ", 0) == 0) item = call.substr(5, call.find(' ', 5) - 5);
      // A failure belongs to the item declared last. Only condition evaluations are collected, so
      // a digital or analog item that failed would not appear in this list.
      if (call.rfind("EvaluateCondition_ True", 0) == 0) failed.push_back(item);
    }
    EXPECT_EQ(failed, c.failed) << c.name;
    EXPECT_EQ(run.tl.Items().size(), 36u) << c.name;  // Continue on every failure: the run goes through
  }
}

}  // namespace
