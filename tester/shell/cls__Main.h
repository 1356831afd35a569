// cls__Main: the application controller. Its one instance (MainApp, installed as the tester's application
// context) owns every long-lived object of the program and builds them in a fixed order at start-up
// (InitializeApp_). The objects whose classes other parts of the shell and the engine build come in through
// ShellParts (a part left empty leaves its variable empty); the main window is a program-wide object of its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tester/common/AppContext.h"
#include "tester/common/CommStatusCounters.h"
#include "tester/common/frm_DebugOptions.h"
#include "tester/shell/AccessFile.h"
#include "tester/shell/frm_DevelopmentModeOptions.h"

class QWidget;

namespace Toolbox37 {
class cls_frmUtil_About;
class cls_frmUtil_PopupBox;
}  // namespace Toolbox37
namespace Kelbus55 {
class Main;
enum cdrb_SettingID : int32_t;
}  // namespace Kelbus55
namespace Telh55 {
class Main;
enum cmhd_MsgSettingsID : int32_t;
}  // namespace Telh55

namespace Kelbus55 {
class clsDriver;
}

namespace RZ5KTest {

struct SettingsLinks;

class frm_ReportExplorer;
class clsShare_FlagFile_V100;
class frm__Main;
class FrontPanelPage;

// The makers of the objects that other parts of the program build.
struct ShellParts {
  std::function<std::shared_ptr<cls_Test_Main>()> TestMain;
  std::function<std::shared_ptr<frm_TroubleShooting>()> TroubleShooting;
  std::function<std::shared_ptr<frm_MakeReport>()> MakeReport;  // called three times: three separate windows
  std::function<std::shared_ptr<frm_ReportExplorer>()> ReportExplorer;
  std::function<std::shared_ptr<ISettings>()> Settings;
  std::function<std::shared_ptr<ITestLanguage>()> TestLanguage;
  std::function<std::shared_ptr<frm_WarningHighPower>()> HighPowerWarning;  // on first use
  std::function<std::shared_ptr<frm_MRBSelect>()> MRBSelect;               // on first use
  std::function<std::shared_ptr<clsShare_FlagFile_V100>()> FirstRun;        // on first use
  // The program-wide main window (its face).
  std::function<IMainWindowFace*()> MainWindow;
  // First-run handling (flag file, defaults, welcome), run once by InitializeApp_.
  std::function<void()> HandleFirstRun;
  // The periodic controller poll (UpdateMain_).
  std::function<void(bool forcedUpdate)> Poll;
  // The main loop's handler of the message handler's AfterMsgExecute (the transmission status).
  std::function<void(int32_t transmStatus)> AfterMsgExecute;
  // The main loop's presence query for the troubleshooting wizard (a lost port reopened first, a port failure
  // taken by the loop); false when the port is held closed. Without it the wizard's answer sends the query itself.
  std::function<bool()> PresenceQuery;
  // The keyboard/display page, built into the main window's page 1 while the window loads.
  std::function<std::unique_ptr<FrontPanelPage>(frm__Main& window, QWidget* page)> FrontPanel;
  // What the main window's buttons start in the test engine: a test run, a report action (0 save as, 1 print,
  // 2 view) of a test type, the log details of a test type; and the report explorer with the general report
  // folder and the default save-as folder.
  std::function<void(int32_t testType)> RunTest;
  std::function<void(int32_t action, int32_t testType)> ReportAction;
  std::function<void(int32_t testType)> ShowTestLogDetails;
  std::function<void(const std::string& reportFolder, const std::string& saveAsFolder)> ShowReportExplorer;
  // Runs the offline troubleshooting wizard modally and returns its report text.
  std::function<std::string()> RunOfflineTroubleshooting;
  // Whether an item of the keyboard/display report form is ticked now (its ItemChecked_).
  std::function<bool(int32_t itemIndex)> KeybDispItemChecked;
  // The main window's test buttons cmdTestCables_InUnitTest and cmdTestRelayboard_InUnitTest enabled or not.
  std::function<void(bool cablesEnabled, bool relayboardEnabled)> TestButtons;
  // Shows the main window's File menu mnuFile as a pop-up menu at the mouse position.
  std::function<void()> PopupFileMenu;
  // Fills the settings store's links to the main window (timer, port label, signs, view mode) when
  // InitializeApp_ makes the store.
  std::function<void(SettingsLinks& links)> LinkSettings;
  // Runs on the bus driver once InitializeApp_ has set it up, before the settings store opens it (a test puts its
  // in-process transport there).
  std::function<void(Kelbus55::clsDriver& driver)> PrepareBusDriver;
};

class cls__Main : public IAppContext {
 public:
  cls__Main();
  ~cls__Main() override;
  cls__Main(const cls__Main&) = delete;
  cls__Main& operator=(const cls__Main&) = delete;

