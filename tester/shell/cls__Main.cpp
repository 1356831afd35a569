/*
 * Builds the tester's objects, connects their events and answers them while the program runs.
 * InitializeApp_ takes makers and callbacks from parts_, loads the INI and data files, brings up
 * the bus driver, the message handler and the settings, then greets the operator. Afterwards
 * control comes back through events: the libraries and the test language fetch values from
 * iniFile_, and the end of a test resets dependent results and updates the test buttons.
 * ShellMainApp creates the shared instance and registers it as the application context.
 */
#include "tester/shell/cls__Main.h"

#include <array>

#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/Main.h"
#include "kelbus/msghandler/clsHandler.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/engine/cls_TestLanguage.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/common/ProgramFolderWrites.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_MakeReport.h"
#include "tester/engine/frm_TroubleShooting.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq1_Cables.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/cls_Test_Seq3_Ctrl_Fairch.h"
#include "tester/shell/ShellApp.h"
#include "tester/shell/ShellPrompts.h"
#include "tester/shell/clsShare_FlagFile_V100.h"
#include "tester/shell/frm_Settings.h"
#include "tester/shell/modToolbox37__Common.h"
#include "tester/shell/mod__Main.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/ui/cls_frmUtil_About.h"
#include "toolbox/ui/cls_frmUtil_PopupBox.h"

