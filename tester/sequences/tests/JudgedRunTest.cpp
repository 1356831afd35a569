// The cable and relay board sequences judged by the real test language on the simulated controller in the
// simulated test kit: a healthy kit passes every item, each fault knob fails exactly the items that look at it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/common/TesterTime.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/frm_MRBSelect.h"
#include "tester/engine/frm_UserResponse.h"
#include "tester/engine/frm_WarningHighPower.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq1_Cables.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/tests/RelayboardRunItems.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/tests/FileTestSupport.h"

namespace RZ5KTest::testsupport {
namespace {

// The tester bench with the kit's fixture behind the simulated controller.
struct JudgedRun {
  // The bench is built in the initialiser list, so the options have to be complete before it
  // exists; the static Options fills them without needing an object.
  JudgedRun(int32_t model, TestKit::Fixture fixture, const TestKit::Knobs& knobs) : bench(Options(model, fixture, knobs)) {}
  static TesterBenchOptions Options(int32_t model, TestKit::Fixture fixture, const TestKit::Knobs& knobs) {
    TesterBenchOptions options;
    options.model = model;
    options.fixture = fixture;
    options.knobs = knobs;
    return options;
  }
  // The TestIDs of the log's executions, and those that did not pass.
  void Read(cls_TestLog& log) {
    // The loop goes over executions, so an item that was run twice appears twice. Results are
    // appended to what is already there: a caller that reads a second log into the same run has to
    // clear the vectors first.
    for (int32_t i = 0; i < log.ItemCount_Execution_(); ++i) {
      const auto item = log.GetItem_Execution_(i);
      items.push_back(item->str_TestID);
      // Zero is the passing result; an execution with another value counts as not passed, and the
      // order of the run is kept.
      if (item->udc_TestResult != 0) failed.push_back(item->str_TestID);
    }
  }
  TesterBench bench;
  std::vector<std::string> items, failed;
};

// One row of a knob table. `failed` lists the expected failures in run order, and its length also
// sets how many operator answers are queued, so an empty list means a run without a failure
// window.
struct Case {
  const char* name;
  int32_t model;
  std::function<void(TestKit::Knobs&)> knob;
  std::vector<std::string> failed;
};

// Runs the cable sequence directly, without the run control, and reads the outcome from the
// bench's cable log. Knobs and bench are made anew for each row, so no fault carries over to the
// next one.
TEST(JudgedCableRun, KnobsFailTheControllerStepsAtTheirCableTestIDs) {
  const Case cases[] = {
      {"healthy G2", 2, [](TestKit::Knobs&) {}, {}},
      {"healthy G3", 3, [](TestKit::Knobs&) {}, {}},
      {"AIN1 open", 2, [](TestKit::Knobs& k) { k.analogOpen = TestKit::AIN1; }, {"921115.1439"}},
      {"MUX1-3 open", 3, [](TestKit::Knobs& k) { k.analogOpen = TestKit::MUX1_3; }, {"920508.143901"}},
      {"MUX2-0 drifted", 2, [](TestKit::Knobs& k) { k.analogDrifted = TestKit::MUX2_0; }, {"921115.143902"}},
      {"B3 dead", 2, [](TestKit::Knobs& k) { k.outputDead = TestKit::B3; }, {"920508.135906"}},
      {"C1 dead", 3, [](TestKit::Knobs& k) { k.outputDead = TestKit::C1; }, {"920508.13591"}},
      {"PT100 CH2 warm", 2,
       [](TestKit::Knobs& k) {
         k.pt100Fault = TestKit::PT100Fault::Warm;
         k.pt100Channel = 2;
       },
       {"920508.144801"}},
      {"PT100 CH4 open, G2", 2,
       [](TestKit::Knobs& k) {
         // This row expects no failure: on model 2 the cable run has to pass although channel 4 is
         // open.
         k.pt100Fault = TestKit::PT100Fault::Open;
         k.pt100Channel = 4;
       },
       {}},
  };
  for (const Case& c : cases) {
    TestKit::Knobs knobs;
    c.knob(knobs);
    JudgedRun run(c.model, TestKit::Fixture::ControllerPlugs, knobs);
    // One Continue is queued per expected failure before the run starts. Continue leaves the
    // failed item as it is and goes on, so the item count below is the same for healthy and faulty
    // rows; a Retry would add executions.
    for (size_t i = 0; i < c.failed.size(); ++i) run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kContinue);
    cls_Test_Seq1_Cables().RunTest();
    run.Read(*run.bench.ctm.TestLog_InUnitTest_Cables);
    // The count holds for both models and for failing rows too, which shows that a failure neither
    // cuts the run short nor repeats an item.
    EXPECT_EQ(run.items.size(), 23u) << c.name;
    // Comparing whole vectors also catches an additional failure or a changed order, not just a
    // missing one.
    EXPECT_EQ(run.failed, c.failed) << c.name;
    // An answer left over means that an expected failure window never opened.
    EXPECT_EQ(run.bench.op.Pending(), 0u) << c.name;
  }
}

TEST(JudgedRelayboardRun, KnobsFailTheirAnalogAndPt100Items) {
  // Run time of the first row of each model, keyed by model. The healthy rows therefore have to
  // stay ahead of the faulty ones in the table, or a faulty run would become the yardstick.
  std::map<int32_t, double> healthyElapsed;
  const Case cases[] = {
      {"healthy G2", 2, [](TestKit::Knobs&) {}, {}},
      {"healthy G3", 3, [](TestKit::Knobs&) {}, {}},
      {"AIN1 open", 2, [](TestKit::Knobs& k) { k.analogOpen = TestKit::AIN1; }, {"21120.135901"}},
      {"AIN4 drifted, G3", 3, [](TestKit::Knobs& k) { k.analogDrifted = TestKit::AIN4; }, {"21120.135901"}},
      {"MUX1-7 open", 2, [](TestKit::Knobs& k) { k.analogOpen = TestKit::MUX1_7; }, {"20517.11020201"}},
      {"MUX2-2 open", 3, [](TestKit::Knobs& k) { k.analogOpen = TestKit::MUX2_2; }, {"21120.143903"}},
      {"MUX2-5 open", 2, [](TestKit::Knobs& k) { k.analogOpen = TestKit::MUX2_5; }, {"21120.143903"}},
      {"MUX2-1 open, G3 not judged", 3, [](TestKit::Knobs& k) { k.analogOpen = TestKit::MUX2_1; }, {}},
      {"PT100 CH1 warm", 2, [](TestKit::Knobs& k) { k.pt100Fault = TestKit::PT100Fault::Warm; }, {"20508.122801"}},
      {"PT100 CH4 short, G3", 3,
       [](TestKit::Knobs& k) {
         k.pt100Fault = TestKit::PT100Fault::Short;
         k.pt100Channel = 4;
       },
       {"20508.122801"}},
  };
  for (const Case& c : cases) {
    TestKit::Knobs knobs;
    c.knob(knobs);
    JudgedRun run(c.model, TestKit::Fixture::RelayBoard, knobs);
    for (size_t i = 0; i < c.failed.size(); ++i) run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kContinue);
    // Only the sequence itself is timed; building the bench and reading the log stay outside the
    // two Timer readings.
    const double start = Timer();
    cls_Test_Seq2_Relayboard().RunTest(0);
    const double elapsed = Timer() - start;
    run.Read(*run.bench.ctm.TestLog_InUnitTest_Relayboard);
    EXPECT_EQ(run.items.size(), 46u) << c.name;  // the whole run in a unit
    // Checks the identity and order of the items, which the count alone would not. Faulty rows are
    // held to the same list as healthy ones.
    EXPECT_EQ(run.items, RelayboardRunItems(false, 0)) << c.name;
    EXPECT_EQ(run.failed, c.failed) << c.name;
    EXPECT_EQ(run.bench.op.Pending(), 0u) << c.name;
    // back() needs a non-empty vector, hence the check before it. Looking at the last entry is
    // enough because the PT100 item is the sole expected failure in its rows.
    const bool pt100Fails = !c.failed.empty() && c.failed.back() == "20508.122801";
    // The healthy run of the model (the first case of each) against the settling time-out of 30 s.
    if (!healthyElapsed.count(c.model)) healthyElapsed[c.model] = elapsed;
    // The comparison works in both directions. A healthy first row gives a difference of 0, so
    // false is expected; a PT100 fault that waits out the 30 s gives about 30, which is above 25,
    // so true is expected. Another fault that made the run over 25 s longer would fail here as
    // well.
    EXPECT_EQ(elapsed - healthyElapsed[c.model] > 25.0, pt100Fails) << c.name << " " << elapsed;
  }
}

