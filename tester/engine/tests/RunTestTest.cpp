// Running a test: the identification, the offline prompts, the questions of each test type, the gate-issue flows and
// the closing of a run that an error ended, on the simulated controller with the scripted operator and stub
// sequences.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tester/common/TesterError.h"
#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/detail/ControllerIdentification.h"
#include "tester/engine/frm_MRBSelect.h"
#include "tester/engine/frm_TestProgress.h"
#include "tester/engine/frm_WarningHighPower.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/RecordingTestLanguage.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "tester/testsupport/SimBench.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/tests/FileTestSupport.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace RZ5KTest::testsupport {
namespace {

using Toolbox37::hooks::mrNo;
using Toolbox37::hooks::mrOK;
using Toolbox37::hooks::mrYes;

// The first two telegrams, in this order, mark the closing of a run in these tests. The third is
// the request whose answer is withheld to make the controller appear offline.
constexpr int32_t kTlgBatteryControl = 0x0105;
constexpr int32_t kTlgRTCAlarmStop = 0x0118;
constexpr int32_t kTlgDeviceInfo = 0x011B;

// The run control with its report side observed.
class ObservedTestMain : public cls_Test_Main {
 public:
  // Only a reference is kept, so the vector has to be created before this object and outlive it.
  explicit ObservedTestMain(std::vector<std::string>& events) : events_(events) {}
  void zMakeReport_KeybDisp() override { events_.push_back("zMakeReport_KeybDisp"); }

 protected:
  // The base version is not called, so the panel is not updated from here. In the expected lists,
  // status 0 precedes a sequence and status 1 follows it, each with the test type.
  void zShowTestStatus(int32_t Status_I, int32_t TestType_I) override {
    events_.push_back("status " + std::to_string(Status_I) + " " + std::to_string(TestType_I));
  }

 private:
  std::vector<std::string>& events_;
};

// A test language whose data file handler is the engine's own.
class HandlerTestLanguage : public RecordingTestLanguage {
 public:
  // The error test opens a session on this handler and then checks that the engine closed it,
  // which takes the real handler instead of a recording one.
  ITestDataHandler& TestDataHandler() override { return handler; }
  cls_TestDataFileHandler handler;
};

// The function has to be set before the sequence runs; calling an empty std::function throws.
struct StubSequence : ITestSequence {
  std::function<void(int32_t)> run;
  void RunTest(int32_t Argument_I) override { run(Argument_I); }
};

// How a stub sequence leaves its log (the error path has a stub of its own).
enum class Outcome { kPass, kFail, kEnd };

// Fixture for whole runs. A test scripts the sequences and queues the operator's answers, calls
// RunTest_, then compares the recorded events, the transcript and the telegrams. Sequences,
// signals and status changes write to one event list, so their relative order is checked too.
class RunTestTest : public ::testing::Test {
 protected:
  RunTestTest() {
    app_->tlg = &bench_.tlg;
    app_->tl = &tl_;
    app_->ctm = &ctm_;
    app_->highPowerWarning = &warning_;
    app_->mrbSelect = &select_;
    // Each request gets a new stub, but its behaviour is looked up in outcomes_ when it runs. A
    // test can therefore change the script between two runs.
    app_->factories.Sequence = [this](SequenceKind kind) {
      auto stub = std::make_shared<StubSequence>();
      stub->run = [this, kind](int32_t argument) {
        // The call is recorded before the script runs, so a script that throws still leaves its
        // "run" entry.
        events_.push_back("run " + std::to_string(kind) + " " + std::to_string(argument));
        // The running flag has to be sampled here, inside the sequence, because it is false again
        // once RunTest_ returns.
        runningSeen_ = ctm_.TestRunning_();
        auto it = outcomes_.find(kind);
        // A kind without a script leaves its log untouched.
        if (it != outcomes_.end()) it->second();
      };
      return stub;
    };
    ctm_.TestStarted.Connect([this] { events_.push_back("TestStarted"); });
    ctm_.TestEnded.Connect([this] { events_.push_back("TestEnded"); });
    bench_.Clear();
  }