  // Before InitializeApp_.
  void SetParts(ShellParts parts) { parts_ = std::move(parts); }
  ShellParts& Parts() { return parts_; }
  // The verifier of the access file (read from the installed file on first need unless one is given).
  void SetAccessVerifier(std::shared_ptr<const AccessVerifier> verifier) { access_ = std::move(verifier); }
  const AccessVerifier& Access();

  // Builds the program's objects in their order (hourglass; about box and settings pop-up; test main,
  // telegram set, troubleshooting; three report forms; report explorer; application INI; the three test data
  // files; bus driver in RS-232 mode; message handler on it; the handler to the telegram set; settings and test
  // language; development mode; settings initialised; main window active, focus on the controller test;
  // default pointer; first run; the dealer-name prompt).
  void InitializeApp_();
  // Shows the Tools menu's service entries exactly when the default operator name (trimmed, upper-cased) passes
  // the service gate and bench test mode is on.
  void EnableDisableMenuItems();

  // The public variables.
  std::shared_ptr<clsShare_FlagFile_V100> FirstRun();
  std::shared_ptr<ISettings> SettingsObject() const { return settings_; }
  std::shared_ptr<Toolbox37::clsUtil_IniFile> IniFile() const { return iniFile_; }
  std::shared_ptr<Kelbus55::Main> Kelbus() const { return kelbus_; }
  std::shared_ptr<Telh55::Main> Telh() const { return telh_; }
  std::shared_ptr<Toolbox37::cls_frmUtil_About> AboutForm() const { return aboutForm_; }
  std::shared_ptr<Toolbox37::cls_frmUtil_PopupBox> PopupBox_Settings() const { return popupBoxSettings_; }
  std::shared_ptr<Toolbox37::cls_frmUtil_PopupBox> PopupBox_LineStatus() const { return nullptr; }  // never created
  std::shared_ptr<frm_MakeReport> MakeReport_Controller() const { return makeReportController_; }
  std::shared_ptr<frm_MakeReport> MakeReport_Relayboard() const { return makeReportRelayboard_; }
  std::shared_ptr<frm_ReportExplorer> ReportExplorer() const { return reportExplorer_; }
  frm_DevelopmentModeOptions& DevelopmentModeOptionsWindow() { return developmentOptions_; }

