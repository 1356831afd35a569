// The test language's evaluation against the real command set on the simulated controller: the result of an item
// from its proposal, new communication errors, the options and the debug flags, the operator's answer in the
// failed-test dialog, and what is logged.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tester/common/TesterTime.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/frm_UserResponse.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "tester/testsupport/TesterBench.h"

namespace RZ5KTest::testsupport {
namespace {

// Drives test items through the test language on a simulated controller and checks what an
// evaluation returns, logs and shows the operator. An item follows a fixed order: debug options if
// wanted, InitializeTest_, New_, any provoked fault, a queued operator answer, then the
// evaluation, which takes the answer while it runs. The result is read back from three places that
// must agree: the test language, the dialog's last showing and the last log record. The remaining
// tests cover refused calls, communication errors between items and the debug flags. The constant
// is the telegram that the tests make fail in order to provoke a communication error.
constexpr int32_t kDigitalOutputTelegram = 0x0508;

// Selections of the debug options window (by group) before a run.
struct DebugSelection {
  int32_t forceResult = 0;  // 0 off, 1 pass, 2 fail, 3 offline
  // 1 ignores the delays; 2 and 3 are refused by xDebugOptionControl.
  int32_t delays = 0;
  int32_t userResponse = 0;  // 1 all buttons, 2 automatic continue
};

// Queues the answer first, because xDebugOptionControl opens the window and returns only after it
// is answered; the callback makes the selections in between. All three groups are set, so nothing
// selected earlier on the same bench survives. The false result means that the test goes on.
// DevelopmentMode stays on afterwards, and a caller that needs it off must reset it.
void ChooseDebugOptions(TesterBench& b, const DebugSelection& s) {
  b.app->settings.DevelopmentMode = true;
  b.op.Answer("frm_DebugOptions", frm_DebugOptions::kTestWithOptions, [&b, s] {
    b.app->debugOptions.SelectOption(dbg_ForceTestResult_, s.forceResult);
    b.app->debugOptions.SelectOption(dbg_Delays_, s.delays);
    b.app->debugOptions.SelectOption(dbg_UserResponse_, s.userResponse);
  });
  ASSERT_FALSE(b.tl.xDebugOptionControl(true));
}

// The log counts from 0, so the newest record is at the count less one. An empty log gives null,
// which a caller has to check before using the record.
std::shared_ptr<cls_UDT_TestItem_Execution> LastRecord(TesterBench& b) {
  auto& log = *b.ctm.TestLog_InUnitTest_Controller_Std;
  return log.ItemCount_Execution_() ? log.GetItem_Execution_(log.ItemCount_Execution_() - 1) : nullptr;
}

// Each row is one item on its own bench, given by position, so a new field must be added to the
// rows in the same place. Rows that differ in a single input show which rule wins over which.
TEST(TestLanguageEvaluation, ResultActionResponseDialogAndLogFollowTheDecisionOrder) {
  struct Row {
    const char* name;
    bool failed;             // the sequence's own decision
    int32_t option;          // the item's response option
    // 1 allows communication errors, 2 cancels the test after the item whatever its result.
    int32_t evalOptions = 0;
    bool commError = false;  // one telegram fails during the item
    std::optional<DebugSelection> debug;
    bool progressCancel = false;
    bool systemError = false;       // a test-system error was logged before
    // 1 End, 2 Retry, 4 Continue, 8 Cancel, -1 the close box, which counts as Cancel.
    std::optional<int32_t> button;  // the operator's answer; nothing: no dialog expected
    // 0 passed, 1 failed, 2 communication error, 3 test system error.
    int32_t result;
    const char* action;
    int32_t response;
    // 0 the test goes on, 1 ended, 2 cancelled.
    int32_t finish;
    // The sum of the offered answers' codes: option 5 offers End and Continue, 1 + 4. Cancel is
    // not part of it: the row "cancel" answers 8 with a mask of 1.
    int32_t mask = 0;  // the dialog's buttons
    const char* mainText = "";
  };
  // The precedence shows in pairs of rows. A system error outranks a communication error (result
  // 3, not 2) and narrows option 7 to End alone, unless the debug selection asks for all buttons.
  // The cancel option suppresses the dialog even for a failed item, whereas a cancel from the
  // progress window acts only on a passed one: a failed item still asks, and Retry then wins. A
  // forced offline result counts even where communication errors are allowed.
  const std::vector<Row> rows{
      {"passed", false, 3, 0, false, {}, false, false, {}, 0, "<none>", 4, 0},
      {"retry", true, 7, 0, false, {}, false, false, 2, 1, "Retry", 2, 0, 7, "Test Failed [20508.1359]:"},
      {"continue", true, 5, 0, false, {}, false, false, 4, 1, "Continue", 4, 0, 5, "Test Failed [20508.1359]:"},
      {"end", true, 3, 0, false, {}, false, false, 1, 1, "End", 1, 1, 3, "Test Failed [20508.1359]:"},
      {"cancel", true, 1, 0, false, {}, false, false, 8, 1, "Cancel", 1, 2, 1, "Test Failed [20508.1359]:"},
      {"close box", true, 7, 0, false, {}, false, false, -1, 1, "Cancel", 1, 2, 7, "Test Failed [20508.1359]:"},
      {"auto end", true, 9, 0, false, {}, false, false, {}, 1, "End (no dialog)", 1, 1},
      {"auto continue", true, 8, 0, false, {}, false, false, {}, 1, "Continue (no dialog)", 4, 0},
      {"comm error", false, 7, 0, true, {}, false, false, 4, 2, "Continue", 4, 0, 7, "Test Interrupted [20508.1359]:"},
      {"comm errors allowed", false, 7, 1, true, {}, false, false, {}, 0, "<none>", 4, 0},
      {"cancel option, passed", false, 7, 2, false, {}, false, false, {}, 0, "Cancel (option)", 1, 2},
      {"cancel option, failed", true, 7, 2, false, {}, false, false, {}, 1, "Cancel (option)", 1, 2},
      {"progress cancel, passed", false, 7, 0, false, {}, true, false, {}, 0, "Cancel (progress)", 1, 2},
      {"progress cancel, failed", true, 7, 0, false, {}, true, false, 2, 1, "Retry", 2, 0, 7, "Test Failed [20508.1359]:"},
      {"debug auto continue", true, 7, 0, false, DebugSelection{0, 0, 2}, false, false, {}, 1, "AutoContinue (debug)", 4, 0},
      {"forced fail", false, 1, 0, false, DebugSelection{2, 0, 0}, false, false, 1, 1, "End", 1, 1, 1, "Test Failed [20508.1359]:"},
      {"forced pass", true, 1, 0, false, DebugSelection{1, 0, 0}, false, false, {}, 0, "<none>", 4, 0},
      {"forced offline over comm errors allowed", false, 3, 1, false, DebugSelection{3, 0, 0}, false, false, 2, 2, "Retry", 2, 0, 3,
       "Test Interrupted [20508.1359]:"},
      {"all buttons", true, 1, 0, false, DebugSelection{0, 0, 1}, false, false, 4, 1, "Continue", 4, 0, 7, "Test Failed [20508.1359]:"},
      {"system error offers End", false, 7, 0, false, {}, false, true, 1, 3, "End", 1, 1, 1, "Test Halted [20508.1359]:"},
      {"system error, all buttons", false, 9, 0, false, DebugSelection{0, 0, 1}, false, true, 2, 3, "Retry", 2, 0, 7,
       "Test Halted [20508.1359]:"},
      {"system error before comm error", false, 7, 0, true, {}, false, true, 1, 3, "End", 1, 1, 1, "Test Halted [20508.1359]:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new bench for each row, because flags, logged system errors and queued answers would
    // otherwise reach the next row.
    TesterBench b;
    if (row.debug) ChooseDebugOptions(b, *row.debug);
    // Switched off again after the debug window, since the dialog's Details are expected to be
    // empty below. The flags already chosen stay in force.
    b.app->settings.DevelopmentMode = false;
    if (row.systemError) b.tl.AddTestSystemError("earlier fault");
    b.tl.InitializeTest_(0, "CTL-20020429-00", "Controller In-Unit test");
    b.tl.New_(Toolbox37::Variant(20508.1359), "Caption", "Description", "", row.option, "", "Advice");
    if (row.commError) {
      // The override makes the telegram fail, and setting the outputs sends it. This happens after
      // New_, within the item, and is the single error that the record later shows as
      // "Error-count= 1".
      b.sim.ctl.Override(kDigitalOutputTelegram, std::nullopt);
      b.tl.SetDigitalOut_(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    // Pressed before the evaluation, which has to find the request still standing.
    if (row.progressCancel) b.ctm.TestProgress().cmdCancel_Click();
    if (row.button) b.op.Answer("frm_UserResponse", *row.button);
    // Drops any tones from the preparation, so that the count below belongs to the evaluation
    // alone.
    b.sounds->Clear();

    const int32_t response = b.tl.EvaluateCondition_(row.failed, "Gate faulty", "U= 5", row.evalOptions);

    EXPECT_EQ(response, row.response);
    EXPECT_EQ(b.tl.UserResponse_(), row.response);
    EXPECT_EQ(b.tl.Result_(), row.result);
    EXPECT_EQ(b.ctm.TestLog_InUnitTest_Controller_Std->Finish_(), row.finish);
    EXPECT_EQ(b.tl.CurrentTestID(), "");
    // Read for rows without a dialog too: their mask of 0 shows that no button was ever offered on
    // this bench.
    const frm_UserResponse::Showing& shown = b.ctm.UserResponse().LastShowing();
    EXPECT_EQ(shown.ButtonsEnabledMask, row.mask);
    EXPECT_EQ(b.sounds->Tones().size(), row.button ? 2u : 0u);  // two beeps before the dialog only
    if (row.button) {
      EXPECT_EQ(shown.Caption, "Controller In-Unit Test");
      EXPECT_EQ(shown.MainText, row.mainText);
      EXPECT_EQ(shown.Details, "");  // outside development mode
    }
    auto record = LastRecord(b);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->udc_TestResult, row.result);
    EXPECT_EQ(record->str_UserResponse, row.action);
    EXPECT_EQ(record->str_TestDetails, "<none>");
    // The forced offline row also has result 2 but logs its own description, so it is left to the
    // debug check below.
    if (row.result == 2 && !row.debug) {
      EXPECT_EQ(record->str_ErrorDescription, "Controller offline or communication error!");
      EXPECT_EQ(record->str_ErrorAdvice, "Check power and communication cable connections.");
      EXPECT_EQ(record->str_TestValues, "Error-count= 1");
    }
    if (row.result == 3) {
      EXPECT_EQ(record->str_ErrorDescription, "Test system error!");
      EXPECT_EQ(record->str_ErrorAdvice,
                "Restart application or reinstall if the problem persists.\n\nFor details see:\n/.../TSysErr.log\n");
      EXPECT_EQ(record->str_TestValues, "<none>");
    }
    if (row.debug) {
      // Indexed by forceResult. The forced text replaces the sequence's "Gate faulty", and only
      // the forced pass stands in brackets, as error texts of passed items do.
      const std::vector<std::string> forced{"", "[ DEBUGGING: FORCED PASS ]", "DEBUGGING: FORCED FAIL",
                                            "DEBUGGING: FORCED SYS-ERR OFFLINE"};
      if (row.debug->forceResult != 0) {
        EXPECT_EQ(record->str_ErrorDescription, forced[static_cast<size_t>(row.debug->forceResult)]);
      }
    }
  }
}

TEST(TestLanguageEvaluation, LoggedFieldsBracketAPassAndFillEmptiesWithDashes) {
  struct Row {
    std::array<int32_t, 18> outputs;
    double id;
    const char *caption, *description, *details;
    int32_t option;
    const char *itemError, *itemAdvice;
    bool failed;
    const char *error, *values;
    int32_t evalOptions;
    // The logged description, details, error, advice, test values and remarks.
    std::array<const char*, 6> logged;
  };
  // The first item's outputs show the marks: 5 in the first place is logged as "A0*", 1 in the
  // last as plain "HO3"; the third item's 3 in the second place becomes "A1!". The response option
  // is a sum as well: 3 is logged as Retry and End, 5 as Continue and End.
  const std::vector<Row> rows{
      {{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 20508.1359, "Gate", "", "Check the gate", 3, "", "",
       false, "Gate closed", "", 1,
       {"- - -", "Check the gate", "[ Gate closed ]", "- - -", "- - -",
        "Active outputs: A0*, HO3,  * = KeepIfPassed  -  Resp. options: Retry, End  -  Eval. options: "
        "CommErrorsAllowed"}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20508.137, "Lamp", "", "", 5, "", "Bulb", false, "", "",
       0, {"- - -", "<none>", "- - -", "[ Bulb ]", "- - -",
           "Active outputs: - - -  -  Resp. options: Continue, End  -  Eval. options: <none>"}},
      // The item's own error description goes first; a failure is logged without brackets (AutoEnd:
      // the last item).
      {{0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20508.136, "Fan", "Fan runs", "", 9, "Fan stuck",
       "Replace the fan", true, "no speed", "rpm= 0", 0,
       {"Fan runs", "<none>", "Fan stuck.  no speed", "Replace the fan", "rpm= 0",
        "Active outputs: A1!,  ! = KeepUnconditionally  -  Resp. options: AutoEnd  -  Eval. options: <none>"}},
  };
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caption);
    const auto& o = r.outputs;
    // Set before New_, yet they appear in the item's remarks: outputs belong to the controller's
    // state and are not reset by declaring an item.
    b.tl.SetDigitalOut_(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11], o[12], o[13], o[14],
                        o[15], o[16], o[17]);
    b.tl.New_(Toolbox37::Variant(r.id), r.caption, r.description, r.details, r.option, r.itemError, r.itemAdvice);
    b.tl.EvaluateCondition_(r.failed, r.error, r.values, r.evalOptions);
    auto record = LastRecord(b);
    const std::array<std::string, 6> logged{record->str_TestDescription, record->str_TestDetails,
                                            record->str_ErrorDescription, record->str_ErrorAdvice,
                                            record->str_TestValues, record->str_InternalRemarks};
    for (size_t i = 0; i < logged.size(); ++i) EXPECT_EQ(logged[i], r.logged[i]) << i;
  }
  EXPECT_EQ(b.ctm.TestProgress().Percent(), 100 * 3 / 10);  // three TestIDs of the shell's default 10
}

TEST(TestLanguageEvaluation, InDevelopmentModeTheDialogCarriesTheDetails) {
  TesterBench b;
  b.app->settings.DevelopmentMode = true;
  b.tl.InitializeTest_(0, "", "");
  b.tl.New_(Toolbox37::Variant(20508.1359), "Caption", "Description", "", 3, "", "");
  b.op.Answer("frm_UserResponse", frm_UserResponse::kEnd);
  b.tl.EvaluateCondition_(true, "Bad", "", 0);
  EXPECT_EQ(b.ctm.UserResponse().LastShowing().Details,
            "Test ID: \t\t20508.1359\r\nTest Caption: \tCaption\r\nTest Description: \tDescription\r\n"
            "Test Details: \t<none>\r\nError Description: \tBad\r\nError Advice: \t- - -\r\nTest Values: \t- - -");
}

// New_ accepts a bad response option; the refusal comes with the evaluation, and at a different
// point for failed and passed items. Neither leaves a record in the log.
TEST(TestLanguageEvaluation, RefusedOptionsAndMissingItems) {
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  auto& log = *b.ctm.TestLog_InUnitTest_Controller_Std;

  // Option 2 on a failed item: refused before anything is logged.
  b.tl.New_(Toolbox37::Variant(1.5), "A", "", "", 2, "", "");
  ExpectTesterError([&] { b.tl.EvaluateCondition_(true, "", "", 0); }, "SW-Err 193936", "");
  EXPECT_EQ(log.ItemCount_Execution_(), 0);
  // On a passed item: refused while logging.
  b.tl.New_(Toolbox37::Variant(1.5), "A", "", "", 2, "", "");
  ExpectTesterError([&] { b.tl.EvaluateCondition_(false, "", "", 0); }, "SW-Err 110000", "");
  EXPECT_EQ(log.ItemCount_Execution_(), 0);

  // Every evaluation needs its own New_.
  b.tl.New_(Toolbox37::Variant(1.5), "A", "", "", 3, "", "");
  b.tl.EvaluateCondition_(false, "", "", 0);
  // Twice, to show that the refused call does not itself make the next one acceptable.
  for (int pass = 0; pass < 2; ++pass) {
    // The error names EvaluateExpected_ as its source even when EvaluateCondition_ was called.
    ExpectTesterError([&] { b.tl.EvaluateCondition_(false, "", "", 0); },
                      "Can't evaluate without preceeding New_ statement!", "EvaluateExpected_");
    ExpectTesterError([&] { b.tl.EvaluateExpected_(0, 0); }, "Can't evaluate without preceeding New_ statement!",
                      "EvaluateExpected_");
  }
}

TEST(TestLanguageEvaluation, ATelegramFailingBetweenItemsCountsForTheNextOnly) {
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  b.sim.ctl.Override(kDigitalOutputTelegram, std::nullopt);
  b.tl.SetDigitalOut_(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // fails before the first item
  for (double id : {1.0, 2.0}) {
    // Option 8 continues without a dialog, so no answer needs to be queued even for the item that
    // takes the error. New_ does not discard an error counted earlier; the first evaluation uses
    // it up, and the second item passes.
    b.tl.New_(Toolbox37::Variant(id), "Item", "", "", 8, "", "");
    b.tl.EvaluateCondition_(false, "", "", 0);
  }
  auto& log = *b.ctm.TestLog_InUnitTest_Controller_Std;
  EXPECT_EQ(log.GetItem_Execution_(0)->udc_TestResult, 2);
  EXPECT_EQ(log.GetItem_Execution_(0)->str_UserResponse, "Continue (no dialog)");
  EXPECT_EQ(log.GetItem_Execution_(1)->udc_TestResult, 0);
}

TEST(TestLanguageDebugOptions, SelectionsBecomeFlagsAndUnsupportedOnesAreRefused) {
  TesterBench b;
  EXPECT_FALSE(b.tl.xDebugOptionControl(false));  // no window outside development mode
  EXPECT_TRUE(b.op.Transcript().empty());

  // The argument true brings up the window without the test touching DevelopmentMode. Cancel makes
  // the call return true, the opposite of the false that ChooseDebugOptions relies on.
  b.op.Answer("frm_DebugOptions", frm_DebugOptions::kCancelTest);
  EXPECT_TRUE(b.tl.xDebugOptionControl(true));

  struct Refused {
    DebugOptionGroup group;
    int32_t index;
    const char* text;
  };
  for (const Refused& r : {Refused{dbg_ForceTestResult_, 4, "SW-Err 105914"}, Refused{dbg_Delays_, 2, "SW-Err 105929"},
                           Refused{dbg_Delays_, 3, "SW-Err 105929"}}) {
    SCOPED_TRACE(r.text);
    b.op.Answer("frm_DebugOptions", frm_DebugOptions::kTestWithOptions, [&b, r] {
      // Back to the defaults first, so that a selection left by the previous case cannot be the
      // one refused here.
      b.app->debugOptions.cmdSetToDefaults_Click();
      b.app->debugOptions.SelectOption(r.group, r.index);
    });
    ExpectTesterError([&] { b.tl.xDebugOptionControl(true); }, r.text, "");
  }

  // Ignore delays: the evaluation does not wait; without it, it waits the item's delay.
  for (bool ignore : {false, true}) {
    ChooseDebugOptions(b, DebugSelection{0, ignore ? 1 : 0, 0});
    b.tl.InitializeTest_(0, "", "");
    b.tl.New_(Toolbox37::Variant(3.0), "Wait", "", "", 8, "", "");
    const double before = Timer();
    b.tl.EvaluateExpected_(5.0f, 0);
    const double waited = Timer() - before;
    // One check for both rounds: without the option at least 5 seconds must pass, with it fewer.
    EXPECT_EQ(waited >= 5.0, !ignore) << waited;
    // Ends this round's test, so that the next round can initialize its own on the same bench.
    b.tl.SetAllDone_(true);
    b.tl.TerminateTest_();
  }
}

// Sets flags directly, without the window. The item would pass and its option 1 offers only End;
// the first flag turns it into a failure and the second answers in the operator's place, so no
// answer is queued.
TEST(TestLanguageDebugOptions, DirectFlagsForceTheNextEvaluation) {
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  b.tl.xDebugOptions_(tld_ForceFail_, true);
  b.tl.xDebugOptions_(tld_AutoContinue_, true);
  b.tl.xDebugOptions_(99, true);  // no such flag: nothing
  b.tl.New_(Toolbox37::Variant(7.0), "Item", "", "", 1, "", "");
  EXPECT_EQ(b.tl.EvaluateCondition_(false, "", "", 0), tlr_Continue_);
  EXPECT_EQ(b.tl.Result_(), 1);
  EXPECT_EQ(LastRecord(b)->str_UserResponse, "AutoContinue (debug)");
  EXPECT_FALSE(b.tl.xDebugOptionControl(false));  // clears every flag
  // The same item again with the flags cleared: it now passes, which shows that the earlier
  // failure came from the flag alone.
  b.tl.New_(Toolbox37::Variant(7.0), "Item", "", "", 1, "", "");
  b.tl.EvaluateCondition_(false, "", "", 0);
  EXPECT_EQ(b.tl.Result_(), 0);
}

}  // namespace
}  // namespace RZ5KTest::testsupport