  // The stub of `kind` leaves the log of `logType` with the outcome.
  void Script(SequenceKind kind, int32_t logType, Outcome outcome) {
    // Nothing is logged yet: the stored function writes the log when the stub runs or when a test
    // calls it directly.
    outcomes_[kind] = [this, logType, outcome] {
      cls_TestLog& log = *ctm_.GetTestLogObject_(logType);
      log.New_();
      // A cancelled log also receives a passed item, so it differs from a passed one just in how
      // it is finished.
      log.AddItem_("1", "Caption", "Description", "", outcome == Outcome::kFail ? 1 : 0, "", "", "", "", "");
      log.Finish_(outcome == Outcome::kEnd ? ctlb_Cancelled_ : ctlb_Finished_);
    };
  }
  // Leaves the controller log passed, as a run before this one would.
  void ControllerPassedBefore() {
    Script(seq_Controller_, 0, Outcome::kPass);
    // Calling the script directly fills the log without a run, so no events, prompts or telegrams
    // arise. It is then erased, which also removes a controller script set earlier; call Script
    // after this helper, not before.
    outcomes_[seq_Controller_]();
    outcomes_.erase(seq_Controller_);
  }
  // Just the device information request is overridden; the end telegrams still arrive, as the
  // offline run of the controller sequence shows.
  void ControllerOffline() { bench_.ctl.Override(kTlgDeviceInfo, std::nullopt, 1000); }

  // The end telegrams among the requests the controller received since the last call.
  std::vector<int32_t> EndTelegrams() {
    // Reading consumes the record, so call this once after each run, or the telegrams of several
    // runs come back together.
    std::vector<int32_t> out;
    for (const auto& r : bench_.Sent())
      if (r.telegram == kTlgBatteryControl || r.telegram == kTlgRTCAlarmStop) out.push_back(r.telegram);
    return out;
  }
  // The titles / captions of the prompts the operator saw, in order.
  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    // "box Title: text -> 1" is cut to "box Title". A window line has no colon, so find gives npos
    // and the whole line is kept, answer included.
    for (const std::string& line : operator_.Transcript()) out.push_back(line.substr(0, line.find(':')));
    return out;
  }

  // The order of the members matters: the context is created before the scope that installs it,
  // and the event list before the run control that refers to it. Destruction runs in the reverse
  // order.
  SimBench bench_;
  std::shared_ptr<FakeAppContext> app_ = std::make_shared<FakeAppContext>();
  ScopedAppContext scope_{app_};
  HandlerTestLanguage tl_;
  std::vector<std::string> events_;
  ObservedTestMain ctm_{events_};
  frm_WarningHighPower warning_;
  frm_MRBSelect select_;
  ScriptedOperator operator_;
  std::map<SequenceKind, std::function<void()>> outcomes_;
  bool runningSeen_ = false;
};

// Comparing with this list checks the order of the two telegrams and that each was sent once.
const std::vector<int32_t> kEnd{kTlgBatteryControl, kTlgRTCAlarmStop};

// The preset identity of a model with a controller ID outside the hardware codes marked for the gate-issue check.
ControllerSim::Identity Unmarked(int32_t model) {
  ControllerSim::Identity identity = ControllerSim::PresetIdentity(model);
  // The last byte carries the model, so the IDs of different models stay distinct.
  identity.controllerID = {0x01, 0x00, 0x00, static_cast<uint8_t>(model)};
  return identity;
}

TEST_F(RunTestTest, ControllerRunGoesFromIdentificationToTheEndTelegramsWhateverItsOutcome) {
  for (Outcome outcome : {Outcome::kPass, Outcome::kFail, Outcome::kEnd}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    events_.clear();
    tl_.Calls.clear();
    app_->UpdateMainCalls.clear();
    // The state starts with values that the end telegrams must change. Without this, the later
    // checks for 112 and a cleared alarm could pass although nothing had been sent.
    bench_.ctl.Edit([](ControllerSim::ControllerState& s) {
      s.batteryControl = -1;
      s.alarmActive = true;
    });
    Script(seq_Controller_, 0, outcome);
    ctm_.RunTest_(0);
    // The sequence entry reads kind, then argument: controller sequence 0 with argument 0. The
    // closing status is reported for a failed and a cancelled log just as for a passed one.
    EXPECT_EQ(events_, (std::vector<std::string>{"TestStarted", "status 0 0", "run 0 0", "status 1 0", "TestEnded"}));
    EXPECT_TRUE(runningSeen_);
    EXPECT_FALSE(ctm_.TestRunning_());
    // The default controller is not marked for the gate-issue check, so even the passed run leaves
    // no pending state.
    EXPECT_FALSE(ctm_.PerformFairchildIssueTest);
    EXPECT_EQ(app_->UpdateMainCalls, std::vector<bool>{true});
    EXPECT_EQ(tl_.Calls, std::vector<std::string>{"xDebugOptionControl False"});
    EXPECT_EQ(EndTelegrams(), kEnd);
    EXPECT_EQ(bench_.ctl.State().batteryControl, 112);
    EXPECT_FALSE(bench_.ctl.State().alarmActive);
    // The identified model has to reach both the run control and the telegram layer.
    EXPECT_EQ(ctm_.GetTestControllerInfo_Model_(), 2);
    EXPECT_EQ(bench_.tlg.Config_ControllerModel_(), 2);
  }
  // An online, recognised controller leads to no question in any of the three rounds.
  EXPECT_TRUE(operator_.Transcript().empty());
}

