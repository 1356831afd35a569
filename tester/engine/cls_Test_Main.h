// cls_Test_Main: the test engine's front door, held by the application controller as CTM for the program's
// lifetime. It keeps the five test logs, the sequences, the run windows and the identified controller, and hands
// them out to the test language, the sequences and the shell, and runs a test from the operator's button press to
// the end telegrams (cls_Test_Main_Run.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "tester/common/AppContext.h"
#include "toolbox/core/Event.h"

namespace Toolbox37 {
class clsUtil_IniFile;
}

namespace RZ5KTest {

namespace testsupport {
class ReportSideProbe;
}

class cls_TestLog;
class frm_TestFinish;
class frm_TestLogDetails;
class frm_TestProgress;
class frm_UserResponse;

// Test type numbers (TestType_I / TestTypeID_I of the engine).
enum TestTypeID : int32_t {
  ctt_InUnitTest_Controller_ = 0,
  ctt_InUnitTest_Cables_ = 1,
  ctt_InUnitTest_Relayboard_ = 2,
  ctt_ManualTest_KeyboardDisplay_ = 3,
  ctt_InUnitTest_Controller_FairchildIssue_ = 4,  // run only by the run control after a relay board test
};

class cls_Test_Main : public IControllerInfo {
 public:
  // Creates the five test logs, for the types 0 to 4; nothing else.
  cls_Test_Main();
  virtual ~cls_Test_Main();
  cls_Test_Main(const cls_Test_Main&) = delete;
  cls_Test_Main& operator=(const cls_Test_Main&) = delete;

  // ---- public variables ----
  // The gate-issue re-test is pending.
  bool PerformFairchildIssueTest = false;

  // The sequences, created through the application context's factories on the first read while empty.
  std::shared_ptr<ITestSequence> TestSeq_Controller();
  void TestSeq_Controller(std::shared_ptr<ITestSequence> value) { seq_[seq_Controller_] = std::move(value); }
  std::shared_ptr<ITestSequence> TestSeq_Cables();
  void TestSeq_Cables(std::shared_ptr<ITestSequence> value) { seq_[seq_Cables_] = std::move(value); }
  std::shared_ptr<ITestSequence> TestSeq_Relayboard();
  void TestSeq_Relayboard(std::shared_ptr<ITestSequence> value) { seq_[seq_Relayboard_] = std::move(value); }
  std::shared_ptr<ITestSequence> TestSeq_Controller_FairchildIssue();
  void TestSeq_Controller_FairchildIssue(std::shared_ptr<ITestSequence> value) {
    seq_[seq_ControllerFairchildIssue_] = std::move(value);
  }

  // The test logs of the types 0 to 4, created with the object.
  std::shared_ptr<cls_TestLog> TestLog_InUnitTest_Controller_Std;
  std::shared_ptr<cls_TestLog> TestLog_InUnitTest_Cables;
  std::shared_ptr<cls_TestLog> TestLog_InUnitTest_Relayboard;
  std::shared_ptr<cls_TestLog> TestLog_ManualTest_KeyboardDisplay;
  std::shared_ptr<cls_TestLog> TestLog_InUnitTest_Controller_FairchildIssue;

  // The run windows, created on the first read (their native windows only when they are shown).
  frm_TestProgress& TestProgress();
  frm_UserResponse& UserResponse();

  // The shell's report viewer and print preview, created through the application context's factories on the
  // first read while empty.
  std::shared_ptr<IReportViewer> ReportView();
  void ReportView(std::shared_ptr<IReportViewer> value) { reportView_ = std::move(value); }
  std::shared_ptr<IPrintPreview> PrintReport();
  void PrintReport(std::shared_ptr<IPrintPreview> value) { printReport_ = std::move(value); }

  // ---- events (raised by the run) ----
  Toolbox37::Event<> TestStarted;
  Toolbox37::Event<> TestEnded;

