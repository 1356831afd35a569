// Whole controller runs as the operator starts them: the run control identifies the simulated controller in the
// simulated test kit, runs the controller sequence through the real test language and closes the run (status
// display, end telegrams, report data form and saved report on failure).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tester/engine/TestItemRecords.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/frm_MRBSelect.h"
#include "tester/engine/frm_TestFinish.h"
#include "tester/engine/frm_WarningHighPower.h"
#include "tester/engine/frm_UserResponse.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/cls_Test_Seq3_Ctrl_Fairch.h"
#include "tester/sequences/tests/DataFileLines.h"
#include "tester/testsupport/ReportDataForm.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/tests/FileTestSupport.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;

constexpr int32_t kTlgBatteryControl = 0x0105;
constexpr int32_t kTlgRTCAlarmStop = 0x0118;
constexpr int32_t kTlgMemoryWrite = 0x0501;

// The TestIDs of the items a saved report details, in order.
std::vector<std::string> ReportedItems(const std::string& report) {
  std::vector<std::string> ids;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("TestID:", 0) != 0) continue;
    const size_t begin = line.find_first_not_of(' ', 7);
    const size_t end = line.find_last_not_of(" \r");
    if (begin != std::string::npos) ids.push_back(line.substr(begin, end + 1 - begin));
  }
  return ids;
}

// A bench whose run control creates the controller sequence and reports the identified model to it.
struct ControllerRun {
  explicit ControllerRun(TesterBenchOptions options) : bench(Plugged(options)) {
    bench.app->factories.Sequence = [](SequenceKind kind) -> std::shared_ptr<ITestSequence> {
      if (kind == seq_Controller_) return std::make_shared<cls_Test_Seq0_Controller>();
      return nullptr;
    };
    bench.UseRunControlModel();
    bench.app->settings.GeneralReportFolder = reports.Path();
    bench.app->settings.DealerName = "Dealer";
    bench.app->settings.DefaultOperatorName = "Operator";
    bench.app->troubleShootingWizard = &wizard;
  }
  static TesterBenchOptions Plugged(TesterBenchOptions options) {
    options.fixture = TestKit::Fixture::ControllerPlugs;
    return options;
  }
  // Runs the controller test as the main window's button does.
  void Go() {
    bench.sim.Clear();
    bench.ctm.RunTest_(ctt_InUnitTest_Controller_);
  }
  cls_TestLog& Log() { return *bench.ctm.TestLog_InUnitTest_Controller_Std; }
  // The TestIDs of the summary whose last result is not 0, in order.
  std::vector<std::string> FailedItems() {
    std::vector<std::string> ids;
    for (int32_t i = 0; i < Log().ItemCount_Summary_(); ++i) {
      auto item = Log().GetItem_Summary_(i);
      if (item->udc_LastResult != 0) ids.push_back(item->str_TestID);
    }
    return ids;
  }
  // Answers Continue at every failed-test dialog of the run (development mode offers every button).
  void ContinueAtEveryFailure(size_t count) {
    for (size_t i = 0; i < count; ++i) bench.op.Answer("frm_UserResponse", tlr_Continue_);
  }
  // The operator confirms the report data form, typing the IDs where the form asks for them.
  void ConfirmReport() { AnswerReportData(bench.op, &bench.ctm); }
  // Development mode: the debug options window answered with all response buttons offered.
  void DebugOptionsAllButtons() {
    bench.op.Answer("frm_DebugOptions", frm_DebugOptions::kTestWithOptions,
                    [this] { bench.app->debugOptions.SelectOption(dbg_UserResponse_, 1); });
  }

  filetest::TempDir reports;
  TesterBench bench;
  ScriptedTroubleShootingWizard wizard;
};

TesterBenchOptions Model(int32_t model) {
  TesterBenchOptions options;
  options.model = model;
  return options;
}