TEST_F(RunTestTest, DebugOptionsCancelledEndsTheStartedRunWithoutTheSequence) {
  app_->settings.DevelopmentMode = true;
  tl_.CancelDebugOptions = true;
  for (int32_t type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    events_.clear();
    // The passed log set here is still in place when type 2 follows, so it serves both later
    // rounds.
    if (type == 1) ControllerPassedBefore();
    ctm_.RunTest_(type);
    // Cancelling comes after TestStarted but before the first status, so the run still has to be
    // closed with TestEnded and the end telegrams. For the relay board it also comes before the
    // high-power warning, since no prompt appears.
    EXPECT_EQ(events_, (std::vector<std::string>{"TestStarted", "TestEnded"}));
    EXPECT_EQ(EndTelegrams(), kEnd);
  }
  // The controller log passed before the cables run, so neither later type asked.
  EXPECT_TRUE(operator_.Transcript().empty());
}

TEST_F(RunTestTest, OfflineControllerRetriesCancelsOrRunsTheControllerSequenceOffline) {
  ControllerOffline();
  // Retry twice, then Cancel: three identifications, no run.
  operator_.Answer("Offline", 2).Answer("Offline", 2).Answer("Offline", 3);
  // In this three-button dialog 1 is Error, 2 is Retry and 3 is Cancel.
  ctm_.RunTest_(0);
  // The offline dialog belongs to identification, which comes before TestStarted. Cancelling there
  // leaves nothing to close, hence no TestEnded and no end telegrams.
  EXPECT_TRUE(events_.empty());
  // The main window is updated once per identification, so this count shows how often the
  // controller was asked.
  EXPECT_EQ(app_->UpdateMainCalls.size(), 3u);
  EXPECT_TRUE(EndTelegrams().empty());
  ASSERT_EQ(operator_.Transcript().size(), 3u);
  EXPECT_EQ(operator_.Transcript()[0],
            "dialog Offline: Controller must be online in order to run the test!\n\n\nPlease check:\n"
            " - Mains power to unit.\n - Power to main relayboard (connector J10).   \n"
            " - Power cable (P2) between controller and main relayboard.\n"
            " - Fuse(s) on controller. Note: Not accessible on all controllers.\n - PC communication cable.\n\n\n"
            "Important:\nIn order to enter test mode, power must be applied AFTER the communication cable is "
            "applied.        \n\n\nIf still offline then press 'Error' to troubleshoot and/or create an error "
            "report.             \n -> 2");
  // A failed identification resets the model to 0 in both places.
  EXPECT_EQ(ctm_.GetTestControllerInfo_Model_(), 0);
  EXPECT_EQ(bench_.tlg.Config_ControllerModel_(), 0);

  // "&Error": the controller sequence runs with the offline flag.
  operator_.Answer("Offline", 1);
  Script(seq_Controller_, 0, Outcome::kFail);
  ctm_.RunTest_(0);
  // The argument -1 tells the sequence that the controller is offline; an online run passes 0.
  EXPECT_EQ(events_, (std::vector<std::string>{"TestStarted", "status 0 0", "run 0 -1", "status 1 0", "TestEnded"}));
  EXPECT_EQ(EndTelegrams(), kEnd);
}

