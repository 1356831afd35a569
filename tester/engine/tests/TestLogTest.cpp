// The test log: logging of evaluations, the run's statistics and pass decision, report data and status.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tester/engine/cls_TestLog.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "toolbox/core/WallClock.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;
using testsupport::ExpectTesterError;
using Toolbox37::Variant;

// Logs one evaluation; caption and description are derived from the TestID.
void Log(cls_TestLog& log, const std::string& id, int32_t result) {
  // Deriving the texts matters when an id is logged again: AddItem_ refuses a known TestID that
  // arrives with another caption or description.
  log.AddItem_(id, "Caption " + id, "Description " + id, "", result, "", "", "", "", "");
}

// Info_ as a number, or nothing for the empty value.
std::optional<int32_t> InfoCount(const cls_TestLog& log, int32_t id) {
  // Emptiness is checked before the conversion, so that "no value" stays distinct from a number in
  // the comparisons.
  Variant v = log.Info_(id);
  if (v.IsEmpty()) return std::nullopt;
  return v.ToLong();
}

TEST(TestLog, AddItemOnlyWhileOpenForLogging) {
  // A newly constructed log is closed; New_ opens it and Finish_ closes it again.
  cls_TestLog log;
  ExpectTesterError([&] { Log(log, "1", 0); }, "Not open for logging!", "TestLog.AddItem_");
  EXPECT_EQ(log.ItemCount_Execution_(), 0);

  log.New_();
  Log(log, "1", 0);
  log.Finish_(ctlb_Finished_);
  ExpectTesterError([&] { Log(log, "2", 0); }, "Not open for logging!", "TestLog.AddItem_");
  // The refused call leaves no trace, neither an execution record nor a summary.
  EXPECT_EQ(log.ItemCount_Execution_(), 1);
  EXPECT_EQ(log.ItemCount_Summary_(), 1);
}

TEST(TestLog, ExecutionRecordTakesEveryArgumentByName) {
  cls_TestLog log;
  log.New_();
  // Every text is different, so two exchanged arguments would be noticed. The order of the
  // arguments is not that of the checks below: error text, advice and values come before the user
  // response.
  log.AddItem_("ID", "Cap", "Desc", "Det", 1, "ErrDesc", "ErrAdv", "Values", "Response", "Remarks");
  auto e = log.GetItem_Execution_(0);
  // Execution indices start at 1, while GetItem_Execution_ takes positions from 0.
  EXPECT_EQ(e->lng_ExecutionIndex, 1);
  EXPECT_EQ(e->str_TestID, "ID");
  EXPECT_EQ(e->str_TestCaption, "Cap");
  EXPECT_EQ(e->str_TestDescription, "Desc");
  EXPECT_EQ(e->str_TestDetails, "Det");
  EXPECT_EQ(e->udc_TestResult, 1);
  EXPECT_EQ(e->str_UserResponse, "Response");
  EXPECT_EQ(e->str_ErrorDescription, "ErrDesc");
  EXPECT_EQ(e->str_ErrorAdvice, "ErrAdv");
  EXPECT_EQ(e->str_TestValues, "Values");
  EXPECT_EQ(e->str_InternalRemarks, "Remarks");
}