  // ---- accessors ----
  // The controller information text 0 to 8 of the last identification (empty before any); another index raises
  // subscript out of range (9).
  std::string GetTestControllerInfo_Misc_(int32_t InfoID_I) const;
  // The controller model of the last identification (0 before any).
  int32_t GetTestControllerInfo_Model_() const override { return controllerModel_; }
  // The log of a test type; another type raises 20000 "SW-Err 105754".
  std::shared_ptr<cls_TestLog> GetTestLogObject_(int32_t TestTypeID_I) const;
  // The test data file of a test type (type 4 shares the controller's); type 3 and others raise 20000
  // "SW-Err 105803".
  std::shared_ptr<Toolbox37::clsUtil_IniFile> GetTestDataFileObject_(int32_t TestTypeID_I) const;
  // "Bench Test" / "In-Unit Test" by the settings' bench test mode at the call (types 0, 1, 2, 4),
  // "Manual Keyboard/Display Test" (type 3); others raise 20000 "SW-Err 115609".
  std::string GetTestTypeStr_(int32_t TestTypeID_I) const;
  // "Controller", "Cables", "Relayboard", "Controller", "Controller" (types 0 to 4); others raise 20000
  // "SW-Err 115334".
  std::string GetTestDeviceStr_(int32_t TestTypeID_I) const;
  // True while a test runs.
  bool TestRunning_() const { return testRunning_; }

  // ---- running a test ----
  // Runs one test of the type 0 to 3: identification, offline prompts, questions, sequence, status display, end
  // telegrams and the events. Whatever raises inside a started run closes the run (progress window, outputs,
  // end telegrams, running flag, TestEnded) and is reported in one box; nothing is raised to the caller.
  void RunTest_(int32_t TestType_I);

 private:
  enum OfflineChoice : int32_t { kOfflineRetry, kOfflineCancel, kOfflineRunAnyway };
  // 0 continue, 1 controller offline, 2 abort; fills the model and the nine information texts.
  int32_t zIdentifyController();
  OfflineChoice zPutOfflineController(int32_t TestType_I);
  void zRunTestType(int32_t TestType_I, bool Offline_I);
  void zEndRun();
  void zCloseFailedRun();
  void zHourglass(bool on);

  int32_t runLogType_ = -1;  // the test type whose log the started run writes (-1 none yet)
  bool hourglass_ = false;
  bool endedRaised_ = false;

  std::shared_ptr<ITestSequence> Sequence(SequenceKind kind);

  bool testRunning_ = false;
  int32_t controllerModel_ = 0;
  std::array<std::string, 9> controllerInfo_;

  std::array<std::shared_ptr<ITestSequence>, 4> seq_;
  std::unique_ptr<frm_TestProgress> testProgress_;
  std::unique_ptr<frm_UserResponse> userResponse_;
  std::shared_ptr<IReportViewer> reportView_;
  std::shared_ptr<IPrintPreview> printReport_;

  // ---- report side ----
 public:
  // The log details window and the report data form, created on the first read.
  frm_TestLogDetails& TestLogDetailsDlg();
  frm_TestFinish& TestFinish();
  // The report file name of a test type: prefix, device ID (report data item 3, "/", "\\" and control characters
  // as "_"), "_P" or "_F", ".txt"; another type raises 20000 "SW-Err 215132".
  std::string GetDefaultReportFileName_(int32_t TestTypeID_I) const;
  // Writes the general information of the run (type and device names, run mode, program version, controller
  // information) into the report data of the type's log.
  void zApplyGeneralInformationToTestLog(int32_t TestType_I);
  // The report toolbar's actions: 0 save as, 1 print, 2 view.
  void ReportAction_(int32_t ActionID_I, int32_t TestType_I);
  // Fills the log details window with the type's evaluations and shows it.
  void ShowTestLogDetails_(int32_t TestType_I);
  // The manual keyboard/display report from the problem checklist (virtual, so that tests observe the run's calls).
  virtual void zMakeReport_KeybDisp();

 protected:
  // Status 0 running, 1 finished: the test's status panel, report toolbar and the controller's display (virtual,
  // so that tests observe the run's calls).
  virtual void zShowTestStatus(int32_t Status_I, int32_t TestType_I);

 private:
  friend class testsupport::ReportSideProbe;
  // Display codes 1 running, 2 passed, 3 failed, 4 cancelled, 6 result pending.
  void zShowResultOnControllerLcd(const std::string& Text_I, int32_t TestType_I, int32_t Code_I);
  // Asks for the report data and saves the report into the general report folder; true when cancelled.
  bool zConfirmReportDataAndSave(int32_t TestType_I, const std::string& CaptionPrefix_I, int32_t SoundID_I);

  std::unique_ptr<frm_TestLogDetails> testLogDetailsDlg_;
  std::unique_ptr<frm_TestFinish> testFinish_;
};

}  // namespace RZ5KTest
