// The report side of the run control: the status display of a test, the controller's display, the general
// information of a run, the report data confirmation with the automatic save, the report toolbar's actions, the
// log details and the manual keyboard/display report.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/Paths.h"
#include "tester/common/ProgramFolderWrites.h"
#include "tester/common/ProgramVersion.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/detail/ReportFields.h"
#include "tester/engine/frm_MakeReport.h"
#include "tester/engine/frm_TestFinish.h"
#include "tester/engine/frm_TestLogDetails.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__String.h"

namespace RZ5KTest {

namespace hooks = Toolbox37::hooks;

namespace {

// Passed as the source of the file errors raised while saving, from the direct write, the program
// folder and "Save As" alike.
constexpr const char* kSaveSource = "Save Report";

// Panel colours (0x00BBGGRR).
constexpr int32_t kRunningColor = 0x00FFFF;   // yellow
constexpr int32_t kCancelledColor = 0x0080FF; // orange
// Shown when the controller passed its own test but the verdict must wait for the relayboard test
// and the re-test after it.
constexpr int32_t kPendingColor = 0xFFFF00;   // cyan
constexpr int32_t kPassedColor = 0x00FF00;    // green
constexpr int32_t kFailedColor = 0x0000FF;    // red

// An ID made of spaces counts as missing, so the operator is asked for it and the report shows
// "N/A" in its place.
bool IsBlank(const std::string& text) { return Toolbox37::detail::TrimSpaces(text).empty(); }

// The status panel and report toolbar of a test type.
int32_t PanelIndex(int32_t testType) {
  // The controller test and its re-test share panel 0, so the re-test's result replaces "Result
  // Pending" there. The relayboard is type-mapped to panel 2 and the manual report to 3. Any other
  // type raises before a panel is touched.
  switch (testType) {
    case ctt_InUnitTest_Controller_:
    case ctt_InUnitTest_Controller_FairchildIssue_: return 0;
    case ctt_InUnitTest_Cables_: return 1;
    case ctt_InUnitTest_Relayboard_: return 2;
    case ctt_ManualTest_KeyboardDisplay_: return 3;
    default: RaiseSwErr("094950");
  }
}

void SetPanel(int32_t index, int32_t color, const char* caption) {
  IMainWindowFace& face = MainApp().MainWindow();
  face.TestStatusBackColor(index, color);
  face.TestStatusCaption(index, caption);
}

// Turns a missing telegram object into a platform error that the callers can report, so the code
// below can use the reference without a null check.
clsShareTlgRZ5KCtrl_V550& Tlg() {
  clsShareTlgRZ5KCtrl_V550* tlg = MainApp().Tlg();
  if (!tlg) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "Tlg");
  return *tlg;
}

// Tells the operator and returns normally, so the caller goes on as after a save. The description
// goes into the box unchanged.
void SaveFailed(const std::string& description) {
  Utl().Snd()->Bip(3, 0);
  hooks::MsgBox("Could not save report!\n\n\"" + description + "\"", hooks::mbOKOnly | hooks::mbCritical,
                "Error - Save Report");
}

// A new report file: created only when the name is free (O_EXCL), the whole text written and synced. A file that
// could not be written whole is removed again. Failures raise their platform file error.
void CreateReportFile(const std::string& path, std::string_view bytes) {
  const std::string native = Toolbox37::detail::NativePath(path);
  // O_EXCL makes the call fail if another program took the name after it was picked as free, so an
  // existing report is never overwritten here. That failure raises before the cleanup below, which
  // therefore removes only a file this call created.
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Toolbox37::detail::RaiseFileError(errno, path, kSaveSource);
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop continues from what is done: with 1000
    // bytes and a first write of 600, the next one starts at offset 600 and asks for 400. An
    // interrupted call is repeated and does not count as an error.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Writing succeeds once the data is in the system's cache, so a full or failing disk may show up
  // only at the sync or the close. Both are checked for that reason, and the first error is the
  // one reported.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(native.c_str());
    Toolbox37::detail::RaiseFileError(err, path, kSaveSource);
  }
}