TEST(ControllerRun, HealthyModelsPassEveryItemWithoutAPrompt) {
  struct Case {
    int32_t model;
    int32_t items;
  };
  for (const Case& c : {Case{1, 30}, Case{2, 36}, Case{3, 36}, Case{4, 35}}) {
    SCOPED_TRACE(c.model);
    ControllerRun run(Model(c.model));
    const std::string shippedData = filetest::ReadBytes(JoinPath(RZ5K_DATA_SOURCE_DIR, "IUT_Ctl.dat"));
    const std::string logBefore = filetest::ReadBytes(run.bench.LogPath());
    run.Go();
    EXPECT_EQ(run.bench.ctm.GetTestControllerInfo_Model_(), c.model);
    EXPECT_EQ(run.Log().ItemCount_Summary_(), c.items);
    EXPECT_EQ(run.Log().ItemCount_Execution_(), c.items);
    for (int32_t i = 0; i < run.Log().ItemCount_Execution_(); ++i)
      EXPECT_EQ(run.Log().GetItem_Execution_(i)->udc_TestResult, 0) << run.Log().GetItem_Execution_(i)->str_TestID;
    EXPECT_EQ(run.Log().Finish_(), 1);
    EXPECT_TRUE(run.Log().Passed_());
    EXPECT_TRUE(run.bench.op.Transcript().empty());
    EXPECT_EQ(run.bench.app->parameters["In-UnitTest_Controller"]["UniqueTests_Count"].ToLong(), c.items);
    EXPECT_TRUE(filetest::FolderEntries(run.reports.Path()).empty());  // a passed run saves no report

    const ControllerSim::ControllerState state = run.bench.sim.ctl.State();
    EXPECT_EQ(run.bench.sim.ctl.LcdLines()[0].substr(0, 19), "    TEST PASSED    ");
    EXPECT_EQ(state.leds, (std::array<uint8_t, 5>{0xE3, 0xA8, 0x55, 0x00, 0xFF}));
    const auto sent = run.bench.sim.Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2].telegram, kTlgBatteryControl);
    EXPECT_EQ(sent[sent.size() - 2].data, std::vector<uint8_t>{112});
    EXPECT_EQ(sent.back().telegram, kTlgRTCAlarmStop);
    const bool stepped = std::any_of(sent.begin(), sent.end(), [](const ControllerSim::Request& r) {
      return r.telegram == kTlgMemoryWrite && r.data.size() == 5 && r.data[2] == 0x00 && r.data[3] == 0x0E;
    });
    EXPECT_EQ(stepped, c.model != 1);

    EXPECT_EQ(filetest::ReadBytes(run.bench.LogPath()), logBefore);
    const std::vector<std::string> after =
        WithoutStamps(filetest::ReadBytes(JoinPath(run.bench.supportFolder, "IUT_Ctl.dat")));
    std::vector<std::string> before = WithoutStamps(shippedData);
    // The built-in description of the MUX2 item differs by model group; the file ships the G2 one.
    const std::pair<const char*, const char*> g3Descriptions[] = {
        {"Voltage inputs (MUX2-0 to MUX2-2, MUX2-4, MUX2-5)", "Voltage inputs (MUX2-0, MUX2-2, MUX2-4, MUX2-5)"},
        {"PT100 inputs (CH1 - CH3)", "PT100 inputs (CH1 - CH4)"}};
    for (const auto& [g2, g3] : g3Descriptions) {
      if (c.model < 3) break;
      std::replace(before.begin(), before.end(), "OrigTestDescription= " + std::string(g2) + "\r",
                   "OrigTestDescription= " + std::string(g3) + "\r");
    }
    EXPECT_EQ(after.size(), before.size());
    for (size_t i = 0; i < std::min(after.size(), before.size()); ++i) {
      if (after[i] != before[i]) {
        ADD_FAILURE() << "line " << i << ": " << after[i] << " instead of " << before[i];
        break;
      }
    }
  }
}

