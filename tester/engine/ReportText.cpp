// The test report text of a finished run: 72 columns, CR LF between lines, none after the last.
#include <string>
#include <vector>

#include "tester/common/ProgramVersion.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/ReportCode.h"
#include "tester/engine/cls_TestLog.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__String.h"

namespace RZ5KTest {
namespace {

constexpr int32_t kReportWidth = 72;
// Wide enough that zGetTestIDForFirstTestFailed can search the details text without the report's
// narrow wrapping.
constexpr int32_t kDetailsWidthForSearch = 999;
// Pads the left value so that the right-hand one starts at column 60: 13 for the left label, 29
// for the value and 17 for the gap and right label.
constexpr size_t kFieldWidth = 29;
constexpr size_t kDetailsLabelWidth = 15;
constexpr size_t kSystemLabelWidth = 22;
constexpr char kCrLf[] = "\r\n";
constexpr char kTitleLine[] = " RZ-5000 Tester              Test Report               ";
// The title's 55 characters plus the 16 of the date and time make 71, which stays within the 72
// columns.
static_assert(sizeof(kTitleLine) - 1 == 55);
constexpr char kTestIDLabel[] = "TestID:";

// Pads only and never cuts: a text longer than width comes back whole and pushes what follows it
// to the right.
std::string PadRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string RuleLine() { return std::string(kReportWidth, '='); }

// "General" gives "--General" and 63 more dashes, 72 in all. The count is an unsigned subtraction,
// so the name must have at most 70 characters.
std::string DashHeading(const std::string& name) {
  std::string heading = "--" + name;
  heading.append(kReportWidth - heading.size(), '-');
  return heading;
}

// First four characters, "-", next four; missing positions as spaces.
std::string ControllerIdText(const std::string& id) {
  // "ABCDEFGHIJ" becomes "ABCD-EFGH", and "12345" becomes "1234-5" followed by three spaces.
  // Padding first keeps both substr calls in range for short and empty ids.
  std::string padded = PadRight(id.substr(0, 8), 8);
  return padded.substr(0, 4) + "-" + padded.substr(4, 4);
}

std::string Wrapped(const std::string& header, const std::string& text, int32_t width) {
  return Utl().Strn()->MakeMultiLine2(header, text, width);
}

std::string Join(const std::vector<std::string>& lines, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += separator;
    out += lines[i];
  }
  return out;
}

// Result 0 has no heading because zGetTestDetailsText skips it before calling here; a value
// outside 1 to 3 is a software error.
std::string DetailsHeading(int32_t lastResult) {
  switch (lastResult) {
    case 1: return "Failed in test no. ";
    case 2: return "Failed due to comm.-error in test no. ";
    case 3: return "System-error in test no. ";
    default: RaiseSwErr("173745");
  }
}

}  // namespace

// A field that was not set reads as an empty text, so callers can't tell it from one set to "".
std::string cls_TestLog::Item(int32_t FieldID_I) const { return reportData_[CheckedField(FieldID_I)].value_or(""); }

std::string cls_TestLog::TrimmedItem(int32_t FieldID_I) const {
  return Toolbox37::detail::TrimSpaces(Item(FieldID_I));
}

// The text shared by the three check values. The parts are joined without a separator, and their
// order and the time format are part of the result: changing either changes the check values for
// the same run.
std::string cls_TestLog::CheckTextBase() const {
  return TrimmedItem(rdi_TestType_) + TrimmedItem(rdi_DeviceType_) + TrimmedItem(rdi_DeviceID_) +
         TrimmedItem(rdi_ContainerID_) + TrimmedItem(rdi_ControllerID_) +
         Toolbox37::Format(Toolbox37::Variant(endTime_), "yyyymmddhhnn");
}