TEST(JudgedRelayboardRun, UnpluggedCablesWarnThenFailTheMux17Step) {
  TestKit::Knobs knobs;
  knobs.cablesNotConnected = true;
  JudgedRun run(2, TestKit::Fixture::RelayBoard, knobs);
  // Two different prompts are expected: the caution box, answered with OK so that the run goes on,
  // and then the window of the one failed item.
  run.bench.op.Answer("CAUTION", Toolbox37::hooks::mrOK).Answer("frm_UserResponse", frm_UserResponse::kContinue);
  cls_Test_Seq2_Relayboard().RunTest(0);
  run.Read(*run.bench.ctm.TestLog_InUnitTest_Relayboard);
  EXPECT_EQ(run.failed, std::vector<std::string>{"20517.11020201"});
  const std::vector<std::string>& transcript = run.bench.op.Transcript();
  // ASSERT rather than EXPECT, because the lines below index both entries and must not run on a
  // shorter transcript.
  ASSERT_EQ(transcript.size(), 2u);
  // rfind with position 0 can match only at the start of the string, so this is a starts-with
  // test; the rest of the message stays free to change.
  EXPECT_EQ(transcript[0].rfind("box CAUTION: Measurements indicate", 0), 0u) << transcript[0];
  EXPECT_EQ(transcript[1].rfind("window frm_UserResponse", 0), 0u) << transcript[1];
}