// Each fault of the kit fails exactly its items; the operator continues at each failure and confirms the report,
// which lists exactly those items.
TEST(ControllerRun, EachKnobFailsExactlyItsItemsAndTheSavedReportListsThem) {
  using TestKit::Knobs;
  struct Case {
    const char* name;
    std::function<void(Knobs&)> knob;
    std::vector<std::string> failed;
    int32_t model = 2;
  };
  const std::vector<std::string> allDigital = {
      "20508.1359",   "20508.135901", "20508.135902", "20508.135903", "20508.135904", "20508.135905", "20508.135906",
      "20508.135907", "20508.135908", "20508.135909", "20508.13591",  "20508.135911", "20508.135912", "20508.135913",
      "20508.135914", "20508.135915", "20508.135916", "20508.135917", "20508.135918"};
  std::vector<std::string> b0StuckFails;  // every digital step but the two that expect HI0 active (B0, C1)
  for (const std::string& id : allDigital)
    if (id != "20508.135901" && id != "20508.13591") b0StuckFails.push_back(id);
  const std::vector<Case> cases = {
      {"output B0 stuck on", [](Knobs& k) { k.outputStuckOn = TestKit::B0; }, b0StuckFails},
      {"output B0 dead", [](Knobs& k) { k.outputDead = TestKit::B0; }, {"20508.135901"}},
      {"input HI0 dead", [](Knobs& k) { k.inputDead = TestKit::HI0; }, {"20508.135901", "20508.13591"}},
      {"wire B0 crossed to HI1", [](Knobs& k) { k.crossedOutput = TestKit::B0; k.crossedInput = TestKit::HI1; },
       {"20508.135901"}},
      {"AIN2 open", [](Knobs& k) { k.analogOpen = TestKit::AIN2; }, {"21115.1439"}},
      {"MUX1-3 open", [](Knobs& k) { k.analogOpen = TestKit::MUX1_3; }, {"20508.143901"}},
      {"MUX2-4 drifted", [](Knobs& k) { k.analogDrifted = TestKit::MUX2_4; }, {"21115.143902"}},
      {"MUX2-6 open", [](Knobs& k) { k.analogOpen = TestKit::MUX2_6; }, {}},
      {"PT100 CH2 open", [](Knobs& k) { k.pt100Channel = 2; k.pt100Fault = TestKit::PT100Fault::Open; },
       {"20508.144801"}},
      {"PT100 CH1 short", [](Knobs& k) { k.pt100Fault = TestKit::PT100Fault::Short; }, {"20508.144801"}},
      {"PT100 CH3 warm", [](Knobs& k) { k.pt100Channel = 3; k.pt100Fault = TestKit::PT100Fault::Warm; },
       {"20508.144801"}},
      {"key stuck", [](Knobs& k) { k.keyStuck = 5; }, {"21015.184626"}},
      {"AC off", [](Knobs& k) { k.acOff = true; }, {"20719.1058"}},
      {"battery NTC open", [](Knobs& k) { k.batteryNtc = TestKit::BatteryNtcFault::Open; }, {"20719.1031"}},
      {"battery NTC short", [](Knobs& k) { k.batteryNtc = TestKit::BatteryNtcFault::Short; }, {"20719.1031"}},
      {"fuse F3 blown", [](Knobs& k) { k.fuseF3Blown = true; },
       {"20719.1043", "20719.1108", "20719.1117", "20719.112"}},
      {"charger dead", [](Knobs& k) { k.chargerDead = true; }, {"20719.1117"}},
      {"bridge 1 open", [](Knobs& k) { k.stepperBridgeOpen = 1; }, {"20508.145101", "20508.145102", "20508.145105"}},
      {"bridge 2 open", [](Knobs& k) { k.stepperBridgeOpen = 2; }, {"20508.145103", "20508.145104", "20508.145105"}},
      {"stepper driver leaking", [](Knobs& k) { k.stepperLeaking = true; }, {"20508.1451"}},
      // Channel 4 is judged for G3 controllers only.
      {"PT100 CH4 open, G2", [](Knobs& k) { k.pt100Channel = 4; k.pt100Fault = TestKit::PT100Fault::Open; }, {}},
      {"PT100 CH4 open, G3", [](Knobs& k) { k.pt100Channel = 4; k.pt100Fault = TestKit::PT100Fault::Open; },
       {"20508.144801"}, 3},
      {"fuse F3 blown, model 3", [](Knobs& k) { k.fuseF3Blown = true; },
       {"20719.104301", "20719.1108", "20719.1117", "20719.112"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterBenchOptions options;
    options.model = c.model;
    options.developmentMode = true;
    c.knob(options.knobs);
    ControllerRun run(options);
    run.DebugOptionsAllButtons();
    run.ContinueAtEveryFailure(c.failed.size());
    if (!c.failed.empty()) run.ConfirmReport();
    run.Go();
    EXPECT_EQ(run.FailedItems(), c.failed);
    EXPECT_EQ(run.Log().ItemCount_Summary_(), 36);
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    const auto reports = filetest::FolderEntries(run.reports.Path());
    if (c.failed.empty()) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(ReportedItems(filetest::ReadBytes(run.reports / reports[0])), c.failed);
  }
}

TEST(ControllerRun, ALostTelegramInterruptsItsItemWithOneError) {
  TesterBenchOptions options;
  options.developmentMode = true;
  // The keyboard step's scan read: the fourth of its five.
  options.knobs.lostTelegram = TestKit::Knobs::LostTelegram{0x010D, 3};
  ControllerRun run(options);
  run.DebugOptionsAllButtons();
  run.ContinueAtEveryFailure(1);
  run.ConfirmReport();
  run.Go();
  EXPECT_EQ(run.FailedItems(), std::vector<std::string>{"21015.184626"});
  auto item = run.Log().GetItem_Summary_(3);
  ASSERT_EQ(item->str_TestID, "21015.184626");
  auto record = run.Log().GetItem_Execution_(item->lng_LastExecutionIndex - 1);
  EXPECT_EQ(record->udc_TestResult, 2);
  EXPECT_EQ(record->str_TestValues, "Error-count= 1");
  EXPECT_EQ(run.Log().ItemCount_Summary_(), 36);
}

TEST(ControllerRun, ASilentControllerGoesThroughTheOfflineDialogToTheWizardStep) {
  TesterBenchOptions options;
  options.knobs.silent = true;
  ControllerRun run(options);
  run.wizard.Report = "No communication at all.";
  run.bench.op.Answer("Offline", 1);  // "&Error"
  run.ConfirmReport();
  run.Go();
  EXPECT_EQ(run.wizard.Showings, 1);
  ASSERT_EQ(run.Log().ItemCount_Summary_(), 1);
  EXPECT_EQ(run.Log().GetItem_Summary_(0)->str_TestID, "60310.1337");
  EXPECT_EQ(run.Log().GetItem_Summary_(0)->udc_LastResult, 1);
  ASSERT_FALSE(run.bench.op.Transcript().empty());
  EXPECT_EQ(run.bench.op.Transcript()[0].rfind("dialog Offline: ", 0), 0u);
}

TEST(ControllerRun, AnUnknownModelAbortsWithItsWarning) {
  TesterBenchOptions options;
  options.knobs.unknownModel = true;
  ControllerRun run(options);
  run.bench.op.Answer("Warning - Unknown RZ-5000a Controller Hardware Revision", Toolbox37::hooks::mrOK);
  run.Go();
  EXPECT_EQ(run.Log().ItemCount_Summary_(), 0);
  EXPECT_EQ(run.bench.op.Pending(), 0u);
  const auto sent = run.bench.sim.Sent();
  EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const auto& r) { return r.telegram == kTlgMemoryWrite; }));
}