TEST(TestLog, RetriedItemKeepsOneSummaryWithItsCounts) {
  cls_TestLog log;
  log.New_();
  // Five evaluations of three items. A has executions 1, 3 and 4 with results 1, 1 and 0, which
  // makes two failures, one pass, a last result of 0 and a last execution index of 4.
  Log(log, "A", 1);
  Log(log, "B", 0);
  Log(log, "A", 1);
  Log(log, "A", 0);
  Log(log, "C", 3);

  ASSERT_EQ(log.ItemCount_Execution_(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(log.GetItem_Execution_(i)->lng_ExecutionIndex, i + 1);
  // Summaries stand in the order in which their TestIDs first appeared: A, B, C.
  ASSERT_EQ(log.ItemCount_Summary_(), 3);
  auto a = log.GetItem_Summary_(0);
  EXPECT_EQ(a->str_TestID, "A");
  EXPECT_EQ(a->lng_ItemIndex, 1);
  EXPECT_EQ(a->lng_FailedCount, 2);
  EXPECT_EQ(a->lng_PassedCount, 1);
  // Repeated evaluation does not raise this count; the repeats show in the failed and passed
  // counts.
  EXPECT_EQ(a->lng_RetryCount, 0);
  EXPECT_EQ(a->udc_LastResult, 0);
  EXPECT_EQ(a->lng_LastExecutionIndex, 4);
  EXPECT_EQ(log.GetItem_Summary_(1)->lng_ItemIndex, 2);
  auto c = log.GetItem_Summary_(2);
  EXPECT_EQ(c->udc_LastResult, 3);
  EXPECT_EQ(c->lng_LastExecutionIndex, 5);
  // Result 3 is kept as the last result but enters none of the three counts.
  EXPECT_EQ(c->lng_PassedCount + c->lng_FailedCount + c->lng_OfflineCount, 0);

  // Three summaries have positions 0 to 2, so 3 is the first one out of range.
  EXPECT_TRUE(Raises([&] { log.GetItem_Summary_(3); }, Toolbox37::errSubscriptOutOfRange));
  EXPECT_TRUE(Raises([&] { log.GetItem_Execution_(-1); }, Toolbox37::errSubscriptOutOfRange));
}

TEST(TestLog, InfoAndPassedOverResultSequences) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> evaluations;
    // The counters 0 to 3 go by the last result of each item: passed, not passed, failed, offline.
    // In these cases counter 4 is 1 where an item was evaluated more than once. A count of zero
    // comes back as the empty value, not as 0.
    std::optional<int32_t> info0, info1, info2, info3, info4;
    // A finished run passes here when at least one item ended with result 0 and none ended with 1
    // or 2. Items ending with 3 do not prevent a pass, but they cannot bring one about either.
    bool passed;
  };
  // In the last case A ends with result 3, so its earlier failure and offline result vanish from
  // counters 1 to 3; B supplies the one pass, and the repeats of A remain visible in counter 4.
  const std::vector<Case> cases = {
      {"empty log", {}, {}, {}, {}, {}, {}, false},
      {"failed, failed, passed", {{"A", 1}, {"A", 1}, {"A", 0}}, 1, {}, {}, {}, 1, true},
      {"one offline", {{"A", 0}, {"B", 2}}, 1, 1, {}, 1, {}, false},
      {"one failed", {{"A", 0}, {"B", 1}}, 1, 1, 1, {}, {}, false},
      {"only system errors", {{"A", 3}, {"B", 3}}, {}, {}, {}, {}, {}, false},
      {"system error beside a pass", {{"A", 0}, {"B", 3}}, 1, {}, {}, {}, {}, true},
      {"passed then failed", {{"A", 0}, {"A", 1}, {"B", 0}}, 1, 1, 1, {}, 1, false},
      {"system error after failures counts them", {{"A", 1}, {"A", 2}, {"A", 3}, {"B", 0}}, 1, {}, {}, {}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cls_TestLog log;
    log.New_();
    for (const auto& [id, result] : c.evaluations) Log(log, id, result);
    EXPECT_FALSE(log.Passed_());  // never before the run finished
    log.Finish_(ctlb_Finished_);
    EXPECT_EQ(InfoCount(log, 0), c.info0);
    EXPECT_EQ(InfoCount(log, 1), c.info1);
    EXPECT_EQ(InfoCount(log, 2), c.info2);
    EXPECT_EQ(InfoCount(log, 3), c.info3);
    EXPECT_EQ(InfoCount(log, 4), c.info4);
    // Unlike the other counters, the number of items is always a number, 0 for the empty log
    // included.
    Variant count = log.Info_(6);
    EXPECT_EQ(count.VarType(), Toolbox37::vbLong);
    EXPECT_EQ(count.ToLong(), log.ItemCount_Summary_());
    EXPECT_TRUE(log.Info_(7).IsEmpty());
    EXPECT_TRUE(log.Info_(8).IsEmpty());
    EXPECT_EQ(log.Passed_(), c.passed);
  }
}

TEST(TestLog, InfoRefusesUnknownCounters) {
  cls_TestLog log;
  log.New_();
  // The number 5 is a gap within the range: 0 to 4 and 6 to 8 are answered, even if with an empty
  // value.
  for (int32_t id : {-1, 5, 9}) {
    SCOPED_TRACE(id);
    ExpectTesterError([&] { log.Info_(id); }, "SW-Err 105600");
  }
}

TEST(TestLog, CancelledRunNeverPassesNorReports) {
  cls_TestLog log;
  log.New_();
  Log(log, "A", 0);
  // The single item passed, so the refusals below come from the cancelled state alone.
  log.Finish_(ctlb_Cancelled_);
  EXPECT_FALSE(log.Passed_());
  EXPECT_EQ(log.ReportText_(), "");
  EXPECT_FALSE(log.ReportStatus_(0));
  log.Finish_(ctlb_Finished_);  // set again: overwrites
  EXPECT_TRUE(log.Passed_());
  EXPECT_TRUE(log.ReportStatus_(0));
}

TEST(TestLog, DuplicateTestIDWithOtherTextsIsRefusedButItsExecutionStays) {
  cls_TestLog log;
  log.New_();
  log.AddItem_("X", "Caption", "Description", "", 1, "", "", "", "", "");
  // The caption differs from the one first logged under "X".
  ExpectTesterError([&] { log.AddItem_("X", "Other", "Description", "", 0, "", "", "", "", ""); },
                    "Duplicate TestID's!", "TestLog.AddItem_");
  // Here just the case of one letter differs, so the texts are compared exactly.
  ExpectTesterError([&] { log.AddItem_("X", "Caption", "description", "", 0, "", "", "", "", ""); },
                    "Duplicate TestID's!", "TestLog.AddItem_");
  // The execution record is appended before the texts are compared, so both refused calls are in
  // the list and use up the indices 2 and 3. The summary is updated after that check and still
  // describes the first execution.
  EXPECT_EQ(log.ItemCount_Execution_(), 3);
  EXPECT_EQ(log.GetItem_Execution_(2)->lng_ExecutionIndex, 3);
  auto summary = log.GetItem_Summary_(0);
  EXPECT_EQ(summary->udc_LastResult, 1);
  EXPECT_EQ(summary->lng_LastExecutionIndex, 1);
  EXPECT_EQ(summary->lng_PassedCount, 0);

  // TestIDs compare exactly: "x" is another item.
  log.AddItem_("x", "Other", "Description", "", 0, "", "", "", "", "");
  EXPECT_EQ(log.ItemCount_Summary_(), 2);
}

TEST(TestLog, SummaryRecordChangedThroughTheLiveListIsAFatalError) {
  cls_TestLog log;
  log.New_();
  Log(log, "A", 0);
  TestItemSummaryList& live = log.GetItems_Summary_();
  // The record changes, but the list still files it under "A". The next evaluation of A finds a
  // record that names another TestID, and the log stops instead of counting for the wrong item.
  live.Item(0)->str_TestID = "B";
  ExpectTesterError([&] { Log(log, "A", 0); }, "FATAL ERROR IN TESTLOG DICTIONARY!", "TestLog.AddItem_");
}

TEST(TestLog, ListsAreHandedOutLive) {
  cls_TestLog log;
  log.New_();
  // Both references are taken before anything is logged and must stay valid through New_, which
  // empties the lists in place and does not replace them.
  TestItemSummaryList& summary = log.GetItems_Summary_();
  TestItemExecutionList& execution = log.GetItems_Execution_();
  Log(log, "A", 0);
  Log(log, "B", 1);
  Log(log, "A", 0);
  EXPECT_EQ(summary.Count(), 2);
  // Summaries are keyed by TestID and executions by their index from 1, so Find(3) gives the third
  // evaluation, the second one of A.
  EXPECT_EQ(summary.KeyAt(1), "B");
  EXPECT_EQ(execution.Count(), 3);
  EXPECT_EQ(execution.Find(3)->str_TestID, "A");
  log.New_();
  EXPECT_EQ(summary.Count(), 0);
  EXPECT_EQ(execution.Count(), 0);
}

TEST(TestLog, ReportDataKeepsTheFirstValueAndItemZeroCollects) {
  cls_TestLog log;
  EXPECT_FALSE(log.ReportData_(rdi_Notes_).has_value());  // a new log has no items at all
  log.New_();
  // New_ gives the notes an empty text, while the other items stay without a value; the optional
  // keeps these two states apart.
  EXPECT_EQ(log.ReportData_(rdi_Notes_), std::optional<std::string>(""));
  EXPECT_FALSE(log.ReportData_(rdi_DeviceID_).has_value());

  log.ReportData_(rdi_DeviceID_, Variant());  // an empty value stores nothing
  EXPECT_FALSE(log.ReportData_(rdi_DeviceID_).has_value());
  log.ReportData_(rdi_DeviceID_, Variant("D-1"));
  log.ReportData_(rdi_DeviceID_, Variant("D-2"));
  EXPECT_EQ(log.ReportData_(rdi_DeviceID_), std::optional<std::string>("D-1"));
  log.ReportData_(rdi_RunMode_, Variant(int32_t{3}));
  EXPECT_EQ(log.ReportData_(rdi_RunMode_), std::optional<std::string>("3"));
  // An empty text is a value, unlike the empty Variant above: it is stored and blocks the later
  // name.
  log.ReportData_(rdi_DealerName_, Variant(""));
  log.ReportData_(rdi_DealerName_, Variant("Later"));
  EXPECT_EQ(log.ReportData_(rdi_DealerName_), std::optional<std::string>(""));

  log.ReportData_(rdi_Notes_, Variant("first"));
  // Item 0 is the exception to the first-value rule: texts are appended, with an empty line
  // between them.
  log.ReportData_(rdi_Notes_, Variant("second"));
  EXPECT_EQ(log.ReportData_(rdi_Notes_), std::optional<std::string>("first\r\n\r\nsecond"));

  log.New_();
  EXPECT_FALSE(log.ReportData_(rdi_DeviceID_).has_value());
  // Text consisting of spaces is kept, but it does not count as a previous note, so the next one
  // follows without the separating empty line.
  log.ReportData_(rdi_Notes_, Variant("   "));
  log.ReportData_(rdi_Notes_, Variant("note"));
  EXPECT_EQ(log.ReportData_(rdi_Notes_), std::optional<std::string>("   note"));

  // Reading and writing check the range alike, so a wrong number is not mistaken for an item
  // without a value.
  for (int32_t id : {-1, 18}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Raises([&] { log.ReportData_(id, Variant("x")); }, Toolbox37::errSubscriptOutOfRange));
    EXPECT_TRUE(Raises([&] { log.ReportData_(id); }, Toolbox37::errSubscriptOutOfRange));
  }
}