// Through the run control, as the main window's buttons run them: after a passed controller test the cable run on
// the controller test plugs, then the relay board run in the relay board fixture, with the bench model chosen and
// the high-power warning confirmed by the operator.
TEST(JudgedRunThroughTheRunControl, CableThenRelayboardRunPass) {
  // Hides the Case of the knob tables within this test.
  struct Case {
    bool benchMode;
    int32_t selection;  // frm_MRBSelect answer, -1 not asked
    std::string notes;  // the relay board log's notes
  };
  const Case cases[] = {
      {false, -1, ""},
      {true, frm_MRBSelect::kOldModel,
       "INFO:\r\nMRB model selected by operator to be RZV1500 / RZ-5000 up to\r\n(but not including) HW revision X."},
      {true, frm_MRBSelect::kNewModel,
       "INFO:\r\nMRB model selected by operator to be RZ-5000 HW revision X or higher."},
  };
  for (const Case& c : cases) {
    JudgedRun run(2, TestKit::Fixture::ControllerPlugs, {});
    // The app is given the addresses of these two windows, so they have to stay alive until the
    // last RunTest_ of the pass has returned.
    frm_WarningHighPower warning;
    frm_MRBSelect select;
    run.bench.app->highPowerWarning = &warning;
    run.bench.app->mrbSelect = &select;
    run.bench.app->settings.BenchTestMode = c.benchMode;
    run.bench.app->factories.Sequence = [](SequenceKind kind) -> std::shared_ptr<ITestSequence> {
      if (kind == seq_Cables_) return std::make_shared<cls_Test_Seq1_Cables>();
      if (kind == seq_Relayboard_) return std::make_shared<cls_Test_Seq2_Relayboard>();
      return nullptr;
    };
    // A controller test passed before.
    cls_TestLog& controllerLog = *run.bench.ctm.TestLog_InUnitTest_Controller_Std;
    // A log with a single item, closed as finished, stands in for the controller test, which is
    // not run here. It has to be in place before the cable run is started.
    controllerLog.New_();
    controllerLog.AddItem_("1", "Caption", "Description", "", 0, "", "", "", "", "");
    controllerLog.Finish_(ctlb_Finished_);

    run.bench.ctm.RunTest_(1);
    run.Read(*run.bench.ctm.TestLog_InUnitTest_Cables);
    EXPECT_EQ(run.items.size(), 23u);
    EXPECT_TRUE(run.failed.empty());
    EXPECT_TRUE(run.bench.ctm.TestLog_InUnitTest_Cables->Passed_());

    TestKit::Knobs relayBoardKnobs;
    // The selection matters only in bench mode: {false, -1} gives Unit, {true, kOldModel} gives
    // BenchOldBoard and {true, kNewModel} gives BenchNewBoard. The simulated site thus agrees with
    // what the operator answers.
    relayBoardKnobs.power.site = !c.benchMode                                ? TestKit::PowerSite::Unit
                                 : c.selection == frm_MRBSelect::kOldModel ? TestKit::PowerSite::BenchOldBoard
                                                                           : TestKit::PowerSite::BenchNewBoard;
    // The second kit goes onto the same simulated controller, so the run control and its logs
    // carry over from the cable run while the fixture changes.
    TestKit::Kit relayBoard(TestKit::Fixture::RelayBoard, relayBoardKnobs);
    relayBoard.Install(run.bench.sim.ctl);
    // Queued only when the window is expected; in a unit the answer would stay unused and fail the
    // Pending check.
    if (c.selection >= 0) run.bench.op.Answer("frm_MRBSelect", c.selection);
    run.bench.op.Answer("frm_WarningHighPower", frm_WarningHighPower::kContinue);
    // Read appends, so the cable items have to go before the relay board log is read. `failed` is
    // not cleared: it was expected to be empty above, and a cable failure would show up again
    // below.
    run.items.clear();
    run.bench.ctm.RunTest_(2);
    cls_TestLog& log = *run.bench.ctm.TestLog_InUnitTest_Relayboard;
    run.Read(log);
    EXPECT_EQ(run.items, RelayboardRunItems(c.benchMode, c.selection == frm_MRBSelect::kOldModel ? 0 : 1)) << c.selection;
    EXPECT_TRUE(run.failed.empty());
    EXPECT_TRUE(log.Passed_());
    EXPECT_FALSE(run.bench.ctm.TestRunning_());
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    // A log without notes counts as an empty text, which is what the unit row expects.
    EXPECT_EQ(log.ReportData_(rdi_Notes_).value_or(""), c.notes) << c.selection;
  }
}

