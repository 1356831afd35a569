// The test language's evaluation: the result of an item (communication errors, an earlier test-system error and
// the development forcing taken into account), the harmless outputs, the operator's response, the log record; and
// the debug options that influence it.
#include <string>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/AppContext.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/cls_TestLanguage.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/detail/TestLanguageParts.h"
#include "tester/engine/frm_TestProgress.h"
#include "tester/engine/frm_UserResponse.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/core/clsUtil__System.h"

namespace RZ5KTest {
namespace {

using detail::CommandSet;
using detail::RunControl;
using Toolbox37::Variant;

// Turns a declared item into a result, an operator response and a log record. Both evaluation
// methods propose a result with its texts and pass them to Evaluate, which may override them,
// makes the outputs harmless, picks an action and logs the item. The item comes from New_ and its
// test ID is cleared at the end, so one declaration serves one evaluation. The debug flags stay in
// force from item to item until they are changed, and affect the delay, the result and the dialog.
constexpr char kNone[] = "<none>";

std::string NoText(const std::string& text) { return Utl().Strn()->NoText(text); }

// The failure kinds of the dialog: the picture key of the main window's image list and the kind's text.
struct FailureKind {
  const char* icon;
  const char* text;
};
// Evaluate asks the operator only for results in range that are not passed, so the default case
// stands for the system error.
FailureKind KindOf(int32_t result) {
  switch (result) {
    case tlc_Failed_: return {"SignalStop", "Test Failed"};
    case tlc_Offline_: return {"CommFail1", "Test Interrupted"};
    default: return {"StopSign", "Test Halted"};
  }
}

// The operator response and the finish type of the test log (0: unchanged) of an action.
struct ActionOutcome {
  int32_t response;
  int32_t finish;
};
// End and Cancel give the sequence the same response, tlr_End_; they differ only in how the log is
// finished. Retry and Continue leave the log in progress.
ActionOutcome OutcomeOf(int32_t action) {
  switch (action) {
    case tla_None_:
    case tla_Continue_:
    case tla_ContinueNoDialog_:
    case tla_AutoContinueDebug_: return {tlr_Continue_, ctlb_TestInProgress_};
    case tla_Retry_: return {tlr_Retry_, ctlb_TestInProgress_};
    case tla_End_:
    case tla_EndNoDialog_: return {tlr_End_, ctlb_Finished_};
    case tla_Cancel_:
    case tla_CancelOption_:
    case tla_CancelProgress_: return {tlr_End_, ctlb_Cancelled_};
    default: RaiseSwErr("110050");
  }
}

}  // namespace

// An empty test ID is the mark for "nothing declared". Evaluate clears the ID, so a second
// evaluation without a new New_ raises here.
void cls_TestLanguage::RequireItem() const {
  if (item_.testID.empty())
    Toolbox37::Raise(kTesterError, "EvaluateExpected_", "Can't evaluate without preceeding New_ statement!");
}

int32_t cls_TestLanguage::EvaluateExpected_(float Delay_I, int32_t EvaluateOptions) {
  RequireItem();
  // The wait comes before the queries, so the inputs are read after the item's delay and not while
  // it is still running.
  if (!ignoreDelays_) Delay(Delay_I);
  auto& tlg = CommandSet();
  tlg.Tlg_AnalogInput_Query_(false);  // failures show in the communication error count
  tlg.Tlg_DigitalInput_Query_();
  Comparison compared = CompareExpected();
  // A description given with the item replaces the text found by the comparison.
  // EvaluateCondition_ joins the two instead: "Relay stuck" and "K3 open" become "Relay stuck.  K3
  // open".
  if (!item_.errorDescription.empty()) compared.errorText = item_.errorDescription;
  return Evaluate(compared.result, compared.errorText, compared.testValues, EvaluateOptions);
}

int32_t cls_TestLanguage::EvaluateCondition_(bool ErrorCondition, const std::string& ErrorDescription,
                                             const std::string& TestValues, int32_t EvaluateOptions) {
  RequireItem();
  const std::string errorText =
      item_.errorDescription.empty() ? ErrorDescription : item_.errorDescription + ".  " + ErrorDescription;
  return Evaluate(ErrorCondition ? tlc_Failed_ : tlc_Passed_, errorText, TestValues, EvaluateOptions);
}

int32_t cls_TestLanguage::Evaluate(int32_t proposedResult, std::string errorText, std::string testValues,
                                   int32_t evaluateOptions) {
  const std::string details = item_.details.empty() ? kNone : item_.details;
  const int32_t commErrors = CommErrorCount();
  const int32_t newCommErrors = commErrors - commErrorBaseline_;
  // The baseline moves on even when the errors are allowed for this item. With a baseline of 5 and
  // a count of 7, this item has 2 new errors and the next one starts from 7.
  commErrorBaseline_ = commErrors;
  // Collected before the outputs are switched to the harmless state, so the log names those that
  // were active during the item.
  const std::string activeOutputs = ActiveOutputsText();

  int32_t result = proposedResult;
  std::string errorAdvice = item_.errorAdvice;
  // A system error outranks communication errors, and both replace the proposed result together
  // with its texts.
  if (testSystemError_) {
    result = tlc_SystemError_;
    errorText = "Test system error!";
    errorAdvice = "Restart application or reinstall if the problem persists.\n\nFor details see:\n" +
                  Utl().Strn()->AdjFileStr(Toolbox37::cusc_Left_, MainApp().Settings().FileLocation_(0), nullptr,
                                           Variant(int32_t{-50})) +
                  "\n";
    testValues = kNone;
  } else if (newCommErrors != 0 && !(evaluateOptions & tle_CommErrorsAllowed_)) {
    result = tlc_Offline_;
    errorText = "Controller offline or communication error!";
    errorAdvice = "Check power and communication cable connections.";
    testValues = "Error-count= " + std::to_string(newCommErrors);
  }
  // Forcing comes last and so overrides even a system error. With several flags set, offline wins
  // over fail and fail over pass. The advice chosen above is kept.
  if (forceOffline_) {
    result = tlc_Offline_;
    errorText = testValues = "DEBUGGING: FORCED SYS-ERR OFFLINE";
  } else if (forceFail_) {
    result = tlc_Failed_;
    errorText = testValues = "DEBUGGING: FORCED FAIL";
  } else if (forcePass_) {
    result = tlc_Passed_;
    errorText = testValues = "DEBUGGING: FORCED PASS";
  }
  result_ = result;
  // Done before the dialog, so the outputs are not left in the item's state while the operator
  // decides. It also follows the baseline update, so communication errors it adds count for the
  // next evaluation.
  zzSetDigOutToHarmlessState(result);

  int32_t action = 0;
  if (result < tlc_Passed_ || result > tlc_SystemError_)
    RaiseSwErr("110037");
  else if (autoContinue_)
    action = tla_AutoContinueDebug_;
  else if (evaluateOptions & tle_NoDialog_)
    action = tla_CancelOption_;
  else if (result == tlc_Passed_)
    action = RunControl().TestProgress().ButtonPressed_() != 0 ? tla_CancelProgress_ : tla_None_;
  else
    action = AskOperator(result, errorText, errorAdvice, testValues);

  const bool passed = result == tlc_Passed_;
  // For a passed item, a prepared error text is logged in brackets, such as "[ Voltage low ]", to
  // set it apart from a failure that occurred. Empty texts get no brackets.
  auto logged = [passed](const std::string& text) {
    return text.empty() ? NoText(text) : passed ? "[ " + text + " ]" : text;
  };
  const std::string_view optionText = detail::ResponseOptionText(item_.responseOption);
  // Both texts are looked up before AddItem_, so an unknown option or action raises without
  // leaving a record.
  if (optionText.empty()) RaiseSwErr("110000");
  const std::string_view actionText = detail::ActionText(action);
  if (actionText.empty()) RaiseSwErr("110011");
  const std::string remarks = "Active outputs: " + NoText(activeOutputs) + "  -  Resp. options: " +
                              std::string(optionText) + "  -  Eval. options: " +
                              ((evaluateOptions & tle_CommErrorsAllowed_) ? "CommErrorsAllowed" : kNone);
  cls_TestLog& log = Log();
  log.AddItem_(item_.testID, item_.caption, NoText(item_.description), NoText(details), result, logged(errorText),
               logged(errorAdvice), NoText(testValues), std::string(actionText), remarks);

  // Read after AddItem_, so that the record just added is taken into account.
  RunControl().TestProgress().Value_(log.Info_(6).ToLong());
  const ActionOutcome outcome = OutcomeOf(action);
  userResponse_ = outcome.response;
  if (outcome.finish != ctlb_TestInProgress_) log.Finish_(outcome.finish);
  item_.testID.clear();
  return userResponse_;
}

int32_t cls_TestLanguage::AskOperator(int32_t result, const std::string& errorText, const std::string& errorAdvice,
                                      const std::string& testValues) {
  int32_t option = allButtons_ ? (tlr_End_ | tlr_Retry_ | tlr_Continue_) : item_.responseOption;
  // Replaces the item's own option, so a system error brings up the dialog even for items that
  // would otherwise continue or end without one.
  if (result == tlc_SystemError_ && !allButtons_) option = tlr_End_;

  // The dialog takes only 1, 3, 5 and 7; a value such as 2 or 6 raises. The two automatic options
  // return before any sound or window.
  switch (option) {
    case 1:
    case 3:
    case 5:
    case 7: break;
    case tlr_AutoContinue_: return tla_ContinueNoDialog_;
    case tlr_AutoEnd_: return tla_EndNoDialog_;
    default: RaiseSwErr("193936");
  }

  std::string details;
  // Outside development mode the details stay empty and the dialog gets only the main text, the
  // error text and the advice.
  if (MainApp().Settings().DevelopmentMode_()) {
    const std::string itemDetails = item_.details.empty() ? kNone : item_.details;
    details = "Test ID: \t\t" + item_.testID + "\r\nTest Caption: \t" + item_.caption + "\r\nTest Description: \t" +
              item_.description + "\r\nTest Details: \t" + NoText(itemDetails) + "\r\nError Description: \t" +
              NoText(errorText) + "\r\nError Advice: \t" + NoText(errorAdvice) + "\r\nTest Values: \t" +
              NoText(testValues);
  }
  const FailureKind kind = KindOf(result);
  const std::string mainText = std::string(kind.text) + " [" + item_.testID + "]:";

  Utl().Snd()->Bip(2);
  frm_UserResponse& dialog = RunControl().UserResponse();
  dialog.Show_(DeviceText() + " " + TypeText(), MainApp().MainWindow().Icon(kind.icon), mainText, errorText,
               errorAdvice, details, option);
  switch (dialog.ButtonPressed_()) {
    case frm_UserResponse::kEnd: return tla_End_;
    case frm_UserResponse::kRetry: return tla_Retry_;
    case frm_UserResponse::kContinue: return tla_Continue_;
    case frm_UserResponse::kCancel: return tla_Cancel_;
    default: RaiseSwErr("110029");
  }
}

bool cls_TestLanguage::xDebugOptionControl(bool DebugMode_I) {
  // Cleared before anything else, so leaving debug mode or cancelling the window ends with no flag
  // set.
  ignoreDelays_ = forceOffline_ = forceFail_ = forcePass_ = autoContinue_ = allButtons_ = false;
  if (!DebugMode_I) return false;
  IDebugOptions& dialog = MainApp().DebugOptionsDialog();
  dialog.Show_();
  if (dialog.CancelPressed_()) return true;

  switch (dialog.SelectedOption(dbg_ForceTestResult_)) {
    case 0: break;
    case 1: forcePass_ = true; break;
    case 2: forceFail_ = true; break;
    case 3: forceOffline_ = true; break;
    default: RaiseSwErr("105914");
  }
  switch (dialog.SelectedOption(dbg_Delays_)) {
    case 0: break;
    case 1: ignoreDelays_ = true; break;
    default: RaiseSwErr("105929");
  }
  // This group sets at most one of the two flags. allButtons_ can be set only here, as
  // xDebugOptions_ has no identifier for it.
  switch (dialog.SelectedOption(dbg_UserResponse_)) {
    case 0: break;
    case 1: allButtons_ = true; break;
    case 2: autoContinue_ = true; break;
    default: RaiseSwErr("105939");
  }
  return false;
}

void cls_TestLanguage::xDebugOptions_(int32_t OptionID, bool Value_I) {
  Toolbox37::AppObject* app = Toolbox37::detail::LibState::Get().ClientApp();
  // Without a client application object the check is skipped and the flag is set.
  if (app && Utl().Syst()->DesignMode(app)) return;
  // Flags are set independently, so several forcing flags can be on together; Evaluate's order
  // then decides. Unknown identifiers are ignored.
  switch (OptionID) {
    case tld_IgnoreDelays_: ignoreDelays_ = Value_I; break;
    case tld_ForceOffline_: forceOffline_ = Value_I; break;
    case tld_ForceFail_: forceFail_ = Value_I; break;
    case tld_ForcePass_: forcePass_ = Value_I; break;
    case tld_AutoContinue_: autoContinue_ = Value_I; break;
    default: break;
  }
}

}  // namespace RZ5KTest