TEST_F(RunTestTest, OfflineControllerOfTheOtherTestTypes) {
  ControllerOffline();
  // The answers are button numbers of the dialog. For types 1 and 2, button 2 cancels, and for
  // type 1 button 1 retries. The report type ends on button 1 without another attempt. An empty
  // prompt means that the text is not compared.
  struct Row {
    int32_t type;
    std::vector<int32_t> answers;
    size_t identifications;
    std::string prompt;
  };
  const std::vector<Row> rows{
      {1, {1, 2}, 2, "Controller must be online in order to run the test!\n\nPlease check:\n - power to unit.\n"
                     " - power-cable (conn. P2).\n - PC communication-cable.\n - power to main relaybord (conn. J10).\n"
                     " - fuses on controller."},
      {2, {2}, 1, ""},
      {3, {1}, 1, "Controller must be online in order to make report!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    app_->UpdateMainCalls.clear();
    for (int32_t answer : row.answers) operator_.Answer("Controller Offline", answer);
    // The transcript grows over all rows, so the first dialog of this row is found by its
    // position.
    const size_t before = operator_.Transcript().size();
    ctm_.RunTest_(row.type);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(app_->UpdateMainCalls.size(), row.identifications);
    if (!row.prompt.empty()) {
      EXPECT_EQ(operator_.Transcript()[before],
                "dialog Controller Offline: " + row.prompt + " -> " + std::to_string(row.answers[0]));
    }
  }
  // Finish_ without an argument reads the state, and 0 means not finished: the refused report left
  // its log unfinished.
  EXPECT_EQ(ctm_.TestLog_ManualTest_KeyboardDisplay->Finish_(), 0);
  EXPECT_TRUE(EndTelegrams().empty());
}

TEST_F(RunTestTest, CablesAndRelayboardAskWhenTheControllerLogHasNotPassed) {
  struct Row {
    int32_t type;
    bool controllerPassed;
    int32_t answer;  // 0: no question expected
    bool sequenceRuns;
  };
  // Each type runs three ways: the operator declines, the operator accepts, or the controller log
  // has passed and no question appears.
  const std::vector<Row> rows{
      {1, false, mrNo, false}, {1, false, mrYes, true}, {1, true, 0, true},
      {2, false, mrNo, false}, {2, false, mrYes, true}, {2, true, 0, true},
  };
  // Two of the relay board rows reach the sequence, and each of them first shows the high-power
  // warning.
  operator_.Answer("frm_WarningHighPower", frm_WarningHighPower::kContinue)
      .Answer("frm_WarningHighPower", frm_WarningHighPower::kContinue);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " " + std::to_string(row.controllerPassed) + " " +
                 std::to_string(row.answer));
    // The controller log is emptied for each row; otherwise the pass from an earlier row would
    // suppress the question.
    ctm_.TestLog_InUnitTest_Controller_Std->New_();
    if (row.controllerPassed) ControllerPassedBefore();
    // A failed cables log never matters.
    Script(seq_Cables_, 1, Outcome::kFail);
    // The script is called directly to leave a failed cables log behind, and it stays set for the
    // rows that run the cables sequence.
    outcomes_[seq_Cables_]();
    const std::string title = row.type == 1 ? "Attention - Cable Test" : "Attention - Relayboard Test";
    if (row.answer) operator_.Answer(title, row.answer);
    events_.clear();
    const size_t before = operator_.Transcript().size();
    ctm_.RunTest_(row.type);
    std::vector<std::string> expected{"TestStarted"};
    if (row.sequenceRuns) {
      const std::string t = std::to_string(row.type);
      // For these two types the sequence kind has the same number as the test type, so one text
      // serves both entries.
      expected.insert(expected.end(), {"status 0 " + t, "run " + t + " 0", "status 1 " + t});
    }
    expected.push_back("TestEnded");
    EXPECT_EQ(events_, expected);
    // The question is asked after TestStarted, so declining it still closes the run with the end
    // telegrams.
    EXPECT_EQ(EndTelegrams(), kEnd);
    if (row.answer) {
      ASSERT_GT(operator_.Transcript().size(), before);
      const std::string text =
          row.type == 1 ? "It is very important that the controller is tested good\nbefore testing cables!\n\n"
                          "Continue anyway?"
                        : "It is very important that both the controller and the cables\nare tested good before "
                          "testing the relayboard!\nOtherwise you will not be able to generate a valid test report."
                          "\n\nContinue anyway?";
      EXPECT_EQ(operator_.Transcript()[before], "box " + title + ": " + text + " -> " + std::to_string(row.answer));
    }
  }
}

TEST_F(RunTestTest, RelayboardModelSelectionAndHighPowerWarning) {
  // With a passed controller log the "Attention" question does not appear, which leaves the model
  // selection and the warning as the only prompts.
  ControllerPassedBefore();
  struct Row {
    bool bench;
    int32_t selection;  // -1: not asked
    int32_t warning;    // -1: not asked
    std::string run;    // "" no sequence
  };
  // The selection is asked in bench mode alone and comes before the warning, so choosing no model
  // ends the run without a warning. The new model is passed on as argument 1; the old model, or no
  // selection, as 0.
  const std::vector<Row> rows{
      {false, -1, frm_WarningHighPower::kContinue, "run 2 0"},
      {false, -1, frm_WarningHighPower::kCancel, ""},
      {true, frm_MRBSelect::kNoModel, -1, ""},
      {true, frm_MRBSelect::kOldModel, frm_WarningHighPower::kContinue, "run 2 0"},
      {true, frm_MRBSelect::kNewModel, frm_WarningHighPower::kContinue, "run 2 1"},
      {true, frm_MRBSelect::kNewModel, frm_WarningHighPower::kCancel, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.bench) + " " + std::to_string(row.selection) + " " + std::to_string(row.warning));
    app_->settings.BenchTestMode = row.bench;
    if (row.selection >= 0) operator_.Answer("frm_MRBSelect", row.selection);
    if (row.warning >= 0) operator_.Answer("frm_WarningHighPower", row.warning);
    events_.clear();
    ctm_.RunTest_(2);
    std::vector<std::string> expected{"TestStarted"};
    if (!row.run.empty()) expected.insert(expected.end(), {"status 0 2", row.run, "status 1 2"});
    expected.push_back("TestEnded");
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(EndTelegrams(), kEnd);
    // An answer left in the queue would mean that an expected window was not shown.
    EXPECT_EQ(operator_.Pending(), 0u);
  }
}

