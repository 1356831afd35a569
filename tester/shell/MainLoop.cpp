/*
 * Polls the controller and shows on the main window whether it answers. A poll begins with a
 * presence query; the outcome of a telegram arrives through Telh_AfterMsgExecute, which updates
 * the line status and may set refreshPending_, and only then does UpdateMain_ read that flag and
 * decide whether to run Identify. A serial-port failure thrown by a query goes through
 * TakePortFailure to PortFailed, which sets reopenPending_, so that the next poll starts with
 * Reopen. The functions at the end create one window and one loop on first use and enter them
 * among the shell's parts.
 */
#include "tester/shell/MainLoop.h"

#include <QTimer>
#include <QToolBar>
#include <QPushButton>

#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/SystemErrorLog.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterUtl.h"
#include "tester/common/AppContext.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/shell/KeyboardDisplayPage.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frm_Settings.h"
#include "tester/shell/frm__Main.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ListView.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/clsUtil_ControlsDefaults.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;

// A colour of red, green and blue as the 0x00BBGGRR long.
constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }

// The list's text colour after a full identification, 0x00404040 as a long. RestoreListColor takes
// it back when a query fails, so the colour tells whether the values shown are current.
constexpr int32_t kListIdentified = Rgb(64, 64, 64);
constexpr uint8_t kPresenceQuery = 0;
constexpr uint8_t kFullQuery = 13;

struct LineStatusLook {
  int32_t status;
  const char* caption;
  int32_t blinkOn;
  int32_t blinkOff;
  bool refreshOnChange;
};

// The two colours of a row alternate from telegram to telegram: offline goes between 0x000000FF
// and 0x00C0C0FF. The online row requests no refresh because the loss before it already did, and
// that request stays pending until an identification succeeds.
constexpr LineStatusLook kLineStatus[] = {
    {Telh55::cmha_Online_, "Online", Rgb(0, 192, 0), Rgb(0, 255, 0), false},
    {Telh55::cmha_Offline_, "Offline", Rgb(255, 0, 0), Rgb(255, 192, 192), true},
    {Telh55::cmha_Error_, "Connecting...", Rgb(255, 255, 0), Rgb(192, 192, 0), true},
};

// Gives null for a status without a row; Telh_AfterMsgExecute turns that into an error before it
// uses the pointer.
const LineStatusLook* LookOf(int32_t status) {
  for (const LineStatusLook& look : kLineStatus)
    if (look.status == status) return &look;
  return nullptr;
}

// The information rows: caption and device-information value.
struct InfoRow {
  const char* caption;
  int32_t value;
};
constexpr InfoRow kInfoRows[] = {{"Controller Model", 5}, {"Controller Type", 10}, {"Controller ID", 2},
                                 {"Container ID", 9},     {"Testware Release", 1}, {"Application Release", 4},
                                 {"HW Revision Mask", 8}};

// The serial control's failures of a port that went away under the poll (an unplugged adapter, a peer gone).
bool IsPortFailure(int32_t number) {
  // These numbers matter only for errors out of a telegram. Reopen catches every Toolbox37::Error
  // itself, so a failed open needs no entry here.
  return number == Toolbox37::errDeviceIO || number == Toolbox37::comSetCommStateFailed ||
         number == Toolbox37::comNoOpen;
}

// The program's main loop once it has been made (the keyboard/display page looks at it without making it).
MainLoop*& MadeMainLoop() {
  static MainLoop* loop = nullptr;
  return loop;
}

}  // namespace

// For display only: MainLoop compares and keeps the raw ID. An ID of 12345678 is shown as
// 1234-5678, and an empty type with raw type 7 as "? (7)".
std::string ControllerInfoText(int32_t valueID, const std::string& value, const std::string& rawType) {
  if (valueID == 2) return Toolbox37::Format(Variant(value), "@@@@-@@@@");
  if (valueID == 5 && value.empty()) return "Error/Unknown";
  if (valueID == 10 && value.empty()) return "? (" + rawType + ")";
  return value;
}

