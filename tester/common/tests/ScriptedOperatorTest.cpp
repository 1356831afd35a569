/*
 * Checks the scripted operator: answers are queued under the title of a message box or dialog,
 * handed out when a prompt with that title appears, and noted with the prompt in a transcript. A
 * prompt without an answer and an answer without a prompt both fail the running test, the second
 * when the object is destroyed. While it exists the object stands in for the installed message box
 * handler, so the tests give it a scope that ends where its effect should.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/GUI.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace RZ5KTest::testsupport {
namespace {

using Toolbox37::hooks::MsgBox;

TEST(ScriptedOperator, AnswersByKeyInOrderAndKeepsATranscript) {
  ScriptedOperator op;
  op.Answer("Make Report", Toolbox37::hooks::mrOK)
      .Answer("Question", Toolbox37::hooks::mrNo)
      .Answer("Question", Toolbox37::hooks::mrYes)
      .Answer("Controller Offline", 2);
  EXPECT_EQ(op.Pending(), 4u);
  // "Question" is asked first although "Make Report" was queued first: order counts only among
  // answers of the same title, which here come out as No, then Yes.
  EXPECT_EQ(MsgBox("Go on?", Toolbox37::hooks::mbYesNo, "Question"), Toolbox37::hooks::mrNo);
  EXPECT_EQ(MsgBox("Note", Toolbox37::hooks::mbOKOnly, "Make Report"), Toolbox37::hooks::mrOK);
  EXPECT_EQ(MsgBox("Sure?", Toolbox37::hooks::mbYesNo, "Question"), Toolbox37::hooks::mrYes);
  Toolbox37::cls_frmUtil_MsgDlg dialog;
  dialog.Buttons(Toolbox37::Variant(std::string("&End")), std::string("&Retry"));
  dialog.Show(Toolbox37::ucMsgDlg_Modal_, std::string("Controller Offline"), -1, std::string("No answer."));
  EXPECT_EQ(dialog.ButtonPressed(), 2);
  EXPECT_EQ(op.Pending(), 0u);
  EXPECT_EQ(op.Transcript(), (std::vector<std::string>{"box Question: Go on? -> 7", "box Make Report: Note -> 1",
                                                        "box Question: Sure? -> 6",
                                                        "dialog Controller Offline: No answer. -> 2"}));
}

TEST(ScriptedOperator, AnUnexpectedBoxFailsTheTest) {
  // The macro wants exactly one failure from the block, so the expected box is answered first and
  // the check on the default answer must itself hold.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedOperator op;
        op.Answer("Expected", Toolbox37::hooks::mrOK);
        MsgBox("Expected", Toolbox37::hooks::mbOKOnly, "Expected");
        // The box's default answer lets the code go on; the test fails.
        EXPECT_EQ(MsgBox("Surprise", Toolbox37::hooks::mbYesNo | Toolbox37::hooks::mbDefaultButton2, "Other"),
                  Toolbox37::hooks::mrNo);
      },
      "unexpected prompt: box Other: Surprise");
}

TEST(ScriptedOperator, AnAnswerNeverAskedForFailsTheTest) {
  // The failure comes from the destructor, so the object has to live and die inside the macro's
  // statement.
  EXPECT_NONFATAL_FAILURE({ ScriptedOperator op; op.Answer("Question", Toolbox37::hooks::mrYes); },
                          "scripted answer(s) for \"Question\" never asked for");
}

TEST(ScriptedOperator, PutsThePreviousHandlersBack) {
  int outer = 0;
  auto old = Toolbox37::hooks::SetMsgBoxHandler([&outer](const Toolbox37::hooks::MsgBoxRequest&) {
    ++outer;
    return int32_t{Toolbox37::hooks::mrCancel};
  });
  {
    ScriptedOperator op;
    op.Answer("T", Toolbox37::hooks::mrOK);
    EXPECT_EQ(MsgBox("x", Toolbox37::hooks::mbOKCancel, "T"), Toolbox37::hooks::mrOK);
  }
  // The outer handler answers again, and its count of 1 also shows that the box in the inner scope
  // never reached it.
  EXPECT_EQ(MsgBox("x", Toolbox37::hooks::mbOKCancel, "T"), Toolbox37::hooks::mrCancel);
  EXPECT_EQ(outer, 1);
  // The handler holds a reference to the local counter, so it must be replaced before the test
  // returns.
  Toolbox37::hooks::SetMsgBoxHandler(old);
}

}  // namespace
}  // namespace RZ5KTest::testsupport