// True when the path names a file directly inside the folder.
bool LiesDirectlyIn(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  // Both paths are normalized as text, without looking at the disk, so ".." steps are resolved
  // before the comparison. With the folder /data/Reports, the path /data/Reports/../x.txt becomes
  // /data/x.txt, whose parent is /data, and the answer is false.
  const fs::path file = fs::path(Toolbox37::detail::NativePath(path)).lexically_normal();
  fs::path dir = fs::path(Toolbox37::detail::NativePath(folder)).lexically_normal();
  // "/data/Reports/" has an empty last part after normalizing and would never equal the parent of
  // a file. Taking its parent gives "/data/Reports". A bare root has no relative path and is left
  // as it is.
  if (dir.has_relative_path() && !dir.has_filename()) dir = dir.parent_path();  // a trailing "/"
  const fs::path name = file.filename();
  // A file in a subfolder fails too, because its parent is the subfolder and not the folder
  // itself.
  return !name.empty() && name != "." && name != ".." && file.parent_path() == dir;
}

}  // namespace

// Created at the first use and then kept, so later calls reuse the same form. ShowTestLogDetails_
// must therefore clear it before filling it.
frm_TestLogDetails& cls_Test_Main::TestLogDetailsDlg() {
  if (!testLogDetailsDlg_) testLogDetailsDlg_ = std::make_unique<frm_TestLogDetails>();
  return *testLogDetailsDlg_;
}

frm_TestFinish& cls_Test_Main::TestFinish() {
  if (!testFinish_) testFinish_ = std::make_unique<frm_TestFinish>();
  return *testFinish_;
}

// Builds prefix, device ID and verdict: a passed controller test whose ID part is 1234 gives
// InUnit_Cont_1234_P.txt, a failed one ends in _F.txt. The name reads the log, so the device ID
// must be stored there first. Two runs of one device with the same verdict get the same name, and
// the automatic save looks for a free variant of it.
std::string cls_Test_Main::GetDefaultReportFileName_(int32_t TestTypeID_I) const {
  const char* prefix = nullptr;
  switch (TestTypeID_I) {
    case ctt_InUnitTest_Controller_:
    case ctt_InUnitTest_Controller_FairchildIssue_: prefix = "InUnit_Cont_"; break;
    case ctt_InUnitTest_Cables_: prefix = "InUnit_Cbl_"; break;
    case ctt_InUnitTest_Relayboard_: prefix = "InUnit_MRB_"; break;
    case ctt_ManualTest_KeyboardDisplay_: prefix = "Manual_Keyb-Disp_"; break;
    default: RaiseSwErr("215132");
  }
  const std::shared_ptr<cls_TestLog> log = GetTestLogObject_(TestTypeID_I);
  const std::string deviceId = log->ReportData_(rdi_DeviceID_).value_or("");
  return prefix + detail::ReportNamePart(deviceId) + (log->Passed_() ? "_P" : "_F") + ".txt";
}

// Fills the report fields that come from the settings, the program and the controller's
// identification. The fields the operator enters are added later by zConfirmReportDataAndSave. It
// runs after the log is finished and before the report is offered.
void cls_Test_Main::zApplyGeneralInformationToTestLog(int32_t TestType_I) {
  const std::shared_ptr<cls_TestLog> log = GetTestLogObject_(TestType_I);
  auto info = [this](int32_t id) { return GetTestControllerInfo_Misc_(id); };
  auto infoOrNA = [&](int32_t id) { return IsBlank(info(id)) ? std::string("N/A") : info(id); };

  if (TestType_I == ctt_InUnitTest_Relayboard_) {
    // A relayboard result rests on a good controller and good cables. The note names each of the
    // two that has no passed log, and no note is written when both passed.
    const bool controllerPassed = TestLog_InUnitTest_Controller_Std->Passed_();
    const bool cablesPassed = TestLog_InUnitTest_Cables->Passed_();
    if (!controllerPassed || !cablesPassed) {
      std::string warning = "WARNING - REPORT NOT ACCEPTABLE FOR WARRANTY CLAIM!";
      if (!controllerPassed) warning += "\n - Controller not tested or failed in test.";
      if (!cablesPassed) warning += "\n - Cables not tested or failed in test.";
      log->ReportData_(rdi_Notes_, warning);
    }
  }
  std::string device = GetTestDeviceStr_(TestType_I);
  // For the types that test the controller itself, the model text is appended when known: a device
  // string D and a model M give "D - M". Cables and relayboard keep the plain device string.
  if ((TestType_I == ctt_InUnitTest_Controller_ || TestType_I == ctt_ManualTest_KeyboardDisplay_ ||
       TestType_I == ctt_InUnitTest_Controller_FairchildIssue_) &&
      !IsBlank(info(0)))
    device += " - " + info(0);
  log->ReportData_(rdi_DeviceType_, device);
  ISettings& settings = MainApp().Settings();
  // Packs both switches into one number: 0 for neither, 1 for bench test, 2 for development, 3 for
  // both.
  const int32_t runMode = (settings.DevelopmentMode_() ? 2 : 0) + (settings.BenchTestMode_() ? 1 : 0);
  log->ReportData_(rdi_RunMode_, runMode);
  log->ReportData_(rdi_TestType_, GetTestTypeStr_(TestType_I));
  log->ReportData_(rdi_Testware_, std::string(kAppTitle) + " V" + std::to_string(kAppMajor) + "." +
                                      std::to_string(kAppMinor) + "." + std::to_string(kAppRevision));
  log->ReportData_(rdi_ControllerModel_, infoOrNA(0));
  log->ReportData_(rdi_ControllerInfo_, infoOrNA(1));
  log->ReportData_(rdi_ControllerID_, infoOrNA(5));
  log->ReportData_(rdi_TestwareRelease_, infoOrNA(7));
  log->ReportData_(rdi_ApplicationRelease_, infoOrNA(8));
  // Without a readable type name, the report shows item 4 behind a question mark, so a value of 7
  // there gives "? (7)".
  log->ReportData_(rdi_ControllerType_, IsBlank(info(2)) ? "? (" + info(4) + ")" : info(2));
  log->ReportData_(rdi_HardwareRevisionMask_, infoOrNA(3));
}