namespace RZ5KTest {
namespace {

std::shared_ptr<cls__Main>& Instance() {
  static std::shared_ptr<cls__Main> instance;
  return instance;
}

// An unset maker gives a null pointer instead of a failing call. Parts are therefore optional, and
// code that uses one has to test the pointer first, as InitializeApp_ does before it connects
// events.
template <class T>
std::shared_ptr<T> Make(const std::function<std::shared_ptr<T>()>& maker) {
  return maker ? maker() : nullptr;
}

}  // namespace

cls__Main::cls__Main() {
  // The sequences the program has; an unknown kind raises 91 when the run control asks for it.
  factories_.Sequence = [](SequenceKind kind) -> std::shared_ptr<ITestSequence> {
    switch (kind) {
      case seq_Controller_:
        return std::make_shared<cls_Test_Seq0_Controller>();
      case seq_Cables_:
        return std::make_shared<cls_Test_Seq1_Cables>();
      case seq_Relayboard_:
        return std::make_shared<cls_Test_Seq2_Relayboard>();
      case seq_ControllerFairchildIssue_:
        return std::make_shared<cls_Test_Seq3_Ctrl_Fairch>();
      default:
        return nullptr;
    }
  };
}
// The counters are attached to the message handler's event, which telh_ owns and which goes first (it is declared
// after the counters): they detach while it still exists.
cls__Main::~cls__Main() { counters_.Detach(); }

IControllerInfo* cls__Main::CTMControllerInfo() { return ctm_.get(); }

ITroubleShootingWizard* cls__Main::OfflineTroubleShootingWizard() { return troubleShooting_.get(); }

const AccessVerifier& cls__Main::Access() {
  if (!access_) access_ = std::make_shared<AccessVerifier>();
  return *access_;
}

std::shared_ptr<Toolbox37::clsUtil_IniFile> cls__Main::LoadSupportFile(const std::string& fileName,
                                                                       bool useAppFolder) {
  auto file = std::make_shared<Toolbox37::clsUtil_IniFile>();
  file->File(Utl().File()->UNC2Drive(GetSupportFilePath(fileName, useAppFolder, false)));
  file->Load();
  // A file of the program folder is saved only inside it, never through a link that leads out.
  const std::shared_ptr<const Toolbox37::detail::ConfinedFolder> folder = ProgramFolderForWrites(App().Path());
  if (folder && folder->Holds(file->File())) Toolbox37::detail::SaveWithin(*file, folder);
  return file;
}

// Expects parts_ to be filled beforehand. A missing main window raises errObjectNotSet at the
// Active_ call, while other missing parts just leave their pointers null. The steps build on each
// other, so a new one belongs after whatever it reads: files before libraries, libraries before
// settings, settings before the window and the greeting.
void cls__Main::InitializeApp_() {
  Toolbox37::hooks::BusyCursor(true);
  aboutForm_ = std::make_shared<Toolbox37::cls_frmUtil_About>();
  popupBoxSettings_ = std::make_shared<Toolbox37::cls_frmUtil_PopupBox>();
  aboutForm_->IconMouseDown.Connect(
      [this](int16_t& button, int16_t& shift, float& x, float& y) { AboutForm_IconMouseDown(button, shift, x, y); });
  popupBoxSettings_->Click.Connect([this] { PopupBox_Settings_Click(); });

  ctm_ = Make(parts_.TestMain);
  if (ctm_) ctm_->TestEnded.Connect([this] { CTM_TestEnded(); });
  tlg_ = std::make_shared<clsShareTlgRZ5KCtrl_V550>();
  tlg_->GetDevelopmentModeValues.Connect(
      [this](std::string& serialNumber, std::string& revision) { Tlg_GetDevelopmentModeValues(serialNumber, revision); });
  troubleShooting_ = Make(parts_.TroubleShooting);
  if (troubleShooting_)
    troubleShooting_->GetTransmissionStatus.Connect(
        [this](int32_t& status) { OfflineTroubleShooting_GetTransmissionStatus(status); });
  developmentOptions_.SetTroubleshootingRunner(parts_.RunOfflineTroubleshooting);
  makeReportKeybDisp_ = Make(parts_.MakeReport);
  if (makeReportKeybDisp_)
    makeReportKeybDisp_->ItemClick.Connect([this](int32_t& index) { MakeReport_KeybDisp_ItemClick(index); });
  makeReportController_ = Make(parts_.MakeReport);
  makeReportRelayboard_ = Make(parts_.MakeReport);
  reportExplorer_ = Make(parts_.ReportExplorer);

  // The application INI file asks for the program folder only with the switch, whereas the three
  // data files below request it in every case.
  iniFile_ = LoadSupportFile(App().EXEName() + ".ini", HasSwitch("/UseAppFolderIni"));
  iniFile_->TerminateApp.Connect([this] { IniFile_TerminateApp(); });
  dataFiles_[0] = LoadSupportFile("IUT_Ctl.dat", true);
  dataFiles_[1] = LoadSupportFile("IUT_Cbl.dat", true);
  dataFiles_[2] = LoadSupportFile("IUT_Rlb.dat", true);

  // The libraries load their settings from the application INI file while they initialise.
  kelbus_ = std::make_shared<Kelbus55::Main>();
  // Connected before Initialize, because a setting requested during that call would otherwise find
  // no listener. The listener dereferences iniFile_ without a test, so the INI file has to be
  // loaded by this point. The same holds for the message handler's event below.
  kelbus_->QuerySetting.Connect(
      [this](Kelbus55::cdrb_SettingID id, const std::string& name, Toolbox37::Variant& value) {
        Kelbus_QuerySetting(id, name, value);
      });
  kelbus_->Driver()->Initialize();
  kelbus_->Driver()->LineMode(Kelbus55::cdri_RS232_);
  // This hook gets a driver that is already initialised and set to RS232, and runs before the
  // message handler receives that driver.
  if (parts_.PrepareBusDriver) parts_.PrepareBusDriver(*kelbus_->Driver());

  telh_ = std::make_shared<Telh55::Main>();
  telh_->SettingRequested.Connect(
      [this](Telh55::cmhd_MsgSettingsID id, const std::string& name, Toolbox37::Variant& value) {
        Telh_SettingRequested(id, name, value);
      });
  counters_.Attach(telh_->AfterMsgExecute);
  if (parts_.AfterMsgExecute)
    telh_->AfterMsgExecute.Connect(
        [this](Telh55::cmha_TransmStatus status, Telh55::cmhb_TransmErrors, bool) { parts_.AfterMsgExecute(status); });
  // The chain is built from the bus upwards: the handler receives the initialised driver, and tlg_
  // then receives the handler.
  telh_->Handler()->Initialize(kelbus_->Driver(), "");
  tlg_->TelegramHandler_(telh_->Handler());

  // A supplied settings part replaces the form completely; LinkSettings is then not called and no
  // links are set here.
  if (parts_.Settings) {
    settings_ = parts_.Settings();
  } else {
    auto store = std::make_shared<frm_Settings>(iniFile_, kelbus_, telh_);
    SettingsLinks links;
    if (parts_.LinkSettings) parts_.LinkSettings(links);
    // These two links are assigned after LinkSettings has run, so they overwrite anything it
    // stored there and lead to this object's own methods.
    links.EnableDisableMenuItems = [this] { EnableDisableMenuItems(); };
    links.UpdateTestButtons = [this] { UpdateTestButtons(); };
    store->SetLinks(std::move(links));
    settings_ = store;
  }
  tl_ = Make(parts_.TestLanguage);
  // The test language asks the application INI file for its test parameters.
  if (auto* language = dynamic_cast<cls_TestLanguage*>(tl_.get())) {
    language->GetTestParameter.Connect([this](const std::string& type, const std::string& device,
                                              const std::string& name, Toolbox37::Variant& value, bool& confirmed) {
      TL_GetTestParameter(type, device, name, value, confirmed);
    });
    language->SaveTestParameter.Connect([this](const std::string& type, const std::string& device,
                                               const std::string& name, const Toolbox37::Variant& value,
                                               bool& confirmed) { TL_SaveTestParameter(type, device, name, value, confirmed); });
  }

  ISettings& settings = Settings();
  // The switch forces development mode off even where DesignMode would report true. The mode is
  // set before Initialize_, so it is already in place when the settings start up.
  settings.DevelopmentMode_(HasSwitch("/RunAsExe") ? false : Utl().Syst()->DesignMode(&App()));
  settings.Initialize_();
  MainWindow().Active_(true);
  MainWindow().FocusControllerTest();
  Toolbox37::hooks::BusyCursor(false);

  if (parts_.HandleFirstRun) parts_.HandleFirstRun();
  else HandleFirstRun(*iniFile_, *FirstRun(), settings);
  // Asked last and from the current settings, so a dealer name entered by then during the
  // first-run greeting keeps the question away.
  AskForDealerName();
}

void cls__Main::AskForDealerName() {
  // A name of blanks only counts as missing: "   " is trimmed to "" and the question appears.
  // Choosing Later, or closing the dialog (-1), stores nothing here, so the next start asks again
  // if the name is still empty.
  if (!Toolbox37::detail::TrimSpaces(Settings().Val_DealerName_()).empty()) return;
  Utl().Snd()->Bip(3);
  Toolbox37::hooks::MsgDlgRequest request;
  request.Caption = "Important";
  request.Icon = 32;  // question
  request.Buttons = {"&Now", "&Later"};
  request.Message =
      "'Dealer Name' is required in order to acknowledge and save reports!\n\n"
      "Would you like to enter the information now (recommended)?";
  if (ShowMessageDlg(request) == 1) Settings().Show_(1);
}

void cls__Main::EnableDisableMenuItems() {
  ISettings& settings = Settings();
  // Bench test mode first: without it the gate is not hashed at all.
  const bool visible = settings.BenchTestMode_() && Access().ServiceGateForMenu(settings.Val_DefaultOperatorName_());
  MainWindow().ServiceMenuItemsVisible(visible);
}

// The object is kept after the first call because it carries state: Detected_ stores the path that
// Acknowledge_ needs, and a fresh object would have none.
std::shared_ptr<clsShare_FlagFile_V100> cls__Main::FirstRun() {
  if (!firstRun_) firstRun_ = parts_.FirstRun ? parts_.FirstRun() : std::make_shared<clsShare_FlagFile_V100>();
  return firstRun_;
}

// Raises an error instead of handing out a null reference when it is called before InitializeApp_
// has created the settings.
ISettings& cls__Main::Settings() {
  if (!settings_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "Settings");
  return *settings_;
}

// The window is asked for on each call and the pointer is not stored, so a window that has since
// gone or been replaced is not reached through an old pointer.
IMainWindowFace& cls__Main::MainWindow() {
  IMainWindowFace* face = parts_.MainWindow ? parts_.MainWindow() : nullptr;
  if (!face) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "MainWindow");
  return *face;
}