// The window is held by reference and must outlive the loop. Any of the link functions may be
// empty, as each use tests for that first, but without a telegram object UpdateMain_ and
// PresenceQuery raise an error.
MainLoop::MainLoop(frm__Main& window, MainLoopLinks links) : window_(window), links_(std::move(links)) {}

void MainLoop::RestoreListColor() {
  // Only the colour is reset; the texts of the last identification stay in the list.
  window_.CtrlDef().Restore_SpecificControlSingleProperty(window_.lsvControllerInfo(), "ForeColor");
}

void MainLoop::PortFailed() {
  // The lost port has produced no status of its own here, so the error status is passed in by
  // hand. This shows "Connecting..." and, when the status is a change, requests a new
  // identification for when the line is back.
  Telh_AfterMsgExecute(Telh55::cmha_Error_);
  RestoreListColor();
  if (auto driver = links_.Driver ? links_.Driver() : nullptr) {
    try {
      driver->Open_(false);
    } catch (const Toolbox37::Error&) {
      // A port that is gone may refuse its close as well; it is opened afresh at the next poll.
    }
    // Set even when the close failed, so that no query is sent until Reopen has succeeded. Without
    // a driver there is nothing to reopen and the flag keeps its value.
    reopenPending_ = true;
  }
}

bool MainLoop::Reopen() {
  auto driver = links_.Driver ? links_.Driver() : nullptr;
  // The flag stays set, so a driver that appears later is opened by the next poll.
  if (!driver) return false;
  try {
    driver->Open_(true);
  } catch (const Toolbox37::Error& e) {
    // Repeated at each failed attempt, which also keeps the panel blinking while no telegrams are
    // sent.
    Telh_AfterMsgExecute(Telh55::cmha_Error_);
    TellReopenFailure("The serial port could not be opened again:\n" + e.Description());
    return false;
  }
  reopenPending_ = false;
  // Forgetting the old reason matters for the log: if the port is lost again later and fails for
  // the same reason, that counts as new and is logged again.
  TellReopenFailure("");
  return true;
}

void MainLoop::TellReopenFailure(const std::string& reason) {
  // An attempt is made at each poll, so without this test a port that stays away would add the
  // same entry to the log every time.
  if (reason == reopenFailure_) return;
  reopenFailure_ = reason;
  // The caption stays "Connecting..."; the panel's tip says why, and each new reason goes into the log once.
  window_.pnlLineStatus()->setToolTip(QString::fromStdString(reason));
  if (reason.empty() || !links_.SystemErrorLog) return;
  std::string entry = SystemErrorLogHeading("Serial port");
  for (const std::string& line : Toolbox37::detail::SplitLines(reason))
    if (!line.empty()) entry += SystemErrorLogLine(line);
  AppendToExistingFile(links_.SystemErrorLog(), entry);
}

void MainLoop::UpdateMain_(bool ForcedUpdate_I) {
  clsShareTlgRZ5KCtrl_V550* tlg = links_.Tlg ? links_.Tlg() : nullptr;
  if (!tlg) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "UpdateMain_");
  // Must come before the query, which would otherwise go to a port that PortFailed has closed. A
  // failed attempt ends this poll.
  if (reopenPending_ && !Reopen()) return;
  try {
    // Sent even when a full query follows: its status may set refreshPending_ through
    // Telh_AfterMsgExecute, so the flag must not be read before this call.
    if (tlg->Tlg_DeviceInfo_Query_(kPresenceQuery) != 0) {
      RestoreListColor();
      return;
    }
    if (!ForcedUpdate_I && !refreshPending_) return;
    // Cleared only when the identification and all the commands after it succeeded. Otherwise a
    // pending refresh is tried again at the next poll; a forced one that fails does not set the
    // flag by itself.
    if (Identify(*tlg)) refreshPending_ = false;
  } catch (const Toolbox37::Error& e) {
    // Only the serial control's own failures mean a lost port; anything else is a fault of the program.
    if (!TakePortFailure(e)) throw;
  }
}