TEST_F(RunTestTest, GateIssueFlows) {
  const std::string pendingText =
      "Controller test result can not be determined at this time.\n\nPlease continue with cable test - and finally "
      "the MRB test.\n\nNote:\nSome controllers might have a problem that cannot be detected until the MRB is "
      "tested.        \n";
  // The test makes two relay board runs, each of which needs its warning confirmed.
  operator_.Answer("frm_WarningHighPower", frm_WarningHighPower::kContinue)
      .Answer("frm_WarningHighPower", frm_WarningHighPower::kContinue);

  // A marked controller (model 3, listed hardware code) that fails: no pending state.
  bench_.ctl.Identify(ControllerSim::PresetIdentity(3));
  Script(seq_Controller_, 0, Outcome::kFail);
  // The flag is set beforehand so that the check after the run proves it was reset, not merely
  // left alone.
  ctm_.PerformFairchildIssueTest = true;
  ctm_.RunTest_(0);
  EXPECT_FALSE(ctm_.PerformFairchildIssueTest);
  EXPECT_TRUE(operator_.Transcript().empty());

  // The marked controller passes: pending, then a passed relay board test runs the re-test of type 4.
  Script(seq_Controller_, 0, Outcome::kPass);
  operator_.Answer("Controller Test Result Pending", mrOK);
  ctm_.RunTest_(0);
  // The controller's result is held back until the relay board has been tested, and this flag
  // carries that state to the next run.
  EXPECT_TRUE(ctm_.PerformFairchildIssueTest);
  ASSERT_EQ(operator_.Transcript().size(), 1u);
  EXPECT_EQ(operator_.Transcript()[0], "box Controller Test Result Pending: " + pendingText + " -> 1");
  Script(seq_Relayboard_, 2, Outcome::kPass);
  Script(seq_ControllerFairchildIssue_, 4, Outcome::kFail);
  events_.clear();
  ctm_.RunTest_(2);
  // The re-test happens inside the same run: one TestStarted and one TestEnded enclose both
  // sequences. Its test type is 4 but its sequence kind is 3, hence "status 0 4" followed by "run
  // 3 0".
  EXPECT_EQ(events_, (std::vector<std::string>{"TestStarted", "status 0 2", "run 2 0", "status 1 2", "status 0 4",
                                               "run 3 0", "status 1 4", "TestEnded"}));
  // The pending state outlasts the re-test, here a failed one.
  EXPECT_TRUE(ctm_.PerformFairchildIssueTest);

  // A failed relay board test releases the controller's own result.
  Script(seq_Relayboard_, 2, Outcome::kFail);
  events_.clear();
  ctm_.RunTest_(2);
  // No re-test follows a failed relay board. Instead "status 1 0" shows the controller's result,
  // which had been held back, and the pending state ends.
  EXPECT_EQ(events_, (std::vector<std::string>{"TestStarted", "status 0 2", "run 2 0", "status 1 2", "status 1 0",
                                               "TestEnded"}));
  EXPECT_FALSE(ctm_.PerformFairchildIssueTest);

  // An unmarked controller (another hardware code) that passes: no pending state.
  bench_.ctl.Identify(Unmarked(3));
  Script(seq_Controller_, 0, Outcome::kPass);
  ctm_.RunTest_(0);
  EXPECT_FALSE(ctm_.PerformFairchildIssueTest);
  // The list covers the whole test: one pending message and two warnings, so neither the failed
  // run nor the unmarked controller caused a prompt.
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"box Controller Test Result Pending", "window frm_WarningHighPower -> 0",
                                                 "window frm_WarningHighPower -> 0"}));
}

TEST_F(RunTestTest, KeyboardDisplayReportRunsTheReportMember) {
  ctm_.RunTest_(3);
  // The report takes the place of a sequence, so no status is shown, yet the run opens and closes
  // like the others.
  EXPECT_EQ(events_, (std::vector<std::string>{"TestStarted", "zMakeReport_KeybDisp", "TestEnded"}));
  EXPECT_TRUE(tl_.Calls.empty());
  EXPECT_EQ(EndTelegrams(), kEnd);
}

