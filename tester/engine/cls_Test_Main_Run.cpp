// Running a test: the controller identification, the offline prompts, the questions of each test type, the
// sequences, the gate-issue re-test, the end telegrams and the run's events; and the guard that closes a run that
// an error ended half-way.
#include <exception>
#include <string>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/engine/cls_TestLanguage.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/detail/ControllerIdentification.h"
#include "tester/engine/frm_MRBSelect.h"
#include "tester/engine/frm_TestProgress.h"
#include "tester/engine/frm_WarningHighPower.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace RZ5KTest {
namespace {

using namespace Toolbox37::hooks;

constexpr const char* kDebugModeTitle = ">>> DEBUG-MODE OPTION <<<";
constexpr const char* kUpdateAdvice =
    "You need to get an updated version of this program in order to test the unit properly.    ";

// Used for the controller test alone, the one type whose offline dialog has an "Error" button. The
// last lines explain that button, so text and buttons must be changed together.
constexpr const char* kOfflineTextA =
    "Controller must be online in order to run the test!\n"
    "\n"
    "\n"
    "Please check:\n"
    " - Mains power to unit.\n"
    " - Power to main relayboard (connector J10).   \n"
    " - Power cable (P2) between controller and main relayboard.\n"
    " - Fuse(s) on controller. Note: Not accessible on all controllers.\n"
    " - PC communication cable.\n"
    "\n"
    "\n"
    "Important:\n"
    "In order to enter test mode, power must be applied AFTER the communication cable is applied.        \n"
    "\n"
    "\n"
    "If still offline then press 'Error' to troubleshoot and/or create an error report.             \n";

// Used for the cable and relayboard tests, which offer only "Retry" and "Cancel".
constexpr const char* kOfflineTextB =
    "Controller must be online in order to run the test!\n"
    "\n"
    "Please check:\n"
    " - power to unit.\n"
    " - power-cable (conn. P2).\n"
    " - PC communication-cable.\n"
    " - power to main relaybord (conn. J10).\n"
    " - fuses on controller.";

// Shown when the controller passed but the re-test is still to come. It gives the order the
// operator must follow: cables, then relayboard.
constexpr const char* kPendingText =
    "Controller test result can not be determined at this time.\n"
    "\n"
    "Please continue with cable test - and finally the MRB test.\n"
    "\n"
    "Note:\n"
    "Some controllers might have a problem that cannot be detected until the MRB is tested.        \n";

constexpr const char* kCableWarning =
    "It is very important that the controller is tested good\n"
    "before testing cables!\n"
    "\n"
    "Continue anyway?";

constexpr const char* kRelayboardWarning =
    "It is very important that both the controller and the cables\n"
    "are tested good before testing the relayboard!\n"
    "Otherwise you will not be able to generate a valid test report.\n"
    "\n"
    "Continue anyway?";

constexpr int32_t kEndBatteryControl = 112;
constexpr int32_t kOutputCount = 18;
constexpr int32_t kCancelledColor = 0x0080FF;  // orange (255, 128, 0)
// Without the pause, the loop that waits for a button would keep a processor core busy.
constexpr double kPollPause = 0.01;            // seconds between two reads of a waiting dialog

void ThreeBeeps() { Utl().Snd()->Bip(3, 0); }

// Raises instead of returning null. Inside the guard's steps that error is dropped, so cleaning up
// also works without a telegram object.
clsShareTlgRZ5KCtrl_V550& Tlg() {
  clsShareTlgRZ5KCtrl_V550* tlg = MainApp().Tlg();
  if (!tlg) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_Test_Main.RunTest_");
  return *tlg;
}

ITestLanguage& TL() {
  ITestLanguage* tl = MainApp().TL();
  if (!tl) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_Test_Main.RunTest_");
  return *tl;
}

// The debug options of the test language; true when the operator cancelled the run there.
bool DebugOptionsCancelled() { return TL().xDebugOptionControl(MainApp().Settings().DevelopmentMode_()); }

// A "Continue anyway?" question after three beeps; true for Yes.
bool ContinueAnyway(const std::string& title, const std::string& text) {
  ThreeBeeps();
  // "No" is the default button, so pressing Enter by habit does not start a test out of order.
  return MsgBox(text, mbYesNo | mbExclamation | mbDefaultButton2, title) == mrYes;
}

// Runs a step of the guard; whatever it raises is dropped (the guard itself never raises).
template <class F>
void BestEffort(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

// The error a run ended with, as number, source and description.
Toolbox37::Error CaughtError(std::exception_ptr caught) {
  try {
    // Rethrowing is the way to get at the type of a stored exception. The toolbox's own error is
    // matched first, so its number, source and description survive. Others get the library number
    // and this class as their source.
    std::rethrow_exception(caught);
  } catch (const Toolbox37::Error& e) {
    return e;
  } catch (const std::exception& e) {
    return Toolbox37::Error(Toolbox37::LibError, "cls_Test_Main.RunTest_", e.what());
  } catch (...) {
    return Toolbox37::Error(Toolbox37::LibError, "cls_Test_Main.RunTest_", "Unknown error");
  }
}

// Three beeps and one critical box with the error's number, source and description.
void ReportRunError(std::exception_ptr caught) {
  // Even a failing sound or message box must not raise from here, because this runs inside the
  // catch blocks of RunTest_ and nothing there would catch it.
  BestEffort([&] {
    const Toolbox37::Error e = CaughtError(caught);
    const std::string source = e.Source().empty() ? "cls_Test_Main.RunTest_" : e.Source();
    const std::string text = Utl().Appl()->ErrDescription(
        source, "Error " + std::to_string(e.Number()) + ": " + e.Description());
    ThreeBeeps();
    MsgBox(text, mbOKOnly | mbCritical, "Error - Test Run");
  });
}

// The status panel of a test type (types 0 and 4 share the controller's); -1 for none (no type, type 3).
int32_t StatusPanel(int32_t testType) {
  // Unlike the lookup on the report side, this one answers -1 instead of raising, since the guard
  // may run before a type was set.
  switch (testType) {
    case ctt_InUnitTest_Controller_:
    case ctt_InUnitTest_Controller_FairchildIssue_: return 0;
    case ctt_InUnitTest_Cables_: return 1;
    case ctt_InUnitTest_Relayboard_: return 2;
    default: return -1;
  }
}

}  // namespace

namespace detail {

// Models 1 to 4 are accepted without a question. Model 5 stands for an unknown hardware revision
// and gets its own wording, and any other number counts as an unknown controller. Development mode
// lets the operator go on, otherwise the run is refused after the message.
int32_t JudgeControllerModel(int32_t model, bool developmentMode) {
  if (model >= 1 && model <= 4) return kIdentifyContinue;
  const bool revision = model == 5;
  ThreeBeeps();
  if (developmentMode) {
    const std::string what = revision ? "Unrecoqnized RZ-5000a HW revision!" : "Unrecoqnized controller model!";
    const int32_t answer = MsgBox(what + "\n\nContinue anyway?     ", mbYesNo | mbQuestion | mbDefaultButton1,
                                  kDebugModeTitle);
    return answer == mrYes ? kIdentifyContinue : kIdentifyAbort;
  }
  const std::string first =
      revision ? "This program version does not recoqnize the connected RZ-5000a controller HW revision!"
               : "This program version does not recoqnize the connected controller!";
  MsgBox(first + "\n\n" + kUpdateAdvice, mbOKOnly | mbCritical,
         revision ? "Warning - Unknown RZ-5000a Controller Hardware Revision" : "Warning - Unknown Controller Model");
  return kIdentifyAbort;
}

}  // namespace detail

// Asks the controller who it is and answers with continue, offline or abort. Model and info texts
// are cleared first, so a failed query leaves no data of the previous controller. In development
// mode an offline controller can be replaced by fixed defaults, and the run then goes on as if it
// had answered.
int32_t cls_Test_Main::zIdentifyController() {
  controllerInfo_.fill(std::string());
  controllerModel_ = 0;
  clsShareTlgRZ5KCtrl_V550& tlg = Tlg();
  const bool developmentMode = MainApp().Settings().DevelopmentMode_();
  int32_t result = detail::kIdentifyOffline;
  // Any answer other than 0 is treated as offline.
  if (tlg.Tlg_DeviceInfo_Query_(9) != 0) {
    if (developmentMode) {
      ThreeBeeps();
      const int32_t answer =
          MsgBox("Controller is offline!\n\nContinue (with debug-mode defaults) as if it was online?     ",
                 mbYesNo | mbQuestion | mbDefaultButton1, kDebugModeTitle);
      if (answer == mrYes) {
        controllerModel_ = detail::kDevelopmentModeModel;
        for (size_t i = 0; i < controllerInfo_.size(); ++i) controllerInfo_[i] = detail::kDevelopmentModeInfo[i];
        result = detail::kIdentifyContinue;
      }
    }
  } else {
    controllerModel_ = tlg.Tlg_DeviceInfo_Val_ControllerModel_();
    for (const detail::InfoSource& source : detail::kInfoSources)
      controllerInfo_[static_cast<size_t>(source.index)] = tlg.Tlg_DeviceInfo_Value_(source.item).ToString();
    result = detail::JudgeControllerModel(controllerModel_, MainApp().Settings().DevelopmentMode_());
  }
  // The telegram object is told the model in every case, including 0 when nothing was identified,
  // so it does not keep the setting of an earlier controller.
  tlg.Config_ControllerModel_(controllerModel_);
  return result;
}

void cls_Test_Main::zHourglass(bool on) {
  // Repeated calls with the same state do nothing, so the busy cursor is switched on and off in
  // pairs. That lets the error paths switch it off without knowing whether it was on.
  if (on == hourglass_) return;
  hourglass_ = on;
  BusyCursor(on);
}

// Shows the offline dialog that fits the test type and waits for a button. Only the controller
// test can be run anyway, since finding out why a controller is dead is part of it. The manual
// report offers just "OK", which counts as cancel.
cls_Test_Main::OfflineChoice cls_Test_Main::zPutOfflineController(int32_t TestType_I) {
  Toolbox37::cls_frmUtil_MsgDlg dialog;
  ThreeBeeps();
  if (TestType_I == ctt_InUnitTest_Controller_) {
    // The numbers returned by ButtonPressed follow this order: 1 is "Error", 2 "Retry" and 3
    // "Cancel". The mapping after the loop depends on it.
    dialog.Buttons(Toolbox37::Variant("&Error"), "&Retry", "&Cancel");
    dialog.DefaultButton(2);
    dialog.CancelButton(3);
    dialog.Show(Toolbox37::ucMsgDlg_QuasiModal_, Toolbox37::Variant("Offline"), Toolbox37::ucIconExclamation_,
                Toolbox37::Variant(kOfflineTextA), -1);
  } else if (TestType_I == ctt_ManualTest_KeyboardDisplay_) {
    dialog.CancelButton(1);
    dialog.Show(Toolbox37::ucMsgDlg_QuasiModal_, Toolbox37::Variant("Controller Offline"),
                Toolbox37::ucIconInformation_,
                Toolbox37::Variant("Controller must be online in order to make report!"), Toolbox37::ucButtonOK_);
  } else {
    dialog.Buttons(Toolbox37::Variant("&Retry"), "&Cancel");
    dialog.DefaultButton(1);
    dialog.CancelButton(2);
    dialog.Show(Toolbox37::ucMsgDlg_QuasiModal_, Toolbox37::Variant("Controller Offline"),
                Toolbox37::ucIconExclamation_, Toolbox37::Variant(kOfflineTextB), -1);
  }
  int16_t pressed = 0;
  // The dialog does not block, so messages are pumped here to let its buttons work. 0 means that
  // nothing has been pressed yet.
  for (;;) {
    PumpMessages();
    pressed = dialog.ButtonPressed();
    if (pressed != 0) break;
    Delay(kPollPause);
  }
  if (TestType_I == ctt_InUnitTest_Controller_) {
    if (pressed == 1) return kOfflineRunAnyway;
    if (pressed == 2) return kOfflineRetry;
    if (pressed == 3) return kOfflineCancel;
  } else if (TestType_I == ctt_ManualTest_KeyboardDisplay_) {
    return kOfflineCancel;
  } else {
    if (pressed == 1) return kOfflineRetry;
    if (pressed == 2) return kOfflineCancel;
  }
  RaiseSwErr("124619");
}

// Runs in two stages. First the controller is identified, repeated for as long as the operator
// presses "Retry", and leaving here raises no run event. Then comes the run itself, between
// TestStarted and TestEnded. No exception from either stage reaches the caller: it is shown in a
// box, after the run has been closed.
void cls_Test_Main::RunTest_(int32_t TestType_I) {
  bool offline = false;
  try {
    for (;;) {
      MainApp().UpdateMain_(true);
      zHourglass(true);
      const int32_t identified = zIdentifyController();
      zHourglass(false);
      if (identified == detail::kIdentifyAbort) return;
      if (identified == detail::kIdentifyContinue) break;
      const OfflineChoice choice = zPutOfflineController(TestType_I);
      if (choice == kOfflineCancel) return;
      if (choice == kOfflineRunAnyway) {
        // Passed on to the sequence as -1 instead of 0. The offline dialog allows it for the
        // controller test only.
        offline = true;
        break;
      }
    }
  } catch (...) {
    // Nothing of a run has started: only the pointer is put back.
    BestEffort([this] { zHourglass(false); });
    ReportRunError(std::current_exception());
    return;
  }

  testRunning_ = true;
  // -1 says that no log or panel belongs to the run yet. An error before a test type sets it makes
  // the guard leave logs and panels alone.
  runLogType_ = -1;
  endedRaised_ = false;
  try {
    TestStarted.Raise();
    zRunTestType(TestType_I, offline);
    // Also reached when the operator backed out at a question inside zRunTestType, so TestStarted
    // is followed by TestEnded in that case too.
    zEndRun();
  } catch (...) {
    // The run is closed before the box is shown, so the outputs are not left on while the operator
    // reads the message.
    zCloseFailedRun();
    ReportRunError(std::current_exception());
  }
}

// Each test type asks its questions first, sets runLogType_, shows the start, runs its sequence
// and shows the result. Returning before runLogType_ is set means that the operator declined and
// no log or panel was changed.
void cls_Test_Main::zRunTestType(int32_t TestType_I, bool Offline_I) {
  switch (TestType_I) {
    case ctt_InUnitTest_Controller_: {
      // A new controller test drops a verdict still pending from an earlier one. It must happen
      // before the status call, which skips the start display while the flag is set.
      PerformFairchildIssueTest = false;
      if (DebugOptionsCancelled()) return;
      runLogType_ = ctt_InUnitTest_Controller_;
      zShowTestStatus(0, ctt_InUnitTest_Controller_);
      TestSeq_Controller()->RunTest(Offline_I ? -1 : 0);
      // The re-test is planned only if the controller reports item 14 as true and has passed. A
      // controller that failed already has its verdict. The flag must be set before the status
      // call below, which then shows "Result Pending" in place of "Passed".
      if (Tlg().Tlg_DeviceInfo_Value_(14).ToBool() && TestLog_InUnitTest_Controller_Std->Passed_()) {
        PerformFairchildIssueTest = true;
        MsgBox(kPendingText, mbOKOnly | mbInformation, "Controller Test Result Pending");
      }
      zShowTestStatus(1, ctt_InUnitTest_Controller_);
      return;
    }
    case ctt_InUnitTest_Cables_: {
      if (!TestLog_InUnitTest_Controller_Std->Passed_() &&
          !ContinueAnyway("Attention - Cable Test", kCableWarning))
        return;
      if (DebugOptionsCancelled()) return;
      runLogType_ = ctt_InUnitTest_Cables_;
      zShowTestStatus(0, ctt_InUnitTest_Cables_);
      TestSeq_Cables()->RunTest(0);
      zShowTestStatus(1, ctt_InUnitTest_Cables_);
      return;
    }
    case ctt_InUnitTest_Relayboard_: {
      if (!TestLog_InUnitTest_Controller_Std->Passed_() &&
          !ContinueAnyway("Attention - Relayboard Test", kRelayboardWarning))
        return;
      if (DebugOptionsCancelled()) return;
      int32_t model = 0;
      // Only bench test mode asks for the relayboard model. Otherwise the sequence runs with model
      // 0, the same value as the old model.
      if (MainApp().Settings().BenchTestMode_()) {
        frm_MRBSelect* select = MainApp().MRBSelect();
        if (!select) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_Test_Main.RunTest_");
        switch (select->Show_()) {
          case frm_MRBSelect::kNoModel: return;
          case frm_MRBSelect::kOldModel: model = 0; break;
          case frm_MRBSelect::kNewModel: model = 1; break;
          default: Toolbox37::Raise(kTesterError, "", "Err: 100343");
        }
      }
      frm_WarningHighPower* warning = MainApp().HighPowerWarning();
      if (!warning) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_Test_Main.RunTest_");
      // The warning comes after all other questions and directly before the test. Cancelling it
      // ends the run before the sequence starts.
      warning->Show_();
      if (warning->CancelActivated_()) return;
      runLogType_ = ctt_InUnitTest_Relayboard_;
      zShowTestStatus(0, ctt_InUnitTest_Relayboard_);
      TestSeq_Relayboard()->RunTest(model);
      zShowTestStatus(1, ctt_InUnitTest_Relayboard_);
      if (TestLog_InUnitTest_Relayboard->Passed_()) {
        // A good relayboard makes the re-test possible. runLogType_ is changed first, so an error
        // in the re-test closes the re-test's log and marks the controller's panel, not the
        // relayboard's.
        if (PerformFairchildIssueTest) {
          runLogType_ = ctt_InUnitTest_Controller_FairchildIssue_;
          zShowTestStatus(0, ctt_InUnitTest_Controller_FairchildIssue_);
          TestSeq_Controller_FairchildIssue()->RunTest(0);
          zShowTestStatus(1, ctt_InUnitTest_Controller_FairchildIssue_);
        }
      } else if (PerformFairchildIssueTest) {
        // With a failed relayboard the re-test cannot follow. Clearing the flag first makes the
        // status call show the controller's own logged result instead of "Result Pending" again.
        PerformFairchildIssueTest = false;
        zShowTestStatus(1, ctt_InUnitTest_Controller_);
      }
      return;
    }
    case ctt_ManualTest_KeyboardDisplay_:
      runLogType_ = ctt_ManualTest_KeyboardDisplay_;
      zMakeReport_KeybDisp();
      return;
    default: RaiseSwErr("105843");
  }
}

// The regular end of a run. The end telegrams go out before the event, so its handlers find the
// controller released and testRunning_ false.
void cls_Test_Main::zEndRun() {
  clsShareTlgRZ5KCtrl_V550& tlg = Tlg();
  tlg.Tlg_BatteryControl_Command_(kEndBatteryControl);
  tlg.Tlg_RTCAlarmStop_Command_();
  testRunning_ = false;
  // Set before the event is raised: if a handler throws, the guard sees that TestEnded was already
  // sent and does not send it twice.
  endedRaised_ = true;
  TestEnded.Raise();
}

// Brings the program and the controller back to rest after an error. Each step stands alone, so a
// failing one, for example with the line to the controller broken, does not keep the later ones
// from running.
void cls_Test_Main::zCloseFailedRun() {
  BestEffort([this] { TestProgress().Quit_(); });
  BestEffort([this] { zHourglass(false); });
  BestEffort([this] {
    // Ends the log of the type that was running. With runLogType_ at -1 there is none to end.
    if (runLogType_ >= 0) GetTestLogObject_(runLogType_)->EndLogging();
  });
  BestEffort([] {
    if (ITestLanguage* tl = MainApp().TL())
      if (auto* handler = dynamic_cast<cls_TestDataFileHandler*>(&tl->TestDataHandler())) handler->ReleaseSession_();
  });
  BestEffort([] {
    if (auto* language = dynamic_cast<cls_TestLanguage*>(MainApp().TL())) language->ForgetRunOutputs();
  });
  BestEffort([] {
    clsShareTlgRZ5KCtrl_V550& tlg = Tlg();
    // Outputs 0 to 17 are first set to off in the telegram object, then one command sends them
    // together.
    for (int32_t k = 0; k < kOutputCount; ++k) tlg.Tlg_DigitalOutExternal_Value_(k, false);
    tlg.Tlg_DigitalOutExternal_Command_();
  });
  BestEffort([this] {
    const int32_t panel = StatusPanel(runLogType_);
    // The manual report and a run without a type have no panel here, so nothing is marked for
    // them.
    if (panel < 0) return;
    MainApp().MainWindow().TestStatusBackColor(panel, kCancelledColor);
    MainApp().MainWindow().TestStatusCaption(panel, "Cancelled");
  });
  // The two end telegrams are separate steps, so the alarm is still stopped if the battery command
  // fails.
  BestEffort([] { Tlg().Tlg_BatteryControl_Command_(kEndBatteryControl); });
  BestEffort([] { Tlg().Tlg_RTCAlarmStop_Command_(); });
  testRunning_ = false;
  // TestEnded is sent here only if zEndRun did not get that far, so listeners get it once per run.
  if (!endedRaised_) {
    endedRaised_ = true;
    BestEffort([this] { TestEnded.Raise(); });
  }
}

}  // namespace RZ5KTest