TEST(TestLog, ReportStatusOneNeedsEveryItemButFourteen) {
  // Builds a finished log with every item filled but one. Passing 0 leaves none out, because the
  // loop starts at 1 and New_ has already filled item 0.
  auto filled = [](int32_t leaveOut) {
    auto log = std::make_unique<cls_TestLog>();
    log->New_();
    for (int32_t i = 1; i < rdi_Count_; ++i)
      if (i != leaveOut) log->ReportData_(i, Variant("v" + std::to_string(i)));
    log->Finish_(ctlb_Finished_);
    return log;
  };
  // The hardware revision mask is the one item that may be missing from a complete report.
  EXPECT_TRUE(filled(rdi_HardwareRevisionMask_)->ReportStatus_(1));
  EXPECT_TRUE(filled(0)->ReportStatus_(1));  // item 0 holds the empty text from New_
  // Each other item is left out in turn, so dropping any of them from the completeness check would
  // fail here.
  for (int32_t missing = 1; missing < rdi_Count_; ++missing) {
    if (missing == rdi_HardwareRevisionMask_) continue;
    SCOPED_TRACE(missing);
    EXPECT_FALSE(filled(missing)->ReportStatus_(1));
  }

  // All data is present but the run is not finished, and both status questions then answer no.
  cls_TestLog running;
  running.New_();
  for (int32_t i = 1; i < rdi_Count_; ++i) running.ReportData_(i, Variant("v"));
  EXPECT_FALSE(running.ReportStatus_(0));
  EXPECT_FALSE(running.ReportStatus_(1));
  // The status numbers 0 and 1 exist; their neighbours on both sides raise an error instead of
  // answering no.
  ExpectTesterError([&] { running.ReportStatus_(2); }, "SW-Err 190314");
  ExpectTesterError([&] { running.ReportStatus_(-1); }, "SW-Err 190314");
}