TEST_F(RunTestTest, AnErrorInsideARunClosesItAndIsReportedOnce) {
  filetest::TempDir dir;
  const std::string path = dir / "IUT_Ctl.dat";
  // The exact bytes are kept for comparison after the run, including the irregular spacing that a
  // rewritten file might lose.
  const std::string original = "[TestID:1]\r\nDelay= 5 {5}\r\n";
  filetest::WriteBytes(path, original);
  app_->dataFiles[0]->File(path);

  QWidget mainWindow;
  mainWindow.setObjectName("frm__Main");
  // The window has to be visible and active before the run, because the test checks that the
  // progress window disables it and that the error path enables it again.
  mainWindow.show();
  QApplication::setActiveWindow(&mainWindow);
  mainWindow.activateWindow();
  QApplication::processEvents();

  // The script builds up everything that an interrupted run can leave behind: an open data
  // session, a new entry, a progress window, switched outputs and a started log. Then it raises
  // the error.
  outcomes_[seq_Controller_] = [&] {
    tl_.handler.OpenSession_(ctm_.GetTestDataFileObject_(0));
    std::string caption = "C", description = "D", details;
    tl_.handler.StoreAndReplace_NewParams("2", caption, description, details, 3);
    // TestID 2 and this key are not in the file, so the lookup with a default creates an entry
    // that must be gone after the error.
    tl_.handler.GetTestParameter("NewKey", Toolbox37::Variant(7.0));
    ctm_.TestProgress().Show_(0, "In-Unit Test", "Testing Controller...", true, 0, 10, false);
    bench_.tlg.Tlg_DigitalOutExternal_Value_(5, true);
    bench_.tlg.Tlg_DigitalOutExternal_Value_(17, true);
    // The two values take effect in the controller with this command; without it there would be no
    // switched outputs to turn off.
    bench_.tlg.Tlg_DigitalOutExternal_Command_();
    // A failed assertion returns from this function alone. The error would then not be raised and
    // the checks after the run would fail as well.
    ASSERT_FALSE(mainWindow.isEnabled());
    // The log is started but not finished, so the error meets it half-way.
    ctm_.TestLog_InUnitTest_Controller_Std->New_();
    Toolbox37::Raise(kTesterError, "AddTestSystemError", "Could not log testsystem-error (53)!");
  };
  operator_.Answer("Error - Test Run", mrOK);
  ctm_.RunTest_(0);

  // "status 1 0" is absent: after an error the normal closing status is skipped, but TestEnded
  // still follows.
  EXPECT_EQ(events_, (std::vector<std::string>{"TestStarted", "status 0 0", "run 0 0", "TestEnded"}));
  EXPECT_FALSE(ctm_.TestRunning_());
  EXPECT_FALSE(ctm_.TestProgress().Shown());
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Outputs off, then the end telegrams.
  const auto state = bench_.ctl.State();
  for (int port : {0, 1, 3, 5, 7}) EXPECT_EQ(state.ports[static_cast<size_t>(port)], 0) << port;
  EXPECT_EQ(state.batteryControl, 112);
  EXPECT_EQ(EndTelegrams(), kEnd);
  // The log stays unfinished and takes nothing more; the data file is as it was, the run's entry forgotten.
  cls_TestLog& log = *ctm_.TestLog_InUnitTest_Controller_Std;
  EXPECT_EQ(log.Finish_(), 0);
  EXPECT_FALSE(log.Passed_());
  EXPECT_THROW(log.AddItem_("3", "C", "D", "", 0, "", "", "", "", ""), Toolbox37::Error);
  // The session was given up without writing, so the file matches byte for byte.
  EXPECT_EQ(filetest::ReadBytes(path), original);
  // The entry must be gone from the object in memory too, or a later save could still write it.
  EXPECT_EQ(app_->dataFiles[0]->GetValue("TestID:2", "NewKey").ToString(), "");
  // Even an existing key is refused now, which shows that the session itself was closed.
  EXPECT_THROW(tl_.handler.GetTestParameter("Delay", Toolbox37::Variant(1.0)), Toolbox37::Error);
  // The panel shows the cancelled run.
  EXPECT_EQ(app_->mainWindow.StatusCaption[0], "Cancelled");
  EXPECT_EQ(app_->mainWindow.StatusColor[0], 0x0080FF);
  // Exactly one box, with the error's number, source and description.
  ASSERT_EQ(operator_.Transcript().size(), 1u);
  EXPECT_EQ(operator_.Transcript()[0],
            "box Error - Test Run: Procedure:     AddTestSystemError\nDescription:    Error 20000: Could not log "
            "testsystem-error (53)! -> 1");
}

