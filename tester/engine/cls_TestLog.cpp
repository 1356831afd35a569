/*
 * Records the evaluations of a test run and derives its statistics and verdict from them. New_
 * opens the log, AddItem_ then appends an execution record and updates the summary record of the
 * same TestID, and Finish_ closes the log with a finish type and end time. Info_ counts over the
 * summary records, and Passed_ combines those counts with the finish type. The report data items
 * are kept beside the two lists, and ReportStatus_ checks whether they are complete.
 */
#include "tester/engine/cls_TestLog.h"

#include <random>

#include "tester/common/TesterError.h"
#include "tester/common/TesterTime.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Conversions.h"

namespace RZ5KTest {
namespace {

constexpr char kAddItemSource[] = "TestLog.AddItem_";

// A filler source of its own for every log, seeded from the system's random device.
cls_TestLog::FillerSource RandomFiller() {
  // std::function needs a copyable callable, so the engine is held by a shared pointer. Copies of
  // the source then continue one common sequence instead of each repeating the same bytes.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine] { return static_cast<uint8_t>((*engine)() & 0xFF); };
}

}  // namespace

// A new log is not yet open: AddItem_ raises until New_ has been called.
cls_TestLog::cls_TestLog() : filler_(RandomFiller()) {}

void cls_TestLog::AddItem_(const std::string& TestID_I, const std::string& TestCaption_I,
                           const std::string& TestDescription_I, const std::string& TestDetails_I,
                           int32_t TestResult_I, const std::string& ErrorDescription_I,
                           const std::string& ErrorAdvice_I, const std::string& TestValues_I,
                           const std::string& UserResponseText_I, const std::string& InternalRemarks_I) {
  if (!openForLogging_) Toolbox37::Raise(kTesterError, kAddItemSource, "Not open for logging!");

  auto execution = std::make_shared<cls_UDT_TestItem_Execution>();
  // Execution indexes start at 1 and also serve as the list key, whereas GetItem_Execution_ takes
  // 0-based positions. The record with index 1 is at position 0.
  const int32_t executionIndex = execution_.Count() + 1;
  execution->lng_ExecutionIndex = executionIndex;
  execution->str_TestID = TestID_I;
  execution->str_TestCaption = TestCaption_I;
  execution->str_TestDescription = TestDescription_I;
  execution->str_TestDetails = TestDetails_I;
  execution->udc_TestResult = TestResult_I;
  execution->str_UserResponse = UserResponseText_I;
  execution->str_ErrorDescription = ErrorDescription_I;
  execution->str_ErrorAdvice = ErrorAdvice_I;
  execution->str_TestValues = TestValues_I;
  execution->str_InternalRemarks = InternalRemarks_I;
  execution_.Add(executionIndex, execution);

  std::shared_ptr<cls_UDT_TestItem_Summary> summary = summary_.Find(TestID_I);
  if (summary) {
    // Repeating a test is allowed and updates its existing summary record. The caption and
    // description must match because the summary holds only one of each per TestID.
    if (summary->str_TestCaption != TestCaption_I || summary->str_TestDescription != TestDescription_I)
      Toolbox37::Raise(kTesterError, kAddItemSource, "Duplicate TestID's!");
    if (summary->str_TestID != TestID_I)
      Toolbox37::Raise(kTesterError, kAddItemSource, "FATAL ERROR IN TESTLOG DICTIONARY!");
  } else {
    summary = std::make_shared<cls_UDT_TestItem_Summary>();
    summary_.Add(TestID_I, summary);
    // Read after the Add, so the count already includes this record and the first item gets index
    // 1.
    summary->lng_ItemIndex = summary_.Count();
    summary->str_TestID = TestID_I;
    summary->str_TestCaption = TestCaption_I;
    summary->str_TestDescription = TestDescription_I;
  }
  // The last result replaces the earlier one while the counts below accumulate. A failure followed
  // by a pass leaves a last result of 0 with one pass and one failure counted.
  summary->udc_LastResult = TestResult_I;
  summary->lng_LastExecutionIndex = executionIndex;
  switch (TestResult_I) {
    case 0: ++summary->lng_PassedCount; break;
    case 1: ++summary->lng_FailedCount; break;
    case 2: ++summary->lng_OfflineCount; break;
    default: break;  // a test system error changes no count
  }
}

std::shared_ptr<cls_UDT_TestItem_Summary> cls_TestLog::GetItem_Summary_(int32_t ItemIndex_I) const {
  return summary_.Item(ItemIndex_I);
}

std::shared_ptr<cls_UDT_TestItem_Execution> cls_TestLog::GetItem_Execution_(int32_t ItemIndex_I) const {
  return execution_.Item(ItemIndex_I);
}

void cls_TestLog::Finish_(int32_t FinishType_I) {
  // Checked before anything changes, so a refused call leaves the log open and its finish type and
  // end time as they were.
  if (FinishType_I == ctlb_TestInProgress_)
    Toolbox37::Raise(kTesterError, "TestLog.Finish_",
                     "SW-err: Setting of ctlb_TestInProgress_ by caller not allowed!");
  openForLogging_ = false;
  finish_ = FinishType_I;
  endTime_ = Now();
}

Toolbox37::Variant cls_TestLog::Info_(int32_t CounterID_I) const {
  if (CounterID_I == 6) return Toolbox37::Variant(summary_.Count());
  if (CounterID_I == 7 || CounterID_I == 8) return Toolbox37::Variant();
  // Identifiers 6 to 8 are already answered above, so of the values up to 8 only 5 and the
  // negative ones raise here.
  if (CounterID_I < 0 || CounterID_I > 4) RaiseSwErr("105600");
  int32_t count = 0;
  for (const auto& [key, s] : summary_) {
    switch (CounterID_I) {
      case 0: count += s->udc_LastResult == 0; break;
      // Identifier 1 is the sum of identifiers 2 and 3, as each comparison adds 0 or 1.
      case 1: count += s->udc_LastResult == 1 || s->udc_LastResult == 2; break;
      case 2: count += s->udc_LastResult == 1; break;
      case 3: count += s->udc_LastResult == 2; break;
      // Counts TestIDs evaluated more than once: one pass and one failure sum to 2, which exceeds
      // 1 and adds 1.
      default: count += s->lng_PassedCount + s->lng_FailedCount + s->lng_OfflineCount > 1; break;
    }
  }
  // A zero count is returned as Empty, so callers must be ready for both forms. Passed_ relies on
  // ToLong turning Empty into 0.
  return count == 0 ? Toolbox37::Variant() : Toolbox37::Variant(count);
}

size_t cls_TestLog::CheckedField(int32_t FieldID_I) {
  if (FieldID_I < 0 || FieldID_I >= rdi_Count_)
    Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "TestLog.ReportData_");
  return static_cast<size_t>(FieldID_I);
}