// Made on first demand and then reused. Without a maker the result stays null, so the caller has
// to test it; a later call tries again.
frm_WarningHighPower* cls__Main::HighPowerWarning() {
  if (!highPowerWarning_) highPowerWarning_ = Make(parts_.HighPowerWarning);
  return highPowerWarning_.get();
}

frm_MRBSelect* cls__Main::MRBSelect() {
  if (!mrbSelect_) mrbSelect_ = Make(parts_.MRBSelect);
  return mrbSelect_.get();
}

void cls__Main::UpdateMain_(bool ForcedUpdate_I) {
  if (!parts_.Poll) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "UpdateMain_");
  parts_.Poll(ForcedUpdate_I);
}

void cls__Main::TL_GetTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                                    const std::string& ParameterName_I, Toolbox37::Variant& ParameterValue_O,
                                    bool& EventConfirmed_O) {
  if (!iniFile_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "TL_GetTestParameter");
  // The section name is type and device joined by an underscore: "A" and "B" read section "A_B".
  // TL_SaveTestParameter builds the name the same way, and the two must stay alike or saved values
  // are not found again.
  ParameterValue_O = iniFile_->GetValue(TestTypeName_I + "_" + TestDeviceName_I, ParameterName_I,
                                        Toolbox37::Variant(int32_t{10}), Toolbox37::INI_IsNumeric_,
                                        Toolbox37::Variant(int32_t{1}), Toolbox37::Variant(int32_t{99999}));
  EventConfirmed_O = true;
}