// Selects by ID: 1 covers the base text alone, 2 adds the outcome, 3 adds the run mode and the
// first failed TestID, and -1 returns the encoded block instead of a check value. Another ID
// raises an error.
std::string cls_TestLog::zMakeReportCheckValue(int32_t ID_I) const {
  const bool passed = Passed_();
  switch (ID_I) {
    case 1: return ReportCheckValue(CheckTextBase());
    case 2: return ReportCheckValue(CheckTextBase() + (passed ? "PASSED" : "FAILED"));
    case 3: return ReportCheckValue(CheckTextBase() + TrimmedItem(rdi_RunMode_) + zGetTestIDForFirstTestFailed());
    case -1: {
      const std::string version =
          std::to_string(kAppMajor) + "." + std::to_string(kAppMinor) + "." + std::to_string(kAppRevision);
      // The position of a field is its only identification in the block, so a reader of decoded
      // blocks depends on this order. The fields go in untrimmed since EncodeReportBlock trims
      // them.
      return EncodeReportBlock(
          {Item(rdi_TestType_), Item(rdi_DeviceType_), Item(rdi_DeviceID_), Item(rdi_ContainerID_),
           Item(rdi_ControllerID_), Toolbox37::Format(Toolbox37::Variant(endTime_), "yyyymmddhhnn"),
           passed ? "P" : "F", Item(rdi_RunMode_), zGetTestIDForFirstTestFailed(), version,
           Item(rdi_ControllerModel_), Item(rdi_ControllerType_), Item(rdi_HardwareRevisionMask_),
           Item(rdi_TestwareRelease_), Item(rdi_ApplicationRelease_)},
          filler_);
    }
    default: Toolbox37::Raise(kTesterError, "", "SW err: 142702");
  }
}

// Builds one block for each summary whose last result is not 0, in the order the TestIDs were
// added. The texts come from the latest execution, so a test that failed and then passed does not
// appear.
std::string cls_TestLog::zGetTestDetailsText(int32_t MaxWidth_I) const {
  std::vector<std::string> blocks;
  for (const auto& [key, summary] : summary_) {
    if (summary->udc_LastResult == 0) continue;
    // Item index 7 with result 1 gives "Failed in test no. 007"; the line below it gets 22 dashes
    // to match.
    const std::string heading =
        DetailsHeading(summary->udc_LastResult) + Toolbox37::Format(Toolbox37::Variant(summary->lng_ItemIndex), "000");
    std::shared_ptr<cls_UDT_TestItem_Execution> latest = execution_.Find(summary->lng_LastExecutionIndex);
    // The summary must point to an execution that is in the list; otherwise the report stops with
    // an error instead of leaving out the item.
    if (!latest) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "zGetTestDetailsText");
    // The TestID line is not wrapped, which lets zGetTestIDForFirstTestFailed take the whole ID
    // from a single line.
    const std::vector<std::string> lines = {
        heading,
        std::string(heading.size(), '-'),
        PadRight(kTestIDLabel, kDetailsLabelWidth) + summary->str_TestID,
        Wrapped(PadRight("TestCaption:", kDetailsLabelWidth), latest->str_TestCaption, MaxWidth_I),
        Wrapped(PadRight("TestDescrip:", kDetailsLabelWidth), latest->str_TestDescription, MaxWidth_I),
        Wrapped(PadRight("TestDetails:", kDetailsLabelWidth), latest->str_TestDetails, MaxWidth_I),
        Wrapped(PadRight("TestValues:", kDetailsLabelWidth), latest->str_TestValues, MaxWidth_I),
        Wrapped(PadRight("ErrorDescrip:", kDetailsLabelWidth), latest->str_ErrorDescription, MaxWidth_I),
        Wrapped(PadRight("ErrorAdvice:", kDetailsLabelWidth), latest->str_ErrorAdvice, MaxWidth_I),
    };
    blocks.push_back(Join(lines, kCrLf));
  }
  if (blocks.empty()) return "<none>";
  return Join(blocks, std::string(kCrLf) + kCrLf);
}