bool MainLoop::PresenceQuery() {
  clsShareTlgRZ5KCtrl_V550* tlg = links_.Tlg ? links_.Tlg() : nullptr;
  if (!tlg) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "PresenceQuery");
  if (reopenPending_ && !Reopen()) return false;
  try {
    // The result is ignored on purpose: true means that the query went out, not that the
    // controller answered.
    tlg->Tlg_DeviceInfo_Query_(kPresenceQuery);
  } catch (const Toolbox37::Error& e) {
    if (!TakePortFailure(e)) throw;
    return false;
  }
  return true;
}

bool MainLoop::TakePortFailure(const Toolbox37::Error& error) {
  // On false nothing has been changed, and the callers in this class rethrow the original error.
  if (!IsPortFailure(error.Number())) return false;
  PortFailed();
  return true;
}

bool MainLoop::Identify(clsShareTlgRZ5KCtrl_V550& tlg) {
  Toolbox37::hooks::BusyCursor(true);
  const int32_t result = tlg.Tlg_DeviceInfo_Query_(kFullQuery);
  Toolbox37::hooks::BusyCursor(false);
  if (result != 0) {
    RestoreListColor();
    return false;
  }
  // The model is stored ahead of the commands below, and the production master reset later chooses
  // its routine by this setting.
  tlg.Config_ControllerModel_(tlg.Tlg_DeviceInfo_Val_ControllerModel_());
  const std::string id = tlg.Tlg_DeviceInfo_Value_(2).ToString();

  Toolbox37::ui::ListView* list = window_.lsvControllerInfo();
  for (const InfoRow& row : kInfoRows) {
    const std::string text = ControllerInfoText(row.value, tlg.Tlg_DeviceInfo_Value_(row.value).ToString(),
                                                row.value == 10 ? tlg.Tlg_DeviceInfo_Value_(11).ToString() : "");
    // The caption is also the key by which the row is found, so a text changed in kInfoRows must
    // be changed in the list as well.
    list->SetItemText(list->FindItem(row.caption), 1, text);
  }
  Toolbox37::ui::SetProperty(list, "ForeColor", Variant(kListIdentified));
  list->viewport()->update();

  if (id != controllerID_) {
    // An empty controllerID_ means that no controller was identified before, so there are no
    // results to forget. Reconnecting the same controller keeps its results, since the ID is
    // unchanged.
    if (!controllerID_.empty()) ForgetPreviousController();
    controllerID_ = id;
  }

  bool allDone = true;
  // The telegram is the argument and so is sent before allDone is looked at. A failed command
  // therefore does not hold back the later ones; it only makes the final result false.
  auto send = [&allDone](int32_t result) { allDone = allDone && result == 0; };
  cls_Test_Main* ctm = links_.CTM ? links_.CTM() : nullptr;
  // While a test is running, the LEDs, the backlight and the analog input are left to it; the
  // three commands after this block are sent in either case.
  if (!ctm || !ctm->TestRunning_()) {
    send(tlg.Tlg_LedWrite2_Command_(true, 8, 8, 8, 8, 8, 15, 255));
    send(tlg.Tlg_LcdBacklight_Command_(1));
    send(tlg.Tlg_AnalogInput_Query_(false));
  }
  send(tlg.Tlg_RTCAlarmStop_Command_());
  send(tlg.Tlg_BatteryControl_Command_(112));
  send(tlg.Tlg_LcdContrast_Command_(50));
  return allDone;
}

