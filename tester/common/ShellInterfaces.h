// What the test engine and the sequences use of the application shell, as interfaces the shell implements:
// the settings, the development-mode options, the debug options, the report viewer, the print preview and
// the face of the main window. Nothing here includes the shell.
#pragma once

#include <QIcon>

#include <cstdint>
#include <optional>
#include <string>

namespace RZ5KTest {

// The settings store (frm_Settings) as the engine reads it.
class ISettings {
 public:
  virtual ~ISettings() = default;
  // The relay board is tested on the bench with the test kit instead of in a unit.
  virtual bool BenchTestMode_() = 0;
  virtual bool DevelopmentMode_() = 0;
  // 0: the test-system error log, the support-file folder joined with "TSysErr.log"; any other identifier
  // raises 20000 "SW-Err 105521" (source "FileLocation_").
  virtual std::string FileLocation_(int32_t FileID_I) = 0;
  virtual std::string Val_DefaultSaveReportAsFolder_() = 0;
  // The general report folder, without a trailing "/".
  virtual std::string Val_GeneralReportFolder_() = 0;
  virtual std::string Val_DefaultOperatorName_() = 0;
  virtual std::string Val_DealerName_() = 0;

  // What the application controller does with the store at start-up.
  virtual void DevelopmentMode_(bool value) = 0;
  // The main window's mode signs switch the modes off.
  virtual void BenchTestMode_(bool value) = 0;
  // The view mode (0 functional test, 1 keyboard/display test): stored and applied to the main window.
  virtual void Val_ViewMode_(int32_t value) = 0;
  // Reads the stored settings into the store (and through it into the main window and the libraries).
  virtual void Initialize_() = 0;
  // Shows the settings dialog on a tab (1 the dealer and operator page).
  virtual void Show_(int32_t Tab_I) = 0;
};

// The development-mode options window (frm_DevelopmentModeOptions).
class IDevelopmentModeOptions {
 public:
  virtual ~IDevelopmentModeOptions() = default;
  // True from the window's loading until the operator closes it and confirms leaving development mode.
  virtual bool OptionsActive() = 0;
  // The selection of each test: 0 "Normal", 1 "Force Passed", 2 "Force Failed".
  virtual int32_t TestExecution_ControllerTest() = 0;
  virtual int32_t TestExecution_CableTest() = 0;
  virtual int32_t TestExecution_RelayboardTest() = 0;
};

// The option-button groups of the debug options window, and the texts of their buttons.
enum DebugOptionGroup : int32_t {
  dbg_ForceTestResult_ = 0,  // optForceTestResult 0..4
  dbg_Delays_ = 1,           // optDelays 0..3
  dbg_UserResponse_ = 2,     // optUserResponse 0..2
  dbg_ControllerModel_ = 3,  // optControllerModel 0..3
};

// The debug options window (frm_DebugOptions), as the test language uses it.
class IDebugOptions {
 public:
  virtual ~IDebugOptions() = default;
  // Shows the window modally; returns when the operator has answered.
  virtual void Show_() = 0;
  // True when the last showing ended with "&Cancel Test" (or the window's close box).
  virtual bool CancelPressed_() = 0;
  // The index of the selected option button of a group.
  virtual int32_t SelectedOption(DebugOptionGroup group) = 0;
  // The check box "Single Step Excution".
  virtual bool SingleStepExcution() = 0;
};

// The report viewer (frm_ViewReport).
class IReportViewer {
 public:
  virtual ~IReportViewer() = default;
  // Shows the text modally; returns when the window is closed.
  virtual void Show_(const std::string& ReportText_I) = 0;
};

// The print preview (frmSharePrintControl_V120).
class IPrintPreview {
 public:
  virtual ~IPrintPreview() = default;
  virtual void Text_(const std::string& value) = 0;
  // The document's file name (no folder), from which the name offered for a PDF file is made; it goes with the
  // next showing, as the text does.
  virtual void DocumentName_(const std::string& name) { (void)name; }
  // The document's folder, in which the PDF file printer's file dialog opens; it goes with the next showing too.
  virtual void DocumentFolder_(const std::string& folder) { (void)folder; }
  // Shows the preview modally (the operator prints from there).
  virtual void Show_() = 0;
};

// A save-file question of the main window's file dialog (cdlMain).
struct SaveFileRequest {
  std::string InitialFolder;
  std::string FileName;
  std::string DialogTitle;
  std::string DefaultExt;  // without the "."
  std::string Filter;      // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"
};

// The main window as the engine touches it.
class IMainWindowFace {
 public:
  virtual ~IMainWindowFace() = default;
  // pnlLineStatus: hidden while the troubleshooting wizard runs.
  virtual void LineStatusVisible(bool visible) = 0;
  // pnlTestStatus(index), index 0 controller, 1 cables, 2 relay board: back colour (0x00BBGGRR) and caption.
  virtual void TestStatusBackColor(int32_t index, int32_t color) = 0;
  virtual void TestStatusCaption(int32_t index, const std::string& caption) = 0;
  // Put back the colour and caption the panel had when the window was loaded.
  virtual void RestoreTestStatus(int32_t index) = 0;
  // tlbTestReport(index), index 0 controller, 1 cables, 2 relay board, 3 keyboard/display report.
  virtual void TestReportVisible(int32_t index, bool visible) = 0;
  // cdlMain's save question: the chosen path, or nothing when the operator cancelled.
  virtual std::optional<std::string> ShowSave(const SaveFileRequest& request) = 0;
  // A picture of imlIcons ("SignalStop", "CommFail1", "StopSign").
  virtual QIcon Icon(const std::string& key) = 0;

  // What the application controller does with the main window at start-up and when the settings change.
  // Active_: true starts the window's poll timer and lets it serve the operator.
  virtual void Active_(bool value) = 0;
  // The input focus to the controller test button cmdTestController_InUnitTest.
  virtual void FocusControllerTest() = 0;
  // The Tools menu's service entries: the separator mnu_Sep_Tools_2 and mnuTools_ControllerProductionMasterReset.
  virtual void ServiceMenuItemsVisible(bool visible) = 0;
};

}  // namespace RZ5KTest