TEST(TestLog, FinishStampsTheWallClockAndRefusesInProgress) {
  const auto first = Toolbox37::Date::FromParts(2026, 3, 14, 9, 26, 53);
  const auto second = Toolbox37::Date::FromParts(2026, 3, 14, 10, 0, 0);
  Toolbox37::Date now = first;
  // The clock reads the variable by reference, so assigning to it moves the time for the log.
  Toolbox37::ScopedWallClock clock([&] { return now; });

  cls_TestLog log;
  log.New_();
  // The in-progress state is set by New_, not by a caller, and the refused attempt leaves the log
  // open.
  ExpectTesterError([&] { log.Finish_(ctlb_TestInProgress_); },
                    "SW-err: Setting of ctlb_TestInProgress_ by caller not allowed!");
  Log(log, "A", 0);  // still open for logging
  EXPECT_EQ(log.Finish_(), ctlb_TestInProgress_);

  log.Finish_(ctlb_Finished_);
  EXPECT_EQ(log.EndTime(), first);
  now = second;
  // Finishing again replaces both the state and the end time.
  log.Finish_(ctlb_Cancelled_);
  EXPECT_EQ(log.Finish_(), ctlb_Cancelled_);
  EXPECT_EQ(log.EndTime(), second);

  log.ReportFileName_("/reports/CTRL_D1_P.txt");
  log.New_();  // keeps the end time and the report file name
  EXPECT_EQ(log.Finish_(), ctlb_TestInProgress_);
  EXPECT_EQ(log.EndTime(), second);
  EXPECT_EQ(log.ReportFileName_(), "/reports/CTRL_D1_P.txt");
  EXPECT_EQ(log.ItemCount_Summary_(), 0);
}

}  // namespace
}  // namespace RZ5KTest