  // IAppContext.
  ISettings& Settings() override;
  IDevelopmentModeOptions& DevelopmentModeOptions() override { return developmentOptions_; }
  IDebugOptions& DebugOptionsDialog() override { return debugOptions_; }
  IMainWindowFace& MainWindow() override;
  ObjectFactories& Factories() override { return factories_; }
  ITestLanguage* TL() override { return tl_.get(); }
  clsShareTlgRZ5KCtrl_V550* Tlg() override { return tlg_.get(); }
  cls_Test_Main* CTM() override { return ctm_.get(); }
  IControllerInfo* CTMControllerInfo() override;
  ITroubleShootingWizard* OfflineTroubleShootingWizard() override;
  frm_TroubleShooting* OfflineTroubleShooting() override { return troubleShooting_.get(); }
  frm_WarningHighPower* HighPowerWarning() override;
  frm_MRBSelect* MRBSelect() override;
  frm_MakeReport* MakeReport_KeybDisp() override { return makeReportKeybDisp_.get(); }
  std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_InUnitTest_Controller() override { return dataFiles_[0]; }
  std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_InUnitTest_Cables() override { return dataFiles_[1]; }
  std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_InUnitTest_Relayboard() override { return dataFiles_[2]; }
  void UpdateMain_(bool ForcedUpdate_I) override;
  int32_t CommStatus_() override { return counters_.CommStatus_(); }
  int32_t CommStatusCounters(int32_t CounterID_I) override { return counters_.Count(CounterID_I); }
  void TL_GetTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                           const std::string& ParameterName_I, Toolbox37::Variant& ParameterValue_O,
                           bool& EventConfirmed_O) override;
  void TL_SaveTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                            const std::string& ParameterName_I, const Toolbox37::Variant& ParameterValue_I,
                            bool& EventConfirmed_O) override;
  void OfflineTroubleShooting_GetTransmissionStatus(int32_t& TransmissionStatus_O) override;
  void MakeReport_KeybDisp_ItemClick(int32_t ItemIndex_I) override;

  // The host answers to the libraries' and the windows' events (connected by InitializeApp_).
  // [KelbusDriver] / [MessageHandler] SettingName_I, no default and no check.
  void Kelbus_QuerySetting(Kelbus55::cdrb_SettingID SettingID_I, const std::string& SettingName_I,
                           Toolbox37::Variant& Value_O);
  void Telh_SettingRequested(Telh55::cmhd_MsgSettingsID SettingID_I, const std::string& SettingName_I,
                             Toolbox37::Variant& Value_O);
  // Only while the development-mode options window is active: its forced controller ID and, when forced, its
  // hardware revision; otherwise both outputs stay as passed.
  void Tlg_GetDevelopmentModeValues(std::string& SerialNumber_O, std::string& HardwareRevision_O);
  // Unless bench test or development mode is on, a test of the chain controller -> cables -> relay board that
  // has not passed resets the results after it; then UpdateTestButtons.
  void CTM_TestEnded();
  // Ends the program without saving the INI file.
  void IniFile_TerminateApp();
  void PopupBox_Settings_Click();
  // Shift, Ctrl and Alt held (7): the developer login; passed, development mode on.
  void AboutForm_IconMouseDown(int16_t Button_I, int16_t Shift_I, float X_I, float Y_I);
  // Cables test enabled when the controller test passed, relay board when both passed; bench test and
  // development mode enable both.
  void UpdateTestButtons();

 private:
  std::shared_ptr<Toolbox37::clsUtil_IniFile> LoadSupportFile(const std::string& fileName, bool useAppFolder);
  void AskForDealerName();
  // Chain position 1 (cables) or 2 (relay board): status panel, test log and report toolbar back to their start.
  void ResetTestResult(int32_t chainPosition);

  ShellParts parts_;
  ObjectFactories factories_;
  std::shared_ptr<const AccessVerifier> access_;
  RZ5KTest::CommStatusCounters counters_;
  frm_DebugOptions debugOptions_;
  frm_DevelopmentModeOptions developmentOptions_;

  std::shared_ptr<clsShare_FlagFile_V100> firstRun_;
  std::shared_ptr<ISettings> settings_;
  std::shared_ptr<frm_WarningHighPower> highPowerWarning_;
  std::shared_ptr<frm_MRBSelect> mrbSelect_;
  std::shared_ptr<ITestLanguage> tl_;
  std::shared_ptr<Telh55::Main> telh_;
  std::shared_ptr<Kelbus55::Main> kelbus_;
  std::shared_ptr<Toolbox37::clsUtil_IniFile> iniFile_;
  std::shared_ptr<frm_MakeReport> makeReportRelayboard_;
  std::shared_ptr<Toolbox37::cls_frmUtil_PopupBox> popupBoxSettings_;
  std::shared_ptr<frm_MakeReport> makeReportKeybDisp_;
  std::shared_ptr<cls_Test_Main> ctm_;
  std::shared_ptr<frm_MakeReport> makeReportController_;
  std::shared_ptr<frm_ReportExplorer> reportExplorer_;
  std::shared_ptr<Toolbox37::cls_frmUtil_About> aboutForm_;
  std::shared_ptr<clsShareTlgRZ5KCtrl_V550> tlg_;
  std::shared_ptr<frm_TroubleShooting> troubleShooting_;
  std::array<std::shared_ptr<Toolbox37::clsUtil_IniFile>, 3> dataFiles_;  // controller, cables, relay board
};

// The program's application controller (created on first use, installed as the application context).
cls__Main& ShellMainApp();
// Tests: drops the controller (the next ShellMainApp() makes a fresh one) and the installed context.
void ResetShellMainAppForTest();

}  // namespace RZ5KTest