// Called twice per test, with 0 before the sequence and 1 after it. The second call takes the
// outcome from the log, so the sequence must have closed the log by then. Panel, controller LCD,
// sound and report toolbar are switched together here. A failed test also leads straight to the
// report data form.
void cls_Test_Main::zShowTestStatus(int32_t Status_I, int32_t TestType_I) {
  const int32_t index = PanelIndex(TestType_I);
  IMainWindowFace& face = MainApp().MainWindow();
  if (Status_I == 0) {
    // While the re-test is pending, a start leaves panel, LCD and toolbar as they are. A new
    // controller test clears the flag before it gets here.
    if (PerformFairchildIssueTest) return;
    Utl().Snd()->Play(Toolbox37::cmia_Notify_);
    SetPanel(index, kRunningColor, "Testing...");
    zShowResultOnControllerLcd("TEST RUNNING", TestType_I, 1);
    face.TestReportVisible(index, false);
    return;
  }
  if (Status_I != 1) RaiseSwErr("200009");
  // The toolbar stays hidden for a cancelled or pending test and comes back only in the finished
  // branch below.
  face.TestReportVisible(index, false);
  const std::shared_ptr<cls_TestLog> log = GetTestLogObject_(TestType_I);
  switch (log->Finish_()) {
    // A log still in progress means the sequence returned without closing it, so there is no
    // result to show. The error goes up to the guard in RunTest_, which closes the run.
    case ctlb_TestInProgress_: throw Toolbox37::Error(kTesterError, "zSystem", "Test ended incorrectly!");
    case ctlb_Cancelled_:
      zShowResultOnControllerLcd("TEST CANCELLED", TestType_I, 4);
      SetPanel(index, kCancelledColor, "Cancelled");
      Utl().Snd()->Play(Toolbox37::cmia_Error_);
      hooks::PumpMessages();
      return;
    case ctlb_Finished_:
      // The caller sets the flag before this call when a passed controller still needs the
      // re-test. No report is offered yet, and the verdict is shown by a later call.
      if (TestType_I == ctt_InUnitTest_Controller_ && PerformFairchildIssueTest) {
        zShowResultOnControllerLcd("RESULT PENDING", TestType_I, 6);
        SetPanel(index, kPendingColor, "Result Pending");
        hooks::PumpMessages();
        return;
      }
      // Must come before the toolbar appears and before the save in the failed branch, since both
      // use the report text built from these fields.
      zApplyGeneralInformationToTestLog(TestType_I);
      face.TestReportVisible(index, true);
      if (log->Passed_()) {
        zShowResultOnControllerLcd("TEST PASSED", TestType_I, 2);
        SetPanel(index, kPassedColor, "Passed");
        Utl().Snd()->Play(Toolbox37::cmia_OK_);
      } else {
        zShowResultOnControllerLcd("TEST FAILED", TestType_I, 3);
        SetPanel(index, kFailedColor, "Failed");
        // Only a failure asks for the report data at once. After a pass, the operator is asked
        // when choosing an action on the toolbar.
        zConfirmReportDataAndSave(TestType_I, "Test Finish - ", 1);
      }
      hooks::PumpMessages();
      return;
    default: RaiseSwErr("105854");
  }
}