void cls__Main::TL_SaveTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                                     const std::string& ParameterName_I, const Toolbox37::Variant& ParameterValue_I,
                                     bool& EventConfirmed_O) {
  if (!iniFile_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "TL_SaveTestParameter");
  iniFile_->PutValue(TestTypeName_I + "_" + TestDeviceName_I, ParameterName_I, ParameterValue_I);
  EventConfirmed_O = true;
}

void cls__Main::OfflineTroubleShooting_GetTransmissionStatus(int32_t& TransmissionStatus_O) {
  if (!tlg_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "OfflineTroubleShooting_GetTransmissionStatus");
  // The poll is stopped while a test run shows the wizard: the main loop's query reopens a port that was lost.
  if (parts_.PresenceQuery) {
    // A failed presence query reports cmha_Error_ without looking at CommStatus_; the status is
    // read only after a successful one. Without the hook, the device query is sent first and the
    // status read after it.
    TransmissionStatus_O = parts_.PresenceQuery() ? CommStatus_() : static_cast<int32_t>(Telh55::cmha_Error_);
    return;
  }
  tlg_->Tlg_DeviceInfo_Query_(0);
  TransmissionStatus_O = CommStatus_();
}

void cls__Main::MakeReport_KeybDisp_ItemClick(int32_t ItemIndex_I) {
  if (ItemIndex_I != 0) return;
  if (!parts_.KeybDispItemChecked) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "MakeReport_KeybDisp");
  // The note belongs to item 0 alone and appears when a click leaves it checked, not when it is
  // cleared.
  if (!parts_.KeybDispItemChecked(0)) return;
  Utl().Snd()->Bip(1);
  Toolbox37::hooks::MsgBox("NOTE:  'OTHER' IS RESERVED FOR REPORTING RARE AND UNUSUAL PROBLEMS\n"
                           "NOT COVERED BY THE NORMAL KEYBOARD/DISPLAY TESTS.\n\n" +
                               std::string(46, ' ') + "--- IMPORTANT ---\n\n"
                               "EACH CASE WILL BE INVESTGATED INDIVIDUALLY CONCERNING WARRANTY CLAIMS.\n",
                           Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbExclamation, "Make Report");
}

void cls__Main::Kelbus_QuerySetting(Kelbus55::cdrb_SettingID, const std::string& SettingName_I,
                                    Toolbox37::Variant& Value_O) {
  Value_O = iniFile_->GetValue("KelbusDriver", SettingName_I);
}