TEST_F(RunTestTest, TestTypesOutsideTheRangeAreRefusedAfterTestStarted) {
  // Type 4 exists as the re-test inside a relay board run, but it cannot be requested from
  // outside.
  for (int32_t type : {4, 5}) {
    events_.clear();
    operator_.Answer("Error - Test Run", mrOK);
    ctm_.RunTest_(type);
    // The type is checked after TestStarted, so the refused run is closed like any other.
    EXPECT_EQ(events_, (std::vector<std::string>{"TestStarted", "TestEnded"}));
    EXPECT_EQ(EndTelegrams(), kEnd);
    EXPECT_NE(operator_.Transcript().back().find("Error 20000: SW-Err 105843"), std::string::npos);
  }
  EXPECT_EQ(app_->mainWindow.StatusCaption[0], "Controller");  // no panel had started
}

TEST_F(RunTestTest, AnErrorDuringIdentificationOnlyRestoresThePointerAndIsReported) {
  // Without a telegram object identification fails at once. This comes before TestStarted, so
  // there is no run to close and just the pointer and the message remain to be checked.
  app_->tlg = nullptr;
  operator_.Answer("Error - Test Run", mrOK);
  ctm_.RunTest_(0);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  ASSERT_EQ(operator_.Transcript().size(), 1u);
  EXPECT_NE(operator_.Transcript()[0].find("Error 91"), std::string::npos);
}

TEST_F(RunTestTest, TheOfflineDialogOnTheScreenIsPolledUntilAButtonIsPressed) {
  ControllerOffline();
  // Without a responder the dialog appears as a real window. The previous one is kept and put back
  // after the run for whatever still relies on it.
  auto previous = Toolbox37::cls_frmUtil_MsgDlg::SetResponder(nullptr);
  QWidget mainWindow;
  mainWindow.show();
  QApplication::setActiveWindow(&mainWindow);
  QApplication::processEvents();
  std::vector<std::string> captions;
  bool ownerDisabled = false;
  // Retry, then Cancel, each pressed on the dialog's window once the run waits for it.
  std::deque<QString> presses{"&Retry", "&Cancel"};
  // The function looks for the awaited button, clicks it if it is visible, and schedules itself
  // again until both presses are done. It captures itself by reference, so it has to stay alive
  // while a timer is pending.
  std::function<void()> press = [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == "frmUtil_MsgDlg")
        for (QPushButton* b : w->findChildren<QPushButton*>())
          if (b->isVisible() && b->text() == presses.front()) {
            captions.push_back(w->windowTitle().toStdString());
            ownerDisabled = ownerDisabled || !mainWindow.isEnabled();
            // The caption and the owner's state are read while the dialog is still open, and the
            // entry is removed before the click lets the run continue.
            presses.pop_front();
            b->click();
            // Leaving the loop matters after the last press, when the queue is empty and front()
            // must not be read for the remaining buttons.
            break;
          }
    if (!presses.empty()) QTimer::singleShot(10, press);
  };
  // The first timer has to be set before RunTest_, which does not return until the dialog has been
  // answered; the dialog's waiting lets the timer fire.
  QTimer::singleShot(10, press);
  ctm_.RunTest_(1);
  Toolbox37::cls_frmUtil_MsgDlg::SetResponder(std::move(previous));
  // One identification at the start and one after Retry.
  EXPECT_EQ(app_->UpdateMainCalls.size(), 2u);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(captions, (std::vector<std::string>{"Controller Offline", "Controller Offline"}));
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(mainWindow.isEnabled());
}

// ---- identification ----

TEST_F(RunTestTest, IdentificationKeepsTheModelAndTheNineTextsOfTheDeviceInformation) {
  // Index -> device-information item.
  const int32_t items[9] = {5, 6, 10, 8, 11, 2, 9, 1, 4};
  // Models 1 to 4 are accepted without a question. Model 5 stands for an unknown hardware revision
  // and brings up a message that depends on the development mode.
  for (int32_t model = 1; model <= 5; ++model)
    for (bool development : {false, true}) {
      SCOPED_TRACE(std::to_string(model) + " " + std::to_string(development));
      app_->settings.DevelopmentMode = development;
      bench_.ctl.Identify(Unmarked(model));
      events_.clear();
      if (model == 5) {
        if (development)
          operator_.Answer(">>> DEBUG-MODE OPTION <<<", mrNo);
        else
          operator_.Answer("Warning - Unknown RZ-5000a Controller Hardware Revision", mrOK);
      }
      Script(seq_Controller_, 0, Outcome::kPass);
      ctm_.RunTest_(0);
      // Declining or acknowledging the message for model 5 ends the call before TestStarted.
      EXPECT_EQ(events_.empty(), model == 5);
      // The model and the texts are kept even when the run was refused.
      EXPECT_EQ(ctm_.GetTestControllerInfo_Model_(), model);
      EXPECT_EQ(bench_.tlg.Config_ControllerModel_(), model);
      // The position in the array is the text's index and the value is the item it comes from:
      // text 0 is item 5, text 5 is item 2.
      for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(ctm_.GetTestControllerInfo_Misc_(i), bench_.tlg.Tlg_DeviceInfo_Value_(items[i]).ToString()) << i;
      // Two empty strings would also compare equal, so at least one text has to have content.
      EXPECT_FALSE(ctm_.GetTestControllerInfo_Misc_(5).empty());
    }
}