void cls_Test_Main::zShowResultOnControllerLcd(const std::string& Text_I, int32_t TestType_I, int32_t Code_I) {
  clsShareTlgRZ5KCtrl_V550& tlg = Tlg();
  Toolbox37::clsUtil__String& strn = *Utl().Strn();
  tlg.Tlg_LcdBacklight_Command_(255);
  // All four lines are blanked first, because the device line is sent without padding and longer
  // old text could remain behind it.
  for (int32_t line = 0; line < 4; ++line) tlg.Tlg_LcdWrite_Command_(line, std::string(20, ' '));
  tlg.Tlg_LcdWrite_Command_(0, strn.TextFix(Toolbox37::cusb_Center_, Text_I, 20));
  tlg.Tlg_LcdWrite_Command_(1, std::string(20, '='));
  tlg.Tlg_LcdWrite_Command_(2, "  " + GetTestDeviceStr_(TestType_I));
  tlg.Tlg_LcdWrite_Command_(3, strn.MakeFixedWidth("  " + GetTestTypeStr_(TestType_I), 19));
  struct Leds {
    int32_t code;
    std::array<int32_t, 5> segments;
    int32_t dots;
  };
  // Each entry holds the code, the five values for the LED write and the dots value. Code 5 has no
  // entry, so the table is searched by code and not indexed.
  static constexpr std::array<Leds, 5> kCodes{{{1, {16, 25, 27, 22, 16}, 0},
                                               {2, {24, 10, 5, 5, 16}, 0},
                                               {3, {15, 10, 1, 21, 16}, 0},
                                               {4, {12, 10, 22, 17, 16}, 4},
                                               {6, {24, 14, 22, 13, 16}, 4}}};
  for (const Leds& leds : kCodes)
    if (leds.code == Code_I) {
      const auto& s = leds.segments;
      tlg.Tlg_LedWrite2_Command_(true, s[0], s[1], s[2], s[3], s[4], leds.dots, 255);
      return;
    }
  // Reached only for a code without an entry. The LCD text has already been sent by then.
  RaiseSwErr("105903");
}

// Asks for the operator's data, stores it in the log and writes the report into the report folder.
// True means that the operator cancelled and nothing was stored. False means the data was stored,
// even when the file could not be written, so callers may go on to save elsewhere, print or view.
bool cls_Test_Main::zConfirmReportDataAndSave(int32_t TestType_I, const std::string& CaptionPrefix_I,
                                              int32_t SoundID_I) {
  std::string deviceId;
  std::string containerId;
  bool deviceRequired = false;
  bool containerRequired = false;
  switch (TestType_I) {
    case ctt_InUnitTest_Controller_:
    case ctt_ManualTest_KeyboardDisplay_:
    case ctt_InUnitTest_Controller_FairchildIssue_:
      deviceId = GetTestControllerInfo_Misc_(5);
      deviceRequired = IsBlank(deviceId);
      containerId = GetTestControllerInfo_Misc_(6);
      containerRequired = IsBlank(containerId);
      break;
    case ctt_InUnitTest_Cables_:
      // Cables have no ID to read. These fixed texts fill both fields, and neither is required.
      deviceId = "xxxxxxxx";
      containerId = "XXXXxxxxxxx";
      break;
    case ctt_InUnitTest_Relayboard_:
      // The relayboard's own ID cannot be read, so the operator must always enter it. The
      // container ID comes from the controller and is asked for only when blank.
      deviceRequired = true;
      containerId = GetTestControllerInfo_Misc_(6);
      containerRequired = IsBlank(containerId);
      break;
    default: RaiseSwErr("215833");
  }
  const std::shared_ptr<cls_TestLog> log = GetTestLogObject_(TestType_I);
  const bool passed = log->Passed_();
  ISettings& settings = MainApp().Settings();
  frm_TestFinish& form = TestFinish();
  form.Show_(passed ? 1 : 0,
             CaptionPrefix_I + GetTestDeviceStr_(TestType_I) + (passed ? " Passed " : " Failed in ") +
                 GetTestTypeStr_(TestType_I),
             deviceRequired, containerRequired, deviceId, containerId, settings.Val_DefaultOperatorName_(),
             settings.Val_DealerName_(), SoundID_I);
  // Leaving before the first field is stored keeps the log as it was, so a later action asks
  // again.
  if (form.CancelPressed_()) return true;
  // The fields are stored before the file is named and written, because the name contains the
  // device ID and the text contains them all.
  log->ReportData_(rdi_DeviceID_, form.GetDataField_(0));
  log->ReportData_(rdi_ContainerID_, form.GetDataField_(1));
  log->ReportData_(rdi_Remarks_, form.GetDataField_(4));
  log->ReportData_(rdi_DealerName_, form.GetDataField_(3));
  log->ReportData_(rdi_OperatorName_, form.GetDataField_(2));

  const std::string folder = settings.Val_GeneralReportFolder_();
  try {
    // With a report of the same name already present, a free variant is taken, so earlier reports
    // of the device are kept.
    const std::string path =
        Utl().File()->MakeFileNameDuplicate(JoinPath(folder, GetDefaultReportFileName_(TestType_I)), "(0)");
    // The name comes partly from operator text: it must stay inside the report folder.
    if (!LiesDirectlyIn(path, folder)) Toolbox37::RaisePlatform(Toolbox37::errPathFileAccess, kSaveSource);
    // In the program folder (its Reports folder) the report is made from the folder the start checked, never
    // through a link that leads out of it.
    const std::shared_ptr<const Toolbox37::detail::ConfinedFolder> programFolder = KeptProgramFolder();
    if (programFolder && programFolder->Holds(path))
      programFolder->CreateNewFile(path, log->ReportText_(), kSaveSource);
    else
      CreateReportFile(path, log->ReportText_());
    // Set only after the write succeeded. Printing later uses this path to choose the folder of
    // its PDF file.
    log->ReportData_(rdi_ReportPath_, path);
  } catch (const Toolbox37::Error& error) {
    SaveFailed(error.Description());
  }
  return false;
}

