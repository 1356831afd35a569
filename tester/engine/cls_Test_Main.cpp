/*
 * Holds the objects a test run shares and selects the right one for a given test type. The test
 * logs are created with the object, whereas sequences, run windows, report viewer and print
 * preview are created on their first read and then reused. The lookups by test type are plain
 * switches that raise on a type they do not cover, so a new test type has to be added to each of
 * them.
 */
#include "tester/engine/cls_Test_Main.h"

#include "tester/common/TesterError.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/frm_TestFinish.h"
#include "tester/engine/frm_TestLogDetails.h"
#include "tester/engine/frm_TestProgress.h"
#include "tester/engine/frm_UserResponse.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace RZ5KTest {

cls_Test_Main::cls_Test_Main()
    : TestLog_InUnitTest_Controller_Std(std::make_shared<cls_TestLog>()),
      TestLog_InUnitTest_Cables(std::make_shared<cls_TestLog>()),
      TestLog_InUnitTest_Relayboard(std::make_shared<cls_TestLog>()),
      TestLog_ManualTest_KeyboardDisplay(std::make_shared<cls_TestLog>()),
      TestLog_InUnitTest_Controller_FairchildIssue(std::make_shared<cls_TestLog>()) {}

// Defined here because the header only forward-declares the window classes it holds in unique
// pointers, and deleting them needs the complete types. The includes of frm_TestFinish.h and
// frm_TestLogDetails.h serve this even though no other code here uses them.
cls_Test_Main::~cls_Test_Main() = default;

std::shared_ptr<ITestSequence> cls_Test_Main::Sequence(SequenceKind kind) {
  // Fills the slot only while it is empty. A sequence assigned through a setter is therefore
  // returned instead of a factory one, and assigning null makes the next read create a new one.
  if (!seq_[kind]) seq_[kind] = MainApp().Factories().CreateSequence(kind);
  return seq_[kind];
}

// The slots follow SequenceKind, not the test type numbers: there are four slots for five test
// types, and none of these accessors serves the manual keyboard/display test.
std::shared_ptr<ITestSequence> cls_Test_Main::TestSeq_Controller() { return Sequence(seq_Controller_); }
std::shared_ptr<ITestSequence> cls_Test_Main::TestSeq_Cables() { return Sequence(seq_Cables_); }
std::shared_ptr<ITestSequence> cls_Test_Main::TestSeq_Relayboard() { return Sequence(seq_Relayboard_); }
std::shared_ptr<ITestSequence> cls_Test_Main::TestSeq_Controller_FairchildIssue() {
  return Sequence(seq_ControllerFairchildIssue_);
}

// Ownership stays with this object; callers get a reference and must not delete the window.
frm_TestProgress& cls_Test_Main::TestProgress() {
  if (!testProgress_) testProgress_ = std::make_unique<frm_TestProgress>();
  return *testProgress_;
}

frm_UserResponse& cls_Test_Main::UserResponse() {
  if (!userResponse_) userResponse_ = std::make_unique<frm_UserResponse>();
  return *userResponse_;
}

// The caller shares ownership, so a viewer it still holds stays alive when the setter puts another
// in its place.
std::shared_ptr<IReportViewer> cls_Test_Main::ReportView() {
  if (!reportView_) reportView_ = MainApp().Factories().CreateReportViewer();
  return reportView_;
}

std::shared_ptr<IPrintPreview> cls_Test_Main::PrintReport() {
  if (!printReport_) printReport_ = MainApp().Factories().CreatePrintPreview();
  return printReport_;
}

std::string cls_Test_Main::GetTestControllerInfo_Misc_(int32_t InfoID_I) const {
  // The negative case is tested before the cast to size_t below, which would turn -1 into a huge
  // index.
  if (InfoID_I < 0 || InfoID_I >= static_cast<int32_t>(controllerInfo_.size()))
    Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "GetTestControllerInfo_Misc_");
  return controllerInfo_[static_cast<size_t>(InfoID_I)];
}

std::shared_ptr<cls_TestLog> cls_Test_Main::GetTestLogObject_(int32_t TestTypeID_I) const {
  switch (TestTypeID_I) {
    case ctt_InUnitTest_Controller_: return TestLog_InUnitTest_Controller_Std;
    case ctt_InUnitTest_Cables_: return TestLog_InUnitTest_Cables;
    case ctt_InUnitTest_Relayboard_: return TestLog_InUnitTest_Relayboard;
    case ctt_ManualTest_KeyboardDisplay_: return TestLog_ManualTest_KeyboardDisplay;
    case ctt_InUnitTest_Controller_FairchildIssue_: return TestLog_InUnitTest_Controller_FairchildIssue;
    // No return follows the switch, so this relies on RaiseSwErr not returning.
    default: RaiseSwErr("105754");
  }
}

std::shared_ptr<Toolbox37::clsUtil_IniFile> cls_Test_Main::GetTestDataFileObject_(int32_t TestTypeID_I) const {
  switch (TestTypeID_I) {
    case ctt_InUnitTest_Controller_:
    case ctt_InUnitTest_Controller_FairchildIssue_: return MainApp().TestDataFile_InUnitTest_Controller();
    case ctt_InUnitTest_Cables_: return MainApp().TestDataFile_InUnitTest_Cables();
    case ctt_InUnitTest_Relayboard_: return MainApp().TestDataFile_InUnitTest_Relayboard();
    // The manual keyboard/display test ends up here although GetTestLogObject_ accepts it, so code
    // that handles every type must leave it out before asking for a data file.
    default: RaiseSwErr("105803");
  }
}

std::string cls_Test_Main::GetTestTypeStr_(int32_t TestTypeID_I) const {
  switch (TestTypeID_I) {
    case ctt_InUnitTest_Controller_:
    case ctt_InUnitTest_Cables_:
    case ctt_InUnitTest_Relayboard_:
    case ctt_InUnitTest_Controller_FairchildIssue_:
      // The setting is read anew each time, so a caller that needs one wording for a whole run
      // must keep the text.
      return MainApp().Settings().BenchTestMode_() ? "Bench Test" : "In-Unit Test";
    case ctt_ManualTest_KeyboardDisplay_: return "Manual Keyboard/Display Test";
    default: RaiseSwErr("115609");
  }
}

std::string cls_Test_Main::GetTestDeviceStr_(int32_t TestTypeID_I) const {
  switch (TestTypeID_I) {
    case ctt_InUnitTest_Controller_:
    case ctt_ManualTest_KeyboardDisplay_:
    // Type 4 is reported as a controller test although it follows a relay board test, in line with
    // its use of the controller's data file.
    case ctt_InUnitTest_Controller_FairchildIssue_: return "Controller";
    case ctt_InUnitTest_Cables_: return "Cables";
    case ctt_InUnitTest_Relayboard_: return "Relayboard";
    default: RaiseSwErr("115334");
  }
}

}  // namespace RZ5KTest