void cls__Main::Telh_SettingRequested(Telh55::cmhd_MsgSettingsID, const std::string& SettingName_I,
                                      Toolbox37::Variant& Value_O) {
  Value_O = iniFile_->GetValue("MessageHandler", SettingName_I);
}

void cls__Main::Tlg_GetDevelopmentModeValues(std::string& SerialNumber_O, std::string& HardwareRevision_O) {
  // With the options inactive both outputs stay as the caller passed them. With them active the
  // serial number is replaced, but the revision only if one is forced.
  if (!developmentOptions_.OptionsActive()) return;
  SerialNumber_O = developmentOptions_.ForcedControllerID_();
  if (developmentOptions_.IsForcedHardwareRevision_())
    HardwareRevision_O = std::to_string(developmentOptions_.ForcedHardwareRevision_());
}

// Position 1 stands for the cables test and any other value for the relay board. Needs ctm_ to be
// set, which CTM_TestEnded checks before calling.
void cls__Main::ResetTestResult(int32_t chainPosition) {
  MainWindow().RestoreTestStatus(chainPosition);
  const auto& log = chainPosition == 1 ? ctm_->TestLog_InUnitTest_Cables : ctm_->TestLog_InUnitTest_Relayboard;
  if (log) log->New_();
  MainWindow().TestReportVisible(chainPosition, false);
}

void cls__Main::CTM_TestEnded() {
  ISettings& settings = Settings();
  if (ctm_ && !settings.BenchTestMode_() && !settings.DevelopmentMode_()) {
    // The tests form a chain of controller, cables, relay board, and a result counts only while
    // the ones before it have passed. A failed controller test resets positions 1 and 2; a passed
    // controller with failed cables resets just position 2. Bench test and development mode leave
    // the results alone.
    if (!ctm_->TestLog_InUnitTest_Controller_Std->Passed_()) {
      ResetTestResult(1);
      ResetTestResult(2);
    } else if (!ctm_->TestLog_InUnitTest_Cables->Passed_()) {
      ResetTestResult(2);
    }
  }
  // Comes after the resets, because the button states are worked out from the logs those have just
  // renewed.
  UpdateTestButtons();
}

void cls__Main::UpdateTestButtons() {
  if (!parts_.TestButtons) return;  // no main window with test buttons
  ISettings& settings = Settings();
  const bool free = settings.BenchTestMode_() || settings.DevelopmentMode_();
  const bool controller = ctm_ && ctm_->TestLog_InUnitTest_Controller_Std->Passed_();
  const bool cables = ctm_ && ctm_->TestLog_InUnitTest_Cables->Passed_();
  // With the controller passed, the cables failed and neither free mode on, this passes true and
  // false. In a free mode both are true whatever the logs say.
  parts_.TestButtons(controller || free, (controller && cables) || free);
}

void cls__Main::IniFile_TerminateApp() { EndApp(kExitRefused); }

void cls__Main::PopupBox_Settings_Click() {
  if (parts_.PopupFileMenu) parts_.PopupFileMenu();
}

void cls__Main::AboutForm_IconMouseDown(int16_t, int16_t Shift_I, float, float) {
  // Without a stored developer password the gesture offers nothing.
  if (Shift_I != 7 || !Access().HasKey(AccessKey::DeveloperPassword)) return;
  if (DeveloperLoginPassed()) Settings().DevelopmentMode_(true);
}

// The instance is stored only once its constructor has finished, so the constructor must not call
// this function: it would find Instance() still empty and start building another object.
cls__Main& ShellMainApp() {
  if (!Instance()) {
    Instance() = std::make_shared<cls__Main>();
    SetAppContext(Instance());
  }
  return *Instance();
}

void ResetShellMainAppForTest() {
  // The context is cleared first so that it does not lead to the object while that is being
  // released. If no instance was made, the context is left as it is.
  if (Instance()) SetAppContext(nullptr);
  Instance().reset();
}

}  // namespace RZ5KTest