TEST_F(RunTestTest, OfflineIdentificationInAndOutOfDevelopmentMode) {
  bench_.ctl.Identify(Unmarked(3));
  Script(seq_Controller_, 0, Outcome::kPass);
  // The texts have to be filled first, or the later check that they are cleared would prove
  // nothing.
  ctm_.RunTest_(0);  // fills the texts
  ControllerOffline();

  // Outside development mode: no message of its own, everything cleared, the offline dialog.
  operator_.Answer("Offline", 3);
  ctm_.RunTest_(0);
  EXPECT_EQ(ctm_.GetTestControllerInfo_Model_(), 0);
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(ctm_.GetTestControllerInfo_Misc_(i), "");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"dialog Offline"});

  // Development mode, No: offline as well.
  app_->settings.DevelopmentMode = true;
  operator_.Answer(">>> DEBUG-MODE OPTION <<<", mrNo).Answer("Offline", 3);
  ctm_.RunTest_(0);
  // Entry 0 is the dialog of the previous step. The debug question comes first, and its No,
  // recorded as 7, leads on to the usual offline dialog.
  EXPECT_EQ(operator_.Transcript()[1],
            "box >>> DEBUG-MODE OPTION <<<: Controller is offline!\n\nContinue (with debug-mode defaults) as if it "
            "was online?      -> 7");

  // Development mode, Yes: the run goes on with the defaults of model 2.
  operator_.Answer(">>> DEBUG-MODE OPTION <<<", mrYes);
  events_.clear();
  ctm_.RunTest_(0);
  EXPECT_EQ(events_.front(), "TestStarted");
  EXPECT_EQ(ctm_.GetTestControllerInfo_Model_(), 2);
  EXPECT_EQ(bench_.tlg.Config_ControllerModel_(), 2);
  // These texts replace the ones cleared by the two offline runs before; three of the nine stay
  // empty even with the defaults.
  const std::vector<std::string> defaults{"(RZ-5000)", "", "?", "", "", "0000-0000", "XXXX0000000", "00000000",
                                          "00000000"};
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(ctm_.GetTestControllerInfo_Misc_(i), defaults[static_cast<size_t>(i)]);
}

TEST(ControllerModelVerdict, UnknownModelsArePutToTheOperator) {
  // A result of 0 lets the run go on and 2 refuses it. In development mode the operator decides
  // with Yes or No; otherwise an unknown model is refused once the message is acknowledged.
  struct Row {
    int32_t model;
    bool development;
    int32_t answer;  // 0: no box
    int32_t result;
    std::string box;
  };
  const std::string advice =
      "\n\nYou need to get an updated version of this program in order to test the unit properly.    ";
  const std::vector<Row> rows{
      {1, false, 0, 0, ""},
      {4, true, 0, 0, ""},
      {0, true, mrYes, 0, ">>> DEBUG-MODE OPTION <<<: Unrecoqnized controller model!\n\nContinue anyway?     "},
      {0, true, mrNo, 2, ">>> DEBUG-MODE OPTION <<<: Unrecoqnized controller model!\n\nContinue anyway?     "},
      {0, false, mrOK, 2,
       "Warning - Unknown Controller Model: This program version does not recoqnize the connected controller!" +
           advice},
      {5, true, mrYes, 0, ">>> DEBUG-MODE OPTION <<<: Unrecoqnized RZ-5000a HW revision!\n\nContinue anyway?     "},
      {5, false, mrOK, 2,
       "Warning - Unknown RZ-5000a Controller Hardware Revision: This program version does not recoqnize the "
       "connected RZ-5000a controller HW revision!" +
           advice},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.model) + " " + std::to_string(row.development));
    // A new operator per row keeps the transcript to that row, so it can be compared as a whole.
    ScriptedOperator op;
    // The box text begins with its title, so the part before the first colon is the name under
    // which the answer is queued.
    if (row.answer) op.Answer(row.box.substr(0, row.box.find(':')), row.answer);
    EXPECT_EQ(detail::JudgeControllerModel(row.model, row.development), row.result);
    if (row.answer) {
      EXPECT_EQ(op.Transcript(), std::vector<std::string>{"box " + row.box + " -> " + std::to_string(row.answer)});
    } else {
      EXPECT_TRUE(op.Transcript().empty());
    }
  }
}

}  // namespace
}  // namespace RZ5KTest::testsupport