void cls_TestLog::ReportData_(int32_t FieldID_I, const Toolbox37::Variant& Data_I) {
  std::optional<std::string>& slot = reportData_[CheckedField(FieldID_I)];
  if (FieldID_I == rdi_Notes_) {
    std::string notes = slot.value_or("");
    // The separator is added only after existing text that is not blank: "A" followed by "B" gives
    // "A", an empty line and "B", while a first note starts without one.
    if (!Toolbox37::detail::TrimSpaces(notes).empty()) notes += "\r\n\r\n";
    slot = notes + (Data_I.IsEmpty() ? std::string() : Data_I.ToString());
    return;
  }
  // The first value wins; a later one is ignored without an error until New_ empties the slot.
  if (!slot && !Data_I.IsEmpty()) slot = Data_I.ToString();
}

std::optional<std::string> cls_TestLog::ReportData_(int32_t FieldID_I) const {
  return reportData_[CheckedField(FieldID_I)];
}

bool cls_TestLog::ReportStatus_(int32_t StatusID_I) const {
  if (StatusID_I == 0) return finish_ == ctlb_Finished_;
  if (StatusID_I != 1) RaiseSwErr("190314");
  if (finish_ != ctlb_Finished_) return false;
  // Tests whether an item is set, not whether it has content, so an item holding empty text
  // passes.
  for (int32_t i = 0; i < rdi_Count_; ++i)
    if (i != rdi_HardwareRevisionMask_ && !reportData_[static_cast<size_t>(i)]) return false;
  return true;
}

// The report file name is not reset here and carries over from the previous run.
void cls_TestLog::New_() {
  openForLogging_ = true;
  execution_.Clear();
  summary_.Clear();
  finish_ = ctlb_TestInProgress_;
  reportData_.fill(std::nullopt);
  // Set to empty text rather than left unset, so that ReportStatus_ does not demand a note.
  reportData_[rdi_Notes_] = std::string();
}

bool cls_TestLog::Passed_() const {
  // Only the last result of each TestID matters, so a failed test that was repeated and passed no
  // longer blocks the run. At least one pass is required, so a finished run without evaluations
  // does not count as passed.
  return finish_ == ctlb_Finished_ && Info_(1).ToLong() == 0 && Info_(0).ToLong() > 0;
}

void cls_TestLog::SetFillerSource(FillerSource source) { filler_ = source ? std::move(source) : RandomFiller(); }

}  // namespace RZ5KTest