// End at a failed step leaves the procedure's restoring action done before the run closes.
TEST(ControllerRun, OperatorEndLeavesTheRestoringActionDone) {
  struct Case {
    const char* name;
    std::function<void(TestKit::Knobs&)> knob;
    std::string lastItem;
  };
  const Case cases[] = {
      {"charger dead", [](TestKit::Knobs& k) { k.chargerDead = true; }, "20719.1117"},
      {"bridge 1 open", [](TestKit::Knobs& k) { k.stepperBridgeOpen = 1; }, "20508.145101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterBenchOptions options;
    c.knob(options.knobs);
    ControllerRun run(options);
    run.bench.op.Answer("frm_UserResponse", tlr_End_);
    run.ConfirmReport();
    run.Go();
    EXPECT_EQ(run.FailedItems(), std::vector<std::string>{c.lastItem});
    EXPECT_EQ(run.Log().GetItem_Summary_(run.Log().ItemCount_Summary_() - 1)->str_TestID, c.lastItem);
    EXPECT_FALSE(run.Log().Passed_());
    const auto sent = run.bench.sim.Sent();
    std::vector<uint8_t> lastPattern;
    std::vector<int32_t> batteryCodes;
    for (const auto& r : sent) {
      if (r.telegram == kTlgMemoryWrite && r.data.size() == 5 && r.data[3] == 0x0E) lastPattern = r.data;
      if (r.telegram == kTlgBatteryControl) batteryCodes.push_back(r.data.at(0));
    }
    // The battery step's own 112 comes before the one of the run's end.
    ASSERT_GE(batteryCodes.size(), 3u);
    const std::vector<int32_t> tail(batteryCodes.end() - 3, batteryCodes.end());
    EXPECT_EQ(tail, (c.lastItem == "20719.1117" ? std::vector<int32_t>{17, 112, 112}
                                                 : std::vector<int32_t>{34, 112, 112}));
    if (!lastPattern.empty()) {
      EXPECT_EQ(lastPattern[4], 0xF0);
    }
    EXPECT_EQ(c.lastItem == "20508.145101", !lastPattern.empty());
  }
}

// A controller of the gate-issue series passes, so its result waits for the relay board: a passed relay board
// run then runs the re-test, whose failed item becomes the controller's result; a failed one releases it.
TEST(ControllerRun, GateIssueSeriesWaitsForTheRelayboardRun) {
  for (bool relayboardPasses : {true, false}) {
    SCOPED_TRACE(relayboardPasses);
    ControllerRun run(Model(3));
    ControllerSim::Identity marked = TestKit::HealthyIdentity(3);
    marked.controllerID = ControllerSim::PresetIdentity(3).controllerID;  // a listed hardware code
    run.bench.sim.ctl.Identify(marked);
    run.bench.app->factories.Sequence = [](SequenceKind kind) -> std::shared_ptr<ITestSequence> {
      if (kind == seq_Controller_) return std::make_shared<cls_Test_Seq0_Controller>();
      if (kind == seq_Relayboard_) return std::make_shared<cls_Test_Seq2_Relayboard>();
      if (kind == seq_ControllerFairchildIssue_) return std::make_shared<cls_Test_Seq3_Ctrl_Fairch>();
      return nullptr;
    };
    frm_WarningHighPower warning;
    frm_MRBSelect select;
    run.bench.app->highPowerWarning = &warning;
    run.bench.app->mrbSelect = &select;
    run.bench.op.Answer("Controller Test Result Pending", Toolbox37::hooks::mrOK);
    run.Go();
    EXPECT_TRUE(run.Log().Passed_());
    EXPECT_TRUE(run.bench.ctm.PerformFairchildIssueTest);
    ASSERT_EQ(run.bench.op.Transcript().size(), 1u);
    EXPECT_EQ(run.bench.op.Transcript()[0].rfind("box Controller Test Result Pending: ", 0), 0u);

    TestKit::Knobs knobs;
    if (!relayboardPasses) knobs.analogOpen = TestKit::MUX1_7;
    TestKit::Kit relayBoard(TestKit::Fixture::RelayBoard, knobs);
    relayBoard.Install(run.bench.sim.ctl);
    run.bench.op.Answer("frm_WarningHighPower", frm_WarningHighPower::kContinue);
    if (!relayboardPasses) run.bench.op.Answer("frm_UserResponse", tlr_Continue_);
    run.ConfirmReport();  // the failed report: the re-test's, or the relay board's own
    run.bench.ctm.RunTest_(ctt_InUnitTest_Relayboard_);
    EXPECT_EQ(run.bench.ctm.TestLog_InUnitTest_Relayboard->Passed_(), relayboardPasses);
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    cls_TestLog& gateLog = *run.bench.ctm.TestLog_InUnitTest_Controller_FairchildIssue;
    if (relayboardPasses) {
      EXPECT_TRUE(run.bench.ctm.PerformFairchildIssueTest);
      ASSERT_EQ(gateLog.ItemCount_Execution_(), 1);
      EXPECT_EQ(gateLog.GetItem_Execution_(0)->str_TestID, "90528.130657");
      EXPECT_NE(gateLog.GetItem_Execution_(0)->udc_TestResult, 0);
      EXPECT_FALSE(gateLog.Passed_());
      const std::vector<std::string> saved = filetest::FolderEntries(run.reports.Path());
      ASSERT_EQ(saved.size(), 1u);
      const std::string report = filetest::ReadBytes(run.reports / saved[0]);
      EXPECT_EQ(ReportedItems(report), std::vector<std::string>{"90528.130657"}) << saved[0];
    } else {
      EXPECT_FALSE(run.bench.ctm.PerformFairchildIssueTest);
      EXPECT_EQ(gateLog.ItemCount_Execution_(), 0);
      EXPECT_TRUE(run.Log().Passed_());  // the controller's own result
    }
  }
}

// The controller sequence after a first run of another making: the first run is given by the test, every later one
// is the real sequence (the run control keeps the sequence it made first).
struct FirstRunThenController : ITestSequence {
  void RunTest(int32_t Argument_I) override {
    if (runs++ == 0)
      first();
    else
      controller.RunTest(Argument_I);
  }
  int runs = 0;
  std::function<void()> first;
  cls_Test_Seq0_Controller controller;
};

// A run keeps phase relay 2 (B4) on unconditionally and expects D0 inactive, then ends: nothing of it reaches the next
// run, whatever ended it. The next controller run's output telegrams carry B4 only from its own digital step, and it
// passes without a failure from the old expectation.
TEST(ControllerRun, NothingOfAnEndedRunReachesTheNextRun) {
  constexpr int32_t kTlgDigitalOutputs = 0x0508;
  constexpr size_t kPort7Byte = 14;  // B0..B7 are bits 0..7 of port 7
  constexpr uint8_t kB4 = 1 << 4;
  constexpr int32_t kIoError = 57;
  enum class End { kError, kClosedByTheRun, kClosedUnfinished };
  struct Case {
    const char* name;
    End end;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"error 57 inside the item", End::kError, {"Error - Test Run"}},
      {"closed after the item", End::kClosedByTheRun, {}},
      {"closed without finishing", End::kClosedUnfinished, {"Error - Test Run"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerRun run(Model(2));
    auto sequence = std::make_shared<FirstRunThenController>();
    sequence->first = [&run, &c] {
      cls_TestLanguage& tl = run.bench.tl;
      tl.InitializeTest_(ctt_InUnitTest_Controller_, "", "");
      tl.New_(Toolbox37::Variant(99999.1), "Phase relay", "Keep B4", "", tlr_AutoContinue_);
      tl.SetDigitalOut_(0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0);
      tl.ExpectedDigitalIn_(ExpectedDigital{}.Set(din_D0, 0));
      switch (c.end) {
        case End::kError: Toolbox37::RaisePlatform(kIoError, "Tlg_DigitalInput_Query_");
        case End::kClosedByTheRun:
          tl.EvaluateCondition_(false, "", "", tle_None_);  // B4 stays on: kept unconditionally
          tl.SetDigitalOut_(0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0);
          tl.ExpectedDigitalIn_(ExpectedDigital{}.Set(din_D0, 0));
          tl.SetAllDone_(true);
          tl.TerminateTest_();
          return;
        case End::kClosedUnfinished: tl.TerminateTest_(); return;  // raises: the log was never finished
      }
    };
    run.bench.app->factories.Sequence = [sequence](SequenceKind kind) -> std::shared_ptr<ITestSequence> {
      return kind == seq_Controller_ ? sequence : nullptr;
    };
    for (const std::string& box : c.boxes) run.bench.op.Answer(box, Toolbox37::hooks::mrOK);
    run.Go();
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    EXPECT_FALSE(run.bench.tl.HoldsRunOutputs());

    run.Go();
    EXPECT_TRUE(run.Log().Passed_());
    EXPECT_EQ(run.FailedItems(), std::vector<std::string>{});
    EXPECT_EQ(run.Log().ItemCount_Summary_(), 36);
    EXPECT_FALSE(run.bench.tl.HoldsRunOutputs());
    std::vector<bool> b4;  // per output telegram of the second run
    for (const auto& r : run.bench.sim.Sent())
      if (r.telegram == kTlgDigitalOutputs && r.data.size() > kPort7Byte) b4.push_back((r.data[kPort7Byte] & kB4) != 0);
    ASSERT_GE(b4.size(), 4u);
    // The steps before the digital ones switch no output; B4 is on only in its own step's telegram.
    EXPECT_EQ(std::vector<bool>(b4.begin(), b4.begin() + 4), std::vector<bool>(4, false));
    EXPECT_EQ(std::count(b4.begin(), b4.end(), true), 1);
  }
}

// The executions of one item, in order.
std::vector<cls_UDT_TestItem_Execution> ExecutionsOf(cls_TestLog& log, const std::string& testID) {
  std::vector<cls_UDT_TestItem_Execution> executions;
  for (int32_t i = 0; i < log.ItemCount_Execution_(); ++i)
    if (log.GetItem_Execution_(i)->str_TestID == testID) executions.push_back(*log.GetItem_Execution_(i));
  return executions;
}

// Every one of the 24 keys stuck fails the keyboard step with its own key value, and so does a key pressed in any
// one of the step's five scans; the operator retries each time, and the keyboard is mended after the last.
TEST(ControllerRun, EveryKeyAndAKeyInAnyOfTheFiveScansFailsTheKeyboardStep) {
  TesterBenchOptions options;
  options.knobs.keyStuck = 0;
  ControllerRun run(options);
  TestKit::Kit& kit = run.bench.kit;
  std::vector<std::string> expected;
  char hex[16];
  for (int32_t bit = 0; bit < 24; ++bit) {
    std::snprintf(hex, sizeof hex, "%05X", 1u << bit);
    expected.push_back("Key value= " + std::string(hex) + "h");
    run.bench.op.Answer("frm_UserResponse", tlr_Retry_, [&kit, bit] {
      TestKit::Knobs k = kit.CurrentKnobs();
      if (bit < 23) {
        k.keyStuck = bit + 1;
      } else {
        k.keyStuck.reset();
        k.keyBlip = TestKit::Knobs::KeyBlip{12, 24 * 5 + 1};  // the next execution's first scan
      }
      kit.SetKnobs(k);
    });
  }
  // Executions 25 to 29 (scans 121 to 145): key 12 pressed in their first, second, ... fifth scan.
  for (int32_t scan = 1; scan <= 5; ++scan) {
    expected.push_back("Key value= 01000h");
    run.bench.op.Answer("frm_UserResponse", tlr_Retry_, [&kit, scan] {
      TestKit::Knobs k = kit.CurrentKnobs();
      if (scan < 5)
        k.keyBlip = TestKit::Knobs::KeyBlip{12, (24 + scan) * 5 + scan + 1};
      else
        k.keyBlip.reset();
      kit.SetKnobs(k);
    });
  }
  expected.push_back("Key value= 00000h");
  run.Go();
  EXPECT_EQ(run.bench.op.Pending(), 0u);
  const std::vector<cls_UDT_TestItem_Execution> keyboard = ExecutionsOf(run.Log(), "21015.184626");
  std::vector<std::string> values;
  for (const auto& e : keyboard) values.push_back(e.str_TestValues);
  EXPECT_EQ(values, expected);
  ASSERT_EQ(keyboard.size(), 30u);
  for (size_t i = 0; i < 29; ++i) {
    EXPECT_EQ(keyboard[i].str_ErrorDescription, "One or more keyboard inputs are activated") << i;
    EXPECT_EQ(keyboard[i].str_UserResponse, "Retry") << i;
  }
  EXPECT_EQ(keyboard.back().udc_TestResult, 0);
  EXPECT_TRUE(run.FailedItems().empty());
}

// Each battery step failed by its fault, retried on the mended board: the repeat sends the step's own control
// code again (none for the first three steps) and no 112 in between, and passes.
TEST(ControllerRun, EachBatteryStepsRetryMeasuresAgainAndPasses) {
  using TestKit::Knobs;
  struct Case {
    const char* name;
    std::function<void(Knobs&)> knob;
    std::string item;
    std::vector<int32_t> codes;  // the battery control codes of the run, the run's end included
  };
  const std::vector<Case> cases = {
      {"AC off", [](Knobs& k) { k.acOff = true; }, "20719.1058", {112, 68, 112, 17, 112, 34, 112, 112}},
      {"NTC open", [](Knobs& k) { k.batteryNtc = TestKit::BatteryNtcFault::Open; }, "20719.1031",
       {112, 68, 112, 17, 112, 34, 112, 112}},
      {"fuse F3 blown", [](Knobs& k) { k.fuseF3Blown = true; }, "20719.1043", {112, 68, 112, 17, 112, 34, 112, 112}},
      {"enable ignored", [](Knobs& k) { k.batteryCodeIgnored = 68; }, "20719.1108",
       {112, 68, 68, 112, 17, 112, 34, 112, 112}},
      {"charger dead", [](Knobs& k) { k.chargerDead = true; }, "20719.1117", {112, 68, 112, 17, 17, 112, 34, 112, 112}},
      {"discharge ignored", [](Knobs& k) { k.batteryCodeIgnored = 34; }, "20719.112",
       {112, 68, 112, 17, 112, 34, 34, 112, 112}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterBenchOptions options;
    c.knob(options.knobs);
    ControllerRun run(options);
    TestKit::Kit& kit = run.bench.kit;
    run.bench.op.Answer("frm_UserResponse", tlr_Retry_, [&kit] { kit.SetKnobs(TestKit::Knobs{}); });
    run.Go();
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    const std::vector<cls_UDT_TestItem_Execution> executions = ExecutionsOf(run.Log(), c.item);
    ASSERT_EQ(executions.size(), 2u);
    EXPECT_NE(executions[0].udc_TestResult, 0);
    EXPECT_EQ(executions[0].str_UserResponse, "Retry");
    EXPECT_EQ(executions[1].udc_TestResult, 0);
    EXPECT_TRUE(run.FailedItems().empty());
    EXPECT_EQ(run.Log().ItemCount_Execution_(), 37);
    std::vector<int32_t> codes;
    for (const auto& r : run.bench.sim.Sent())
      if (r.telegram == kTlgBatteryControl) codes.push_back(r.data.at(0));
    EXPECT_EQ(codes, c.codes);
  }
}

// A controller of model 5 (an unknown hardware revision) is tested only in development mode, after the operator
// chose to go on. Its battery steps are those of models 1 and 2: the disabled voltage under 20719.1043 with the
// fuse F3 advice and the enabled step with its code 68, so a battery fault shows in the saved report as for those
// models. The command set has no voltage or current conversion for model 5: the analog, stepper and PT100 steps
// fail too.
TEST(ControllerRun, Model5InDevelopmentModeRunsEveryBatteryStep) {
  using TestKit::Knobs;
  const std::vector<std::string> analog = {"21115.1439", "20508.143901", "21115.143902"};
  const std::vector<std::string> stepperAndPt100 = {"20508.1451",   "20508.145101", "20508.145102", "20508.145103",
                                                    "20508.145104", "20508.145105", "20508.144801"};
  struct Case {
    const char* name;
    std::function<void(Knobs&)> knob;
    std::vector<std::string> battery;  // the failed battery items
  };
  const Case cases[] = {
      {"enable ignored", [](Knobs& k) { k.batteryCodeIgnored = 68; }, {"20719.1108"}},
      {"fuse F3 blown", [](Knobs& k) { k.fuseF3Blown = true; },
       {"20719.1043", "20719.1108", "20719.1117", "20719.112"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterBenchOptions options;
    options.developmentMode = true;
    options.knobs.unknownModel = true;
    c.knob(options.knobs);
    ControllerRun run(options);
    ASSERT_EQ(run.bench.kit.Model(), 5);
    run.DebugOptionsAllButtons();
    run.bench.op.Answer(">>> DEBUG-MODE OPTION <<<", Toolbox37::hooks::mrYes);  // "Continue anyway?"
    std::vector<std::string> failed = analog;
    failed.insert(failed.end(), c.battery.begin(), c.battery.end());
    failed.insert(failed.end(), stepperAndPt100.begin(), stepperAndPt100.end());
    run.ContinueAtEveryFailure(failed.size());
    run.ConfirmReport();
    run.Go();
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    EXPECT_EQ(run.bench.ctm.GetTestControllerInfo_Model_(), 5);
    EXPECT_EQ(run.FailedItems(), failed);
    EXPECT_EQ(run.Log().ItemCount_Summary_(), 36);
    // The controller got every battery code: the enabled step's 68 between the start's 112 and the charge step's.
    std::vector<int32_t> codes;
    for (const auto& r : run.bench.sim.Sent())
      if (r.telegram == kTlgBatteryControl) codes.push_back(r.data.at(0));
    EXPECT_EQ(codes, (std::vector<int32_t>{112, 68, 112, 17, 112, 34, 112, 112}));
    const auto reports = filetest::FolderEntries(run.reports.Path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = filetest::ReadBytes(run.reports / reports[0]);
    EXPECT_EQ(ReportedItems(report), failed);
    const auto enabled = ExecutionsOf(run.Log(), "20719.1108");
    ASSERT_EQ(enabled.size(), 1u);
    EXPECT_EQ(enabled[0].str_TestDescription, "Battery voltage (enabled)");
    EXPECT_NE(report.find(enabled[0].str_TestValues), std::string::npos) << enabled[0].str_TestValues;
    EXPECT_EQ(report.find("Check Controller battery fuse F3 and test plug K5.") != std::string::npos,
              c.battery.size() > 1);
  }
}

}  // namespace
