// The main loop: the periodic poll of the controller (UpdateMain_) and the line status shown after every telegram
// (Telh_AfterMsgExecute). The poll asks whether the controller is there; after a (re)connection, on request and at
// the start of every test it identifies the controller in full, fills the main window's information list, forgets
// the test results of a different controller and puts the controller's display and housekeeping outputs into a
// defined state. A port that fails under the poll (the serial control raising out of a telegram) is closed and
// reopened, one attempt per poll, while the line shows "Connecting..."; why a reopen fails (a pseudo-terminal that
// ended, whose number now leads to another program's terminal, 8002) is the line status panel's tip and goes into
// the test-system error log once per new reason.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Kelbus55 {
class clsDriver;
}
namespace Toolbox37 {
class Error;
}

namespace RZ5KTest {

class clsShareTlgRZ5KCtrl_V550;
class cls_Test_Main;
class frm__Main;
struct ShellParts;

// Where the loop finds the program's objects (each read at every use; an empty one counts as absent).
struct MainLoopLinks {
  std::function<clsShareTlgRZ5KCtrl_V550*()> Tlg;
  std::function<cls_Test_Main*()> CTM;
  std::function<std::shared_ptr<Kelbus55::clsDriver>()> Driver;
  // The test-system error log ("TSysErr.log"), where a port's reason not to open again goes.
  std::function<std::string()> SystemErrorLog;
};

class MainLoop {
 public:
  MainLoop(frm__Main& window, MainLoopLinks links);

  // One poll; true: a full identification whatever the state.
  void UpdateMain_(bool ForcedUpdate_I);
  // One presence query outside the poll, for a window that watches the line while the poll is stopped (the
  // troubleshooting wizard during a test run): a port held closed after a failure is first reopened as the poll
  // reopens it, and a port failure out of the query is taken as the poll takes it. True when the query went out on
  // the open port (its outcome is the message handler's status); false when the port is held closed.
  bool PresenceQuery();
  // After every telegram: the line status caption on change (refresh pending for offline and error), the
  // blinking colour. A status other than 0, -1, -2 raises 20000 "SW-Err 105732".
  void Telh_AfterMsgExecute(int32_t TransmStatus_I);

  bool RefreshPending() const { return refreshPending_; }
  // The raw controller ID of the last full identification.
  const std::string& ControllerID() const { return controllerID_; }
  // True while the poll holds the port closed after a failure (reopened at the next poll).
  bool ReopenPending() const { return reopenPending_; }
  // A serial-control failure (57, 8012, 8015) out of a telegram sent outside the poll (the keyboard/display page's
  // timer): taken as a lost line as the poll takes it ("Connecting...", the port closed, reopened by the next poll);
  // true when it was one. Other errors are not the line's: false.
  bool TakePortFailure(const Toolbox37::Error& error);

 private:
  bool Identify(clsShareTlgRZ5KCtrl_V550& tlg);
  void ForgetPreviousController();
  void RestoreListColor();
  void PortFailed();
  bool Reopen();
  // Why the last reopen failed (nothing: it opened), in the line status panel's tip and, when new, in the log.
  void TellReopenFailure(const std::string& reason);

  frm__Main& window_;
  MainLoopLinks links_;
  bool refreshPending_ = false;
  std::string controllerID_;
  bool seen_ = false;
  int32_t shownStatus_ = 0;
  bool blink_ = false;
  bool reopenPending_ = false;
  std::string reopenFailure_;
};

// The text of an information row from its device-information value (2 the controller ID, formatted "@@@@-@@@@";
// 5 the model, "Error/Unknown" when empty; 10 the type, "? (raw type)" when empty; others as they are).
std::string ControllerInfoText(int32_t valueID, const std::string& value, const std::string& rawType);

// The program's main window and main loop (created on first use) and their places among the shell's parts: the
// main window, the poll, the handler of the message handler's AfterMsgExecute, the keyboard/display page (its
// "Make Report..." runs test type 3 through the window's RunTest); with the program's window also the test buttons, the File pop-up and the settings store's links. Parts already filled stay.
frm__Main& ProgramMainWindow();
MainLoop& ProgramMainLoop();
void InstallMainWindowParts(ShellParts& parts);

}  // namespace RZ5KTest