// Actions are 0 for save as, 1 for print and 2 for view. Saving and printing insist on confirmed
// report data, while viewing lets the operator go on without it.
void cls_Test_Main::ReportAction_(int32_t ActionID_I, int32_t TestType_I) {
  const std::shared_ptr<cls_TestLog> log = GetTestLogObject_(TestType_I);
  if (!log->ReportStatus_(0)) {
    hooks::MsgBox("Test report is not available!", hooks::mbOKOnly | hooks::mbInformation, "Note");
    return;
  }
  if (ActionID_I < 0 || ActionID_I > 2) RaiseSwErr("191547");
  if (ActionID_I == 0 || ActionID_I == 1) {
    if (!log->ReportStatus_(1)) {
      Utl().Snd()->Bip(2, 0);
      const int32_t answer = hooks::MsgBox(
          std::string("You must confirm/enter report data before you can ") + (ActionID_I == 0 ? "save " : "print ") +
              "a valid report!     \n\nPress 'OK' to confirm/enter report data or press 'Cancel' to abort.",
          hooks::mbOKCancel | hooks::mbQuestion, "Test Report");
      if (answer != hooks::mrOK) return;
      // Only a cancelled form stops the action. If the automatic save failed, the operator can
      // still save the report under another name or print it.
      if (zConfirmReportDataAndSave(TestType_I, "", 0)) return;
    }
  }
  switch (ActionID_I) {
    case 0: {
      SaveFileRequest request;
      request.InitialFolder = MainApp().Settings().Val_DefaultSaveReportAsFolder_();
      request.FileName = GetDefaultReportFileName_(TestType_I);
      request.DialogTitle = "Save Report As";
      request.DefaultExt = "txt";
      request.Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
      const std::optional<std::string> chosen = MainApp().MainWindow().ShowSave(request);
      if (!chosen) return;
      // The chosen path may be anywhere, and its existence is checked here before writing. A "No"
      // ends the action without opening the dialog again.
      if (Utl().File()->FileExists(*chosen)) {
        Utl().Snd()->Bip(3, 0);
        const int32_t answer = hooks::MsgBox("File does already exist!          \n\nOverwrite?",
                                             hooks::mbYesNo | hooks::mbExclamation, "Save Report As");
        if (answer != hooks::mrYes) return;
      }
      // A write error is shown, not passed on to the toolbar's handler; the old file stays whole.
      try {
        Toolbox37::detail::SaveFileSafely(*chosen, log->ReportText_(), kSaveSource);
      } catch (const Toolbox37::Error& error) {
        SaveFailed(error.Description());
      }
      return;
    }
    case 1: {
      const std::shared_ptr<IPrintPreview> preview = PrintReport();
      preview->Text_(log->ReportText_());
      preview->DocumentName_(GetDefaultReportFileName_(TestType_I));
      // The PDF file goes beside the saved report; a report not saved yet has the report folder of the settings.
      const std::optional<std::string> saved = log->ReportData_(rdi_ReportPath_);
      preview->DocumentFolder_(saved && !saved->empty() ? Utl().File()->GetParentFolderName(*saved)
                                                        : MainApp().Settings().Val_GeneralReportFolder_());
      preview->Show_();
      return;
    }
    default: {
      // Cable reports are shown without the question. For the others, "Yes" opens the data form
      // first, "No" shows the report as it stands, and "Cancel" shows nothing.
      if (TestType_I != ctt_InUnitTest_Cables_ && !log->ReportStatus_(1)) {
        const int32_t answer = hooks::MsgBox(
            "Test report is not complete!\n\nPress 'Yes' to confirm/enter required report data or        \n"
            "press 'No' to view current contents.",
            hooks::mbYesNoCancel | hooks::mbQuestion, "Test Report");
        if (answer == hooks::mrCancel) return;
        if (answer == hooks::mrYes && zConfirmReportDataAndSave(TestType_I, "", 0)) return;
      }
      ReportView()->Show_(log->ReportText_());
      return;
    }
  }
}