// The item count of each kind of run that the shipped INI files hold (the installation's and make run's template)
// is the one a healthy run on the simulated kit writes back, in either mode, so the first run's progress bar is
// right: the controller (model 2, as kelbus-sim simulates it) and the cables on the controller test plugs, then the
// relay board in its fixture (in a unit, or on the bench with the new board).
TEST(JudgedRunThroughTheRunControl, TheShippedItemCountsAreWhatHealthyRunsWriteBack) {
  const std::string files[] = {std::string(RZ5K_DATA_SOURCE_DIR) + "/RZ5KTest.ini",
                               std::string(RZ5K_DATA_SOURCE_DIR) + "/../shell/run/RZ5KTest.ini.in"};
  for (const bool benchMode : {false, true}) {
    SCOPED_TRACE(benchMode ? "bench test mode" : "in a unit");
    // First half of an INI section name; the device name completes it, as in "BenchTest_" +
    // "Cables".
    const std::string type = benchMode ? "BenchTest_" : "In-UnitTest_";
    JudgedRun run(2, TestKit::Fixture::ControllerPlugs, {});
    // Reports of these runs go into a temporary folder.
    filetest::TempDir reports;
    ScriptedTroubleShootingWizard wizard;
    frm_WarningHighPower warning;
    frm_MRBSelect select;
    run.bench.app->settings.BenchTestMode = benchMode;
    run.bench.app->settings.GeneralReportFolder = reports.Path();
    run.bench.app->troubleShootingWizard = &wizard;
    run.bench.app->highPowerWarning = &warning;
    run.bench.app->mrbSelect = &select;
    run.bench.app->factories.Sequence = [](SequenceKind kind) -> std::shared_ptr<ITestSequence> {
      if (kind == seq_Controller_) return std::make_shared<cls_Test_Seq0_Controller>();
      if (kind == seq_Cables_) return std::make_shared<cls_Test_Seq1_Cables>();
      if (kind == seq_Relayboard_) return std::make_shared<cls_Test_Seq2_Relayboard>();
      return nullptr;
    };
    run.bench.UseRunControlModel();
    std::map<std::string, int32_t> counted;
    // Takes the count from the app's parameters, where the run control has written it, so it has
    // to be called after the run of that device.
    const auto count = [&](const char* device) {
      counted[device] = run.bench.app->parameters[type + device]["UniqueTests_Count"].ToLong();
    };
    // The controller test is really run here, since its count is needed too. It comes first, and
    // the cable run follows on the same plugs before the fixture is changed.
    run.bench.ctm.RunTest_(ctt_InUnitTest_Controller_);
    EXPECT_TRUE(run.bench.ctm.TestLog_InUnitTest_Controller_Std->Passed_());
    count("Controller");
    run.bench.ctm.RunTest_(ctt_InUnitTest_Cables_);
    EXPECT_TRUE(run.bench.ctm.TestLog_InUnitTest_Cables->Passed_());
    count("Cables");
    TestKit::Knobs relayBoardKnobs;
    relayBoardKnobs.power.site = benchMode ? TestKit::PowerSite::BenchNewBoard : TestKit::PowerSite::Unit;
    TestKit::Kit relayBoard(TestKit::Fixture::RelayBoard, relayBoardKnobs);
    relayBoard.Install(run.bench.sim.ctl);
    if (benchMode) run.bench.op.Answer("frm_MRBSelect", frm_MRBSelect::kNewModel);
    run.bench.op.Answer("frm_WarningHighPower", frm_WarningHighPower::kContinue);
    run.bench.ctm.RunTest_(ctt_InUnitTest_Relayboard_);
    EXPECT_TRUE(run.bench.ctm.TestLog_InUnitTest_Relayboard->Passed_());
    count("Relayboard");
    EXPECT_EQ(run.bench.op.Pending(), 0u);

    // Both files are held to the same counts. With benchMode false the cable count, for example,
    // is looked up under "In-UnitTest_Cables"; a sequence that gains or loses an item needs new
    // counts in both files.
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      Toolbox37::clsUtil_IniFile ini;
      ini.File(file);
      ini.Load();
      for (const auto& [device, items] : counted)
        EXPECT_EQ(ini.GetValue(type + device, "UniqueTests_Count").ToLong(), items) << device;
    }
  }
}

}  // namespace
}  // namespace RZ5KTest::testsupport