void MainLoop::ForgetPreviousController() {
  // The status displays have indexes 0 to 2, the reports below 0 to 3.
  for (int32_t i = 0; i < 3; ++i) window_.RestoreTestStatus(i);
  if (cls_Test_Main* ctm = links_.CTM ? links_.CTM() : nullptr) {
    for (const auto& log : {ctm->TestLog_InUnitTest_Controller_Std, ctm->TestLog_InUnitTest_Cables,
                            ctm->TestLog_InUnitTest_Relayboard, ctm->TestLog_InUnitTest_Controller_FairchildIssue})
      if (log) log->New_();
  }
  for (int32_t i = 0; i < 4; ++i) window_.TestReportVisible(i, false);
  window_.TestButton(1)->setEnabled(false);
  window_.TestButton(2)->setEnabled(false);
}

void MainLoop::Telh_AfterMsgExecute(int32_t TransmStatus_I) {
  if (!seen_) {
    // The complement differs from any status, so the first call always counts as a change and sets
    // the caption: for status 0 the value becomes -1.
    shownStatus_ = ~TransmStatus_I;
    seen_ = true;
    refreshPending_ = true;
  }
  blink_ = !blink_;
  const LineStatusLook* look = LookOf(TransmStatus_I);
  Toolbox37::ui::SSPanel* panel = window_.pnlLineStatus();
  if (TransmStatus_I != shownStatus_) {
    // Raised before shownStatus_ is updated, so an unknown status is not recorded as shown.
    if (!look) RaiseSwErr("105732");
    panel->SetCaption(Toolbox37::cp1252::ToQString(look->caption));
    if (look->refreshOnChange) refreshPending_ = true;
  }
  if (!look) RaiseSwErr("105744");
  Toolbox37::ui::SetProperty(panel, "BackColor", Variant(blink_ ? look->blinkOn : look->blinkOff));
  // Painted at once, without waiting for the event loop, so the blinking also shows during a long
  // run of telegrams.
  panel->repaint();
  shownStatus_ = TransmStatus_I;
}