// Finds the ID by searching the finished details text, so it depends on the label and line layout
// made by zGetTestDetailsText. "First" means first in summary order, and offline and system-error
// results count as failures here too.
std::string cls_TestLog::zGetTestIDForFirstTestFailed() const {
  try {
    const std::string details = zGetTestDetailsText(kDetailsWidthForSearch);
    size_t at = details.find(kTestIDLabel);
    if (at == std::string::npos) return "";
    // Skips the seven characters of the label; the spaces that pad it to 15 are trimmed off below.
    at += sizeof(kTestIDLabel) - 1;
    size_t end = details.find(kCrLf, at);
    return Toolbox37::detail::TrimSpaces(details.substr(at, end == std::string::npos ? std::string::npos : end - at));
  } catch (const Toolbox37::Error&) {
    // A toolbox error while building the details gives an empty ID, so this lookup does not stop
    // the check value or the block.
    return "";
  }
}

// Gives an empty text until the run is finished. The lines are gathered first and joined at the
// end, so an entry may itself hold several lines, as the details and the encoded block do.
std::string cls_TestLog::ReportText_() const {
  if (finish_ != ctlb_Finished_) return "";
  auto& strings = *Utl().Strn();
  std::vector<std::string> lines = {
      std::string(12, ' '),
      RuleLine(),
      kTitleLine + Toolbox37::Format(Toolbox37::Variant(endTime_), "yyyy-mm-dd hh:nn"),
      RuleLine(),
      "",
  };
  // Notes go in as they are, without wrapping, and bring their own blank line, so a report without
  // notes has no gap here.
  const std::string notes = Item(rdi_Notes_);
  if (!notes.empty()) {
    lines.push_back(notes);
    lines.push_back("");
  }
  // Each report draws new filler bytes for the encoded block, so two reports of the same run may
  // differ there while their check values agree.
  const std::vector<std::string> rest = {
      DashHeading("General"),
      "",
      "DeviceType:  " + PadRight(Item(rdi_DeviceType_), kFieldWidth) + "   DeviceID:     " + Item(rdi_DeviceID_),
      "",
      "TestType:    " + PadRight(Item(rdi_TestType_), kFieldWidth) + "   ContainerID:  " + Item(rdi_ContainerID_),
      "",
      "RunMode:     " + PadRight(Item(rdi_RunMode_), kFieldWidth) + "   TestResult:   " +
          (Passed_() ? "PASSED" : "FAILED"),
      "",
      DashHeading("Details"),
      "",
      zGetTestDetailsText(kReportWidth),
      "",
      DashHeading("Remarks"),
      "",
      Wrapped("", strings.NoText(Item(rdi_Remarks_), "<none>"), kReportWidth),
      "",
      DashHeading("DealerInformation"),
      "",
      Wrapped("DealerName:    ", strings.NoText(Item(rdi_DealerName_), ">>> MISSING <<<"), kReportWidth),
      Wrapped("OperatorName:  ", strings.NoText(Item(rdi_OperatorName_), "<none>"), kReportWidth),
      "",
      DashHeading("SystemInformation"),
      "",
      PadRight("Testware:", kSystemLabelWidth) + Item(rdi_Testware_),
      PadRight("ControllerModel:", kSystemLabelWidth) + Item(rdi_ControllerModel_),
      PadRight("ControllerID:", kSystemLabelWidth) + ControllerIdText(Item(rdi_ControllerID_)),
      PadRight("ControllerType:", kSystemLabelWidth) + Item(rdi_ControllerType_),
      PadRight("HardwareRevisionMask:", kSystemLabelWidth) + Item(rdi_HardwareRevisionMask_),
      PadRight("TestwareRelease:", kSystemLabelWidth) + Item(rdi_TestwareRelease_),
      PadRight("ApplicationRelease:", kSystemLabelWidth) + Item(rdi_ApplicationRelease_),
      PadRight("CheckValue:", kSystemLabelWidth) + zMakeReportCheckValue(1) + "-" + zMakeReportCheckValue(2) + "-" +
          zMakeReportCheckValue(3),
      zMakeReportCheckValue(-1),
      RuleLine(),
      std::string(29, ' ') + "End of Report",
      RuleLine(),
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  return Join(lines, kCrLf);
}

}  // namespace RZ5KTest
