// The memory of one test run: an execution record per evaluation, a summary record per TestID, the report data
// items 0 to 17, the finish type and end time; decides whether the run passed and renders the test report.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tester/engine/TestItemRecords.h"
#include "toolbox/core/Date.h"
#include "toolbox/core/Variant.h"

namespace RZ5KTest {

// Finish types of a test log.
enum TestLogFinish : int32_t {
  ctlb_TestInProgress_ = 0,  // run in progress or never finished
  ctlb_Finished_ = 1,        // the run reached its end
  ctlb_Cancelled_ = 2,       // the operator ended the run
};

// Report data items (ReportData_ identifiers).
enum ReportDataItem : int32_t {
  rdi_Notes_ = 0,
  rdi_TestType_ = 1,
  rdi_DeviceType_ = 2,
  rdi_DeviceID_ = 3,
  rdi_ContainerID_ = 4,
  rdi_Remarks_ = 5,
  rdi_RunMode_ = 6,
  rdi_DealerName_ = 7,
  rdi_OperatorName_ = 8,
  rdi_Testware_ = 9,
  rdi_ControllerModel_ = 10,
  rdi_ControllerInfo_ = 11,
  rdi_ControllerID_ = 12,
  rdi_ControllerType_ = 13,
  rdi_HardwareRevisionMask_ = 14,
  rdi_TestwareRelease_ = 15,
  rdi_ApplicationRelease_ = 16,
  rdi_ReportPath_ = 17,
  rdi_Count_ = 18
};

class cls_TestLog {
 public:
  // Source of the filler bytes of the report's encoded block.
  using FillerSource = std::function<uint8_t()>;

  cls_TestLog();

  // Logs one evaluation. 20000 (source "TestLog.AddItem_") when not open for logging, for a TestID logged before
  // with another caption or description ("Duplicate TestID's!", the execution record stays) and for a summary
  // record whose TestID no longer matches its key.
  void AddItem_(const std::string& TestID_I, const std::string& TestCaption_I, const std::string& TestDescription_I,
                const std::string& TestDetails_I, int32_t TestResult_I, const std::string& ErrorDescription_I,
                const std::string& ErrorAdvice_I, const std::string& TestValues_I,
                const std::string& UserResponseText_I, const std::string& InternalRemarks_I);
  // Records at 0-based positions; subscript out of range (9) outside the list.
  std::shared_ptr<cls_UDT_TestItem_Summary> GetItem_Summary_(int32_t ItemIndex_I) const;
  std::shared_ptr<cls_UDT_TestItem_Execution> GetItem_Execution_(int32_t ItemIndex_I) const;
  // The live lists (cleared, never replaced, by New_).
  TestItemSummaryList& GetItems_Summary_() { return summary_; }
  TestItemExecutionList& GetItems_Execution_() { return execution_; }

  // 0 is refused (20000); any other value ends logging and stamps the end time.
  void Finish_(int32_t FinishType_I);
  int32_t Finish_() const { return finish_; }
  // Statistics of the summary list: ids 0 to 4 a count (Empty for none), 6 the number of TestIDs, 7 and 8 Empty,
  // others 20000 "SW-Err 105600".
  Toolbox37::Variant Info_(int32_t CounterID_I) const;

  // Items 1 to 17 keep their first value until New_; item 0 collects (a blank line between entries). An Empty
  // value stores nothing. Identifiers outside 0 to 17: subscript out of range (9).
  void ReportData_(int32_t FieldID_I, const Toolbox37::Variant& Data_I);
  // The item, or nothing while it was never set.
  std::optional<std::string> ReportData_(int32_t FieldID_I) const;
  void ReportFileName_(const std::string& FileName_I) { reportFileName_ = FileName_I; }
  const std::string& ReportFileName_() const { return reportFileName_; }
  // 0: finished; 1: finished with every item but 14 set; others 20000 "SW-Err 190314".
  bool ReportStatus_(int32_t StatusID_I) const;

  // The 72-column report text (CR LF between lines); empty unless the run finished (type 1).
  std::string ReportText_() const;
  // The details section: a block per TestID that did not pass, wrapped to MaxWidth_I; "<none>" without any.
  std::string zGetTestDetailsText(int32_t MaxWidth_I) const;
  // The TestID of the first summary record that did not pass; empty when all passed.
  std::string zGetTestIDForFirstTestFailed() const;

  // Opens for logging, empties both lists and the report data (item 0 becomes the empty text), finish type 0.
  void New_();
  bool Passed_() const;
  int32_t ItemCount_Summary_() const { return summary_.Count(); }
  int32_t ItemCount_Execution_() const { return execution_.Count(); }

  // The end time of the last Finish_ (not cleared by New_).
  Toolbox37::Date EndTime() const { return endTime_; }
  // Replaces the filler source (tests: a seeded one); nullptr restores the random one.
  void SetFillerSource(FillerSource source);

 private:
  // Check value group 1 to 3 (four hex digits) or, with -1, the encoded data block.
  std::string zMakeReportCheckValue(int32_t ID_I) const;
  // Trimmed text of a report data item ("" while unset).
  std::string TrimmedItem(int32_t FieldID_I) const;
  std::string Item(int32_t FieldID_I) const;
  // Items 1, 2, 3, 4 and 12, trimmed, and the end time "yyyymmddhhnn".
  std::string CheckTextBase() const;
  static size_t CheckedField(int32_t FieldID_I);

  bool openForLogging_ = false;
  int32_t finish_ = ctlb_TestInProgress_;
  Toolbox37::Date endTime_;
  TestItemSummaryList summary_;
  TestItemExecutionList execution_;
  std::array<std::optional<std::string>, rdi_Count_> reportData_;
  std::string reportFileName_;
  FillerSource filler_;
};

}  // namespace RZ5KTest
