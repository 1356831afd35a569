/*
 * Drives the dialog in three ways: through its real window, through its own responder, and through
 * a scripted operator that answers by window name. The window tests go through ShowAndOperate,
 * which queues the operator's actions before Show_ blocks and checks afterwards that the window is
 * hidden. Controls are found by object name, so these tests also fix the names given in the
 * dialog's code. Results are read both from the controls and from the dialog object, which shows
 * that the two stay in step.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "tester/common/frm_DebugOptions.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest {
namespace {

// A missing control is reported by name and comes back as null. Most callers use the result at
// once, so the name they pass must exist.
template <class T = QWidget>
T* Control(QDialog* window, const char* name) {
  T* control = window->findChild<T*>(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// Shows the real window; `operate` runs once it is up (as the operator would act on it).
void ShowAndOperate(frm_DebugOptions& dialog, std::function<void(QDialog*)> operate) {
  bool ran = false;
  // Show_ does not return until the window is answered, so the work is queued first and runs when
  // the dialog's event loop starts. The callback must therefore leave the window, or Show_ keeps
  // waiting.
  QTimer::singleShot(0, [&] {
    QDialog* window = dialog.Window();
    // A fatal assertion leaves only this lambda; the check of ran after Show_ belongs to the outer
    // function.
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ran = true;
    operate(window);
  });
  dialog.Show_();
  // Fails if Show_ returned without running the callback, for instance because a responder
  // answered in place of the window.
  EXPECT_TRUE(ran);
  EXPECT_FALSE(dialog.Window()->isVisible());  // hidden, not destroyed
}

TEST(DebugOptions, TheWindowCarriesTheDocumentedControls) {
  frm_DebugOptions dialog;
  ShowAndOperate(dialog, [](QDialog* window) {
    EXPECT_EQ(window->objectName(), "frm_DebugOptions");
    EXPECT_EQ(window->windowTitle(), "Debug Options");
    struct Expected {
      const char* name;
      const char* text;
    };
    // Samples from each group, with the first and last buttons of the first one. text() includes
    // the ampersand that marks the shortcut key, so it is part of the expected captions.
    for (const Expected& e : {Expected{"optForceTestResult(0)", "Off ( Normal )"},
                              Expected{"optForceTestResult(4)", "Only Failed In 1. Pass"},
                              Expected{"optDelays(2)", "Increase All Delays by"},
                              Expected{"optDelays(3)", "Reduce All Delays by"},
                              Expected{"optUserResponse(2)", "AutoContinue ( No Dialog )"},
                              Expected{"optControllerModel(3)", "Force RZ-5000a"},
                              Expected{"chkSingleStepExcution", "Single Step Excution"},
                              Expected{"cmdUserResponse(0)", "&Test with Options"},
                              Expected{"cmdUserResponse(1)", "&Cancel Test"},
                              Expected{"cmdSetToDefaults", "&Set to Defaults"}}) {
      if (auto* b = Control<QAbstractButton>(window, e.name)) {
        EXPECT_EQ(b->text(), e.text) << e.name;
      }
    }
    EXPECT_EQ(Control<QLineEdit>(window, "txtIncreaseValue")->text(), "0");
    EXPECT_EQ(Control<QLineEdit>(window, "txtReduceValue")->text(), "0");
    // A new dialog object starts with selection 0 in each group, and Load shows that as the
    // checked button.
    EXPECT_TRUE(Control<QRadioButton>(window, "optDelays(0)")->isChecked());
    Control<QAbstractButton>(window, "cmdUserResponse(0)")->click();
  });
  EXPECT_FALSE(dialog.CancelPressed_());
}

// Cancelling does not undo anything: each click was already stored when it was made. The second
// showing reads the controls and the lines after it read the object, so both directions of the
// exchange are covered.
TEST(DebugOptions, SelectionsPersistBetweenShowingsAndAfterCancel) {
  frm_DebugOptions dialog;
  ShowAndOperate(dialog, [](QDialog* window) {
    Control<QRadioButton>(window, "optForceTestResult(2)")->click();
    Control<QRadioButton>(window, "optUserResponse(2)")->click();
    Control<QRadioButton>(window, "optControllerModel(1)")->click();
    Control<QCheckBox>(window, "chkSingleStepExcution")->click();
    Control<QLineEdit>(window, "txtReduceValue")->setText("25");
    Control<QAbstractButton>(window, "cmdUserResponse(1)")->click();
  });
  EXPECT_TRUE(dialog.CancelPressed_());
  EXPECT_EQ(dialog.SelectedOption(dbg_ForceTestResult_), 2);
  EXPECT_EQ(dialog.SelectedOption(dbg_UserResponse_), 2);

  ShowAndOperate(dialog, [](QDialog* window) {
    EXPECT_TRUE(Control<QRadioButton>(window, "optForceTestResult(2)")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(window, "optUserResponse(2)")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(window, "optControllerModel(1)")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(window, "chkSingleStepExcution")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(window, "txtReduceValue")->text(), "25");
    Control<QAbstractButton>(window, "cmdUserResponse(0)")->click();
  });
  // The second answer replaces the cancel flag of the first, while the selections stay.
  EXPECT_FALSE(dialog.CancelPressed_());
  EXPECT_EQ(dialog.SelectedOption(dbg_ForceTestResult_), 2);
  EXPECT_EQ(dialog.SelectedOption(dbg_ControllerModel_), 1);
  EXPECT_TRUE(dialog.SingleStepExcution());
  EXPECT_EQ(dialog.txtReduceValue(), "25");
}

TEST(DebugOptions, SetToDefaultsSelectsTheFirstOptionsAndKeepsThePercentages) {
  frm_DebugOptions dialog;
  ShowAndOperate(dialog, [&dialog](QDialog* window) {
    Control<QRadioButton>(window, "optForceTestResult(1)")->click();
    Control<QRadioButton>(window, "optDelays(2)")->click();
    Control<QRadioButton>(window, "optUserResponse(1)")->click();
    Control<QRadioButton>(window, "optControllerModel(3)")->click();
    Control<QCheckBox>(window, "chkSingleStepExcution")->click();
    Control<QLineEdit>(window, "txtIncreaseValue")->setText("50");
    Control<QLineEdit>(window, "txtReduceValue")->setText("10");
    // Each group has been moved off button 0 and the box ticked before this click, so the checks
    // below cannot pass on untouched starting values.
    Control<QAbstractButton>(window, "cmdSetToDefaults")->click();
    EXPECT_TRUE(window->isVisible());  // the window stays up
    for (const char* first : {"optForceTestResult(0)", "optDelays(0)", "optUserResponse(0)", "optControllerModel(0)"})
      EXPECT_TRUE(Control<QRadioButton>(window, first)->isChecked()) << first;
    EXPECT_FALSE(Control<QCheckBox>(window, "chkSingleStepExcution")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(window, "txtIncreaseValue")->text(), "50");
    EXPECT_EQ(Control<QLineEdit>(window, "txtReduceValue")->text(), "10");
    // Read while the window is still up: the state changes with the click, not with the answer.
    EXPECT_EQ(dialog.SelectedOption(dbg_Delays_), 0);
    Control<QAbstractButton>(window, "cmdUserResponse(0)")->click();
  });
  for (auto group : {dbg_ForceTestResult_, dbg_Delays_, dbg_UserResponse_, dbg_ControllerModel_})
    EXPECT_EQ(dialog.SelectedOption(group), 0);
  EXPECT_FALSE(dialog.SingleStepExcution());
  EXPECT_EQ(dialog.txtIncreaseValue(), "50");
  EXPECT_FALSE(dialog.CancelPressed_());
}

// Three ways of leaving, each tried after a start and after a cancel, make six cases. Leaving by
// "Cancel Test" after a start shows the flag going from false to true, and "Test with Options"
// after a cancel shows it going back.
TEST(DebugOptions, CancelFlagFollowsTheWayTheWindowWasLeft) {
  struct Way {
    const char* what;
    std::function<void(QDialog*)> leave;
    bool cancel;
  };
  const Way ways[] = {
      {"Test with Options", [](QDialog* w) { Control<QAbstractButton>(w, "cmdUserResponse(0)")->click(); }, false},
      {"Cancel Test", [](QDialog* w) { Control<QAbstractButton>(w, "cmdUserResponse(1)")->click(); }, true},
      {"close box", [](QDialog* w) { w->close(); }, true},
  };
  // One dialog serves all six cases, so each also runs on a window that has been shown and hidden
  // before.
  frm_DebugOptions dialog;
  for (const Way& way : ways) {
    for (bool startCancelled : {false, true}) {  // the flag is set afresh by every answer
      SCOPED_TRACE(std::string(way.what) + (startCancelled ? " after a cancel" : " after a start"));
      // Brings the flag to false first, whatever the previous case left; the next line turns it to
      // true where the case asks for that.
      ShowAndOperate(dialog, [](QDialog* w) { Control<QAbstractButton>(w, "cmdUserResponse(0)")->click(); });
      if (startCancelled) ShowAndOperate(dialog, [](QDialog* w) { w->close(); });
      ShowAndOperate(dialog, way.leave);
      EXPECT_EQ(dialog.CancelPressed_(), way.cancel);
    }
  }
}

TEST(DebugOptions, AResponderAnswersWithoutAWindow) {
  frm_DebugOptions dialog;
  // The responder is shared by all dialogs, so the old one is kept and put back below; otherwise
  // later tests would never see a window.
  auto old = frm_DebugOptions::SetResponder([](frm_DebugOptions& d) {
    d.SelectOption(dbg_ForceTestResult_, 2);
    d.SelectOption(dbg_UserResponse_, 2);
    // The braces make the lambda return int32_t, the type a responder returns, instead of the
    // enumeration.
    return int32_t{frm_DebugOptions::kTestWithOptions};
  });
  dialog.Show_();
  frm_DebugOptions::SetResponder(old);
  // Still null, because the window is built only on the way to the screen. SelectOption worked
  // without it.
  EXPECT_EQ(dialog.Window(), nullptr);
  EXPECT_FALSE(dialog.CancelPressed_());
  EXPECT_EQ(dialog.SelectedOption(dbg_ForceTestResult_), 2);
  EXPECT_EQ(dialog.SelectedOption(dbg_UserResponse_), 2);
  // The delays have four buttons, 0 to 3, so 4 is the first index refused; -1 tests the lower end.
  EXPECT_THROW(dialog.SelectOption(dbg_Delays_, 4), Toolbox37::Error);
  EXPECT_THROW(dialog.SelectOption(dbg_UserResponse_, -1), Toolbox37::Error);
}

TEST(DebugOptions, TheScriptedOperatorAnswersTheWindowByName) {
  frm_DebugOptions dialog;
  testsupport::ScriptedOperator op;
  // The answers are used in the order given, one for each showing. The second carries an action
  // that changes a selection, as an operator would before pressing the button. This route is
  // reached only while the dialog has no responder of its own.
  op.Answer("frm_DebugOptions", frm_DebugOptions::kCancelTest)
      .Answer("frm_DebugOptions", frm_DebugOptions::kTestWithOptions,
              [&dialog] { dialog.SelectOption(dbg_Delays_, 1); });
  dialog.Show_();
  EXPECT_TRUE(dialog.CancelPressed_());
  dialog.Show_();
  EXPECT_FALSE(dialog.CancelPressed_());
  EXPECT_EQ(dialog.SelectedOption(dbg_Delays_), 1);
  // The number after the arrow is the answer: 1 for kCancelTest, then 0 for kTestWithOptions.
  EXPECT_EQ(op.Transcript(),
            (std::vector<std::string>{"window frm_DebugOptions -> 1", "window frm_DebugOptions -> 0"}));
}

}  // namespace
}  // namespace RZ5KTest