// Copies the log's execution records into the details form, one row per record in log order. A log
// without records gives an empty list under the usual title.
void cls_Test_Main::ShowTestLogDetails_(int32_t TestType_I) {
  frm_TestLogDetails& details = TestLogDetailsDlg();
  // The form is reused between calls, so without this the rows of the last test shown would stay
  // above the new ones.
  details.ClearAll_();
  const std::shared_ptr<cls_TestLog> log = GetTestLogObject_(TestType_I);
  for (int32_t i = 0; i < log->ItemCount_Execution_(); ++i) {
    const auto record = log->GetItem_Execution_(i);
    std::string result;
    switch (record->udc_TestResult) {
      case 0: result = "Passed"; break;
      case 1: result = "Failed"; break;
      case 2: result = "Offline"; break;
      default: result = "System error"; break;  // the test system's own fault (3)
    }
    details.AddItem_({record->str_TestID, result, record->str_UserResponse, record->str_TestCaption,
                      record->str_TestDescription, record->str_TestDetails, record->str_ErrorDescription,
                      record->str_ErrorAdvice, record->str_TestValues, record->str_InternalRemarks});
  }
  details.Show_("Test Log Details  -  " + GetTestTypeStr_(TestType_I) + " / " + GetTestDeviceStr_(TestType_I));
}

// Builds a finished log from the operator's checklist instead of a test sequence, then follows the
// same path as a failed test: general information, report data, save. Cancelling the checklist
// leaves the previous log and its toolbar untouched.
void cls_Test_Main::zMakeReport_KeybDisp() {
  frm_MakeReport* checklist = MainApp().MakeReport_KeybDisp();
  if (!checklist) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "MakeReport_KeybDisp");
  checklist->Show_("Make Report - Keyboard/Display Tests", "Please indicate which test failed.",
                   {"LED test failed", "LCD test failed", "Contrast test failed", "Backlight test failed",
                    "Keyboard test failed"});
  if (checklist->CancelPressed_()) return;
  const int32_t index = PanelIndex(ctt_ManualTest_KeyboardDisplay_);
  // The toolbar is hidden while the log is rebuilt, so no action can reach a half-filled report.
  MainApp().MainWindow().TestReportVisible(index, false);
  const std::shared_ptr<cls_TestLog> log = TestLog_ManualTest_KeyboardDisplay;
  log->New_();
  for (int32_t i = 0; i < checklist->ItemCount_(); ++i) {
    if (!checklist->ItemChecked_(i)) continue;
    const std::string text = checklist->ItemText_(i);
    std::string error = "Operator selected: " + text;
    if (i == 0) error += " => \"" + checklist->OtherText_() + "\"";
    // The test ID follows the item's place in the list, not the order of ticking: the third item,
    // i = 2, gives 30210.0003. Items left unticked leave gaps in the numbers.
    log->AddItem_("30210.000" + std::to_string(i + 1), "Manual keybord/display test", "Error-option: " + text, "", 1,
                  error, "", "", "", "");
  }
  log->Finish_(ctlb_Finished_);
  zApplyGeneralInformationToTestLog(ctt_ManualTest_KeyboardDisplay_);
  // The answer is not needed: if the form was cancelled, the toolbar still appears, and its save
  // and print actions ask for the data again.
  zConfirmReportDataAndSave(ctt_ManualTest_KeyboardDisplay_, "", 0);
  MainApp().MainWindow().TestReportVisible(index, true);
}

}  // namespace RZ5KTest
