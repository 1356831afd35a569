// The run frame, the test items, "TSysErr.log" and the parameter events of the test language.
#include "tester/engine/cls_TestLanguage.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/AppContext.h"
#include "tester/common/SystemErrorLog.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/detail/TestLanguageParts.h"
#include "tester/engine/frm_TestProgress.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__String.h"

namespace RZ5KTest {
namespace {

using detail::RunControl;
using Toolbox37::Variant;

// Runs the frame of a test: opening it, declaring items, logging system errors and closing it.
// InitializeTest_ has to come first, because it sets the test type, the log and the data file
// session that the later calls work on. New_ then fills item_ for each evaluation, SetAllDone_
// finishes the log, and TerminateTest_ closes the session. The stored item count goes in and out
// through two events, and a listener must confirm each one or an error is raised.
constexpr char kUniqueTestsCount[] = "UniqueTests_Count";

// A TestID as text: numbers with the general number text and "." always, leading blanks removed.
std::string TestIDText(const Variant& id) {
  std::string text;
  switch (id.VarType()) {
    case Toolbox37::vbDouble: text = Toolbox37::GeneralNumberText(id.ToDouble()); break;
    case Toolbox37::vbSingle: text = Toolbox37::GeneralNumberText(static_cast<float>(id.ToDouble())); break;
    default: text = id.ToString(); break;
  }
  // Only leading blanks go, so "  4.2 " becomes "4.2 ". An ID of blanks alone becomes empty, which
  // RequireItem treats as no declared item.
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

cls_Test_Main& detail::RunControl() {
  cls_Test_Main* ctm = MainApp().CTM();
  if (!ctm) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_TestLanguage");
  return *ctm;
}

clsShareTlgRZ5KCtrl_V550& detail::CommandSet() {
  clsShareTlgRZ5KCtrl_V550* tlg = MainApp().Tlg();
  if (!tlg) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_TestLanguage");
  return *tlg;
}

cls_TestLanguage::cls_TestLanguage() : dataHandler_(std::make_shared<cls_TestDataFileHandler>()) { ConnectHandler(); }

// The connected lambda holds this, and the handler is shared and may outlive this object, so the
// connection has to end here.
cls_TestLanguage::~cls_TestLanguage() { dataHandler_->SignalSystemError.Disconnect(signalConnection_); }

void cls_TestLanguage::ConnectHandler() {
  signalConnection_ = dataHandler_->SignalSystemError.Connect([this](const std::string& message, bool& confirmed) {
    // Logging comes first: if it raises, the message is not marked as confirmed.
    AddTestSystemError(message);
    confirmed = true;
  });
}

cls_TestDataFileHandler& cls_TestLanguage::TestDataHandler() { return *dataHandler_; }

void cls_TestLanguage::TestDataHandler(std::shared_ptr<cls_TestDataFileHandler> value) {
  // Checked before anything is disconnected, so a refused call leaves the old handler connected.
  // The old connection must then be dropped before ConnectHandler overwrites its number.
  if (!value) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "TestDataHandler");
  dataHandler_->SignalSystemError.Disconnect(signalConnection_);
  dataHandler_ = std::move(value);
  ConnectHandler();
}

cls_TestLog& cls_TestLanguage::Log() const {
  if (!log_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_TestLanguage");
  return *log_;
}

std::string cls_TestLanguage::TypeText() const { return RunControl().GetTestTypeStr_(testType_); }
std::string cls_TestLanguage::DeviceText() const { return RunControl().GetTestDeviceStr_(testType_); }

// Adds up two running counters. Callers compare the sum with commErrorBaseline_, so only the
// increase matters.
int32_t cls_TestLanguage::CommErrorCount() const {
  return MainApp().CommStatusCounters(1) + MainApp().CommStatusCounters(2);
}

void cls_TestLanguage::AddNotification(const std::string& Notification_I) {
  Log().ReportData_(rdi_Notes_, Variant(Notification_I));
}

void cls_TestLanguage::AddTestSystemError(const std::string& Text_I) {
  const std::string path = MainApp().Settings().FileLocation_(0);
  std::string lines;
  // The heading depends on the flag, which is set only after a successful write. If the first
  // write fails, the next attempt therefore brings the heading again.
  if (!testSystemError_) lines += SystemErrorLogHeading(DeviceText() + "/" + TypeText());
  lines += SystemErrorLogLine(Text_I);
  if (const int err = AppendToExistingFile(path, lines))
    Toolbox37::Raise(kTesterError, "AddTestSystemError",
                     "Could not log testsystem-error (" +
                         std::to_string(Toolbox37::detail::FileErrorNumber(err, Toolbox37::detail::NativePath(path))) +
                         ")!");
  testSystemError_ = true;
}

void cls_TestLanguage::New_(const Variant& TestID, const std::string& TestCaption, const std::string& TestDescription,
                            const std::string& TestDetails, int32_t UserResponseOption,
                            const std::string& ErrorDescription, const std::string& ErrorAdvice) {
  // Item lists its fields in another order than the parameters: the error texts come before the
  // response option. The handler then changes item_ in place, so the evaluation sees the replaced
  // texts.
  item_ = Item{TestIDText(TestID), TestCaption,      TestDescription, TestDetails,
               ErrorDescription,   ErrorAdvice,      UserResponseOption};
  dataHandler_->StoreAndReplace_NewParams(item_.testID, item_.caption, item_.description, item_.details,
                                          item_.responseOption, &item_.errorDescription, &item_.errorAdvice);
}

void cls_TestLanguage::InitializeTest_(int32_t TestType_I, const std::string&, const std::string&) {
  testType_ = TestType_I;
  ForgetRunOutputs();  // whatever ended the run before, nothing of it is kept
  cls_Test_Main& ctm = RunControl();
  log_ = ctm.GetTestLogObject_(TestType_I);
  dataHandler_->OpenSession_(ctm.GetTestDataFileObject_(TestType_I));
  log_->New_();

  auto& strings = *Utl().Strn();
  Variant count(int32_t{0});
  bool confirmed = false;
  GetTestParameter.Raise(strings.StrReplace(TypeText(), " ", ""), strings.StrReplace(DeviceText(), " ", ""),
                         std::string(kUniqueTestsCount), count, confirmed);
  if (!confirmed) Toolbox37::Raise(kTesterError, "zSystem", "Event not confirmed!");
  // A stored count of 0 still gives the progress window a maximum of 1.
  const int32_t maximum = std::max(count.ToLong(), int32_t{1});

  ctm.TestProgress().Show_(0, TypeText(), "Testing " + DeviceText() + "...", true, 0, maximum, false);
  // Taken when the run opens, so that communication errors from before it are not charged to the
  // first item.
  commErrorBaseline_ = CommErrorCount();
  Delay(0.3);
}

void cls_TestLanguage::SetAllDone_(bool CancelSave_I) {
  Log().Finish_(ctlb_Finished_);
  // The count stored earlier then stays as it is. Otherwise a run with 12 counted items gives the
  // next run a progress maximum of 12.
  if (CancelSave_I) return;
  auto& strings = *Utl().Strn();
  const Variant count = Log().Info_(6);
  bool confirmed = false;
  SaveTestParameter.Raise(strings.StrReplace(TypeText(), " ", ""), strings.StrReplace(DeviceText(), " ", ""),
                          std::string(kUniqueTestsCount), count, confirmed);
  if (!confirmed) Toolbox37::Raise(kTesterError, "SetAllDone_", "Event not comfirmed!");
}

void cls_TestLanguage::TerminateTest_() {
  // Outputs and expectations are forgotten and the window is closed before the log is checked, so
  // both happen even when the check raises.
  ForgetRunOutputs();
  RunControl().TestProgress().Quit_();
  Toolbox37::hooks::PumpMessages();
  if (Log().Finish_() == ctlb_TestInProgress_) Toolbox37::Raise(kTesterError, "zSystem", "Test ended incorrectly!");
  dataHandler_->CloseSession_();
}

void cls_TestLanguage::ShowWarning_(bool Show_I) { RunControl().TestProgress().ShowWarning_(Show_I); }

}  // namespace RZ5KTest