frm__Main& ProgramMainWindow() {
  // Created once and not deleted here. The actions look up the parts and the engine when they are
  // called, so either may be installed after the window exists; with neither present, RunTest does
  // nothing.
  static frm__Main* window = nullptr;
  if (!window) {
    MainWindowActions actions;
    // A part a test installed stands in for the engine's own member.
    actions.RunTest = [](int32_t testType) {
      if (auto& run = ShellMainApp().Parts().RunTest) run(testType);
      else if (cls_Test_Main* ctm = ShellMainApp().CTM()) ctm->RunTest_(testType);
    };
    actions.ReportAction = [](int32_t action, int32_t testType) {
      if (auto& report = ShellMainApp().Parts().ReportAction) report(action, testType);
      else if (cls_Test_Main* ctm = ShellMainApp().CTM()) ctm->ReportAction_(action, testType);
    };
    actions.ShowTestLogDetails = [](int32_t testType) {
      if (auto& show = ShellMainApp().Parts().ShowTestLogDetails) show(testType);
      else if (cls_Test_Main* ctm = ShellMainApp().CTM()) ctm->ShowTestLogDetails_(testType);
    };
    actions.ShowReportExplorer = [](const std::string& reportFolder, const std::string& saveAsFolder) {
      if (auto& show = ShellMainApp().Parts().ShowReportExplorer) show(reportFolder, saveAsFolder);
    };
    actions.PerformFairchildIssueTest = [] {
      cls_Test_Main* ctm = ShellMainApp().CTM();
      return ctm && ctm->PerformFairchildIssueTest;
    };
    actions.RemovePortIOSysDriver = [] { Utl().xRemovePortIOSysDriver(); };
    actions.SaveSettings = [] {
      if (auto ini = ShellMainApp().IniFile()) ini->Save();
    };
    // FrontPanel is read here, once, so the parts must be installed before the first call.
    window = new frm__Main(std::move(actions), ShellMainApp().Parts().FrontPanel);
    // Closing must not delete the window, because the static pointer and the main loop's reference
    // go on using it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  return *window;
}

MainLoop& ProgramMainLoop() {
  // The window is made first, as an argument, and the pointer is set only when the loop is
  // complete. Code that runs while the window is being built therefore still finds null in
  // MadeMainLoop.
  static MainLoop& loop = *(MadeMainLoop() = new MainLoop(ProgramMainWindow(),
                       MainLoopLinks{[] { return ShellMainApp().Tlg(); }, [] { return ShellMainApp().CTM(); },
                                     []() -> std::shared_ptr<Kelbus55::clsDriver> {
                                       auto kelbus = ShellMainApp().Kelbus();
                                       return kelbus ? kelbus->Driver() : nullptr;
                                     },
                                     [] { return MainApp().Settings().FileLocation_(0); }}));
  return loop;
}

void InstallMainWindowParts(ShellParts& parts) {
  // The window's own controls are linked only when the program's window is the main window.
  const bool programWindow = !parts.MainWindow;
  // programWindow has to be worked out before this line, which fills MainWindow and would make
  // that test false in every case.
  if (!parts.MainWindow) parts.MainWindow = [] { return static_cast<IMainWindowFace*>(&ProgramMainWindow()); };
  // The window and the loop are not created during installation but at the first call of one of
  // these functions.
  if (!parts.Poll) parts.Poll = [](bool forcedUpdate) { ProgramMainLoop().UpdateMain_(forcedUpdate); };
  if (!parts.AfterMsgExecute) parts.AfterMsgExecute = [](int32_t status) { ProgramMainLoop().Telh_AfterMsgExecute(status); };
  if (!parts.PresenceQuery) parts.PresenceQuery = [] { return ProgramMainLoop().PresenceQuery(); };
  if (!parts.FrontPanel)
    parts.FrontPanel = [](frm__Main& window, QWidget* page) -> std::unique_ptr<FrontPanelPage> {
      auto panel = std::make_unique<KeyboardDisplayPage>(page);
      // The page's telegrams meet the same line as the poll: a lost port is the main loop's to reopen.
      panel->SetLineWatch({[] { return MadeMainLoop() && MadeMainLoop()->ReopenPending(); },
                           [](const Toolbox37::Error& error) {
                             return MadeMainLoop() && MadeMainLoop()->TakePortFailure(error);
                           }});
      // "Make Report..." is the run control's keyboard/display report, the window's run of test type 3.
      panel->SetMakeReport([&window] {
        if (window.Actions().RunTest) window.Actions().RunTest(3);
      });
      return panel;
    };
  // With another main window the links below would create the program's window merely to operate
  // its controls.
  if (!programWindow) return;
  if (!parts.TestButtons)
    parts.TestButtons = [](bool cablesEnabled, bool relayboardEnabled) {
      ProgramMainWindow().TestButtonsEnabled(cablesEnabled, relayboardEnabled);
    };
  if (!parts.PopupFileMenu) parts.PopupFileMenu = [] { ProgramMainWindow().PopupFileMenu(); };
  if (!parts.LinkSettings)
    parts.LinkSettings = [](SettingsLinks& links) {
      links.MainTimer = [](bool running) {
        QTimer* timer = ProgramMainWindow().tmrMain();
        // Starting a running QTimer restarts its interval, so a repeated true puts off the next
        // tick.
        if (running) timer->start();
        else timer->stop();
      };
      links.SerialPortLabel = [](const std::string& caption) { ProgramMainWindow().SerialPortCaption(caption); };
      links.BenchTestSigns = [](bool visible) { ProgramMainWindow().BenchTestSignsVisible(visible); };
      links.DevelopmentSigns = [](bool visible) { ProgramMainWindow().DevelopmentSignsVisible(visible); };
      links.ViewMode = [](int32_t viewMode) { ProgramMainWindow().ApplyViewMode(viewMode); };
    };
}

}  // namespace RZ5KTest
