// The program's entry and its orderly end: SubMain evaluates the command line, refuses a second instance and a
// PC without a serial port, shows the splash, lets MainApp build the program's objects and opens the
// development-mode options window on request; QuitApplication saves the application INI file and ends.
#pragma once

#include <string>

namespace RZ5KTest {

class frmShareStartUp_Vrk_V110;

void SubMain();
// The start as the program runs it: SubMain. An error of any kind that escapes it ends the start: the box "Abnormal
// termination!" with the error's source and description (CaughtError: another exception than the library's error
// named as the program's error box names it), an entry "Start-up" in "TSysErr.log" when the program folder passed
// its check, and EndApp with status 1 (kExitRefused); false then. True: the program goes on to its event loop.
bool StartProgram();
// File > Exit: the application INI file is saved, then the program ends (status 0).
void QuitApplication();
void ShowCommandLineHelp();
// "/DevelopmentModeEnabled": the developer login ("Developer Login", user "Developer", the entry checked against
// the access file); passed, the development-mode options window opens modeless without owner; failed or
// cancelled, nothing opens and nothing is forced. Without a usable developer password (no access file, a refused
// one, no usable key) no login is shown: a box "Developer Login" says why development mode is not available.
void OpenDevelopmentModeOptions();
// The developer login ("Developer Login", user "Developer"), the entry checked against the access file's developer
// password; true when it passed.
bool DeveloperLoginPassed();
// "RZ-5000 Tester  V7.02  rev.135".
std::string CommandLineHelpCaption();

// The splash of this start (created by SubMain; nullptr before, and with "/NoSplash").
frmShareStartUp_Vrk_V110* StartUpSplash();
// Tests: drops the splash.
void ResetStartUpSplashForTest();

}  // namespace RZ5KTest
