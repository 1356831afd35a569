#include "tester/shell/mod__Main.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tester/common/Paths.h"
#include "tester/common/SystemErrorLog.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/ProgramFolder.h"
#include "tester/shell/ProgramParts.h"
#include "tester/shell/ShellApp.h"
#include "tester/shell/ShellApplication.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frmShareStartUp_Vrk_V110.h"
#include "tester/shell/modToolbox37__Common.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/PortMap.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__Comm.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"

namespace RZ5KTest {
namespace {

constexpr float kSplashMinimumSeconds = 2.4f;

std::unique_ptr<frmShareStartUp_Vrk_V110>& Splash() {
  static std::unique_ptr<frmShareStartUp_Vrk_V110> splash;
  return splash;
}

// The line for a port map that names no serial port (its file as a message shows a system path).
std::string NoPortInMapLine() {
  return "No serial port is named in the port map " +
         Toolbox37::detail::NativeNameForMessage(Toolbox37::portmap::MapFile()) + ".";
}

// Each port that did not open and why, for the operator.
std::string PortsNotOpenedText(const std::vector<std::string>& why) {
  std::string text = "Why no serial port opened:\n";
  if (why.empty()) text += "\n" + NoPortInMapLine();
  for (const std::string& line : why) text += "\n" + line;
  return text;
}

// Whether the program folder may be written in before the start has prepared it: a folder the start checks must
// exist and pass that check (a per-user folder is not set up for this).
bool ProgramFolderPassesItsCheck(const ProgramFolderChoice& choice) {
  const bool perUser = !choice.installedDataFolder.empty();
  if (choice.folder.empty()) return false;  // a folder the program cannot name
  return (!perUser && !choice.named) || ProgramFolderRefusal(choice.folder, perUser).empty();
}

// An entry of the start-up in the test-system error log (when the program folder holds one and passes its check).
void LogStartUp(const std::vector<std::string>& lines) {
  if (!ProgramFolderPassesItsCheck(ProgramFolder())) return;
  std::string entry = SystemErrorLogHeading("Start-up");
  for (const std::string& line : lines) entry += SystemErrorLogLine(line);
  AppendToExistingFile(JoinPath(Utl().Appl()->SupportFilePath(&App()), "TSysErr.log"), entry);
}

// The ports' reasons in the log.
void LogPortsNotOpened(const std::vector<std::string>& why) {
  std::vector<std::string> lines = {"No serial port is available!"};
  if (why.empty()) lines.push_back(NoPortInMapLine());
  lines.insert(lines.end(), why.begin(), why.end());
  LogStartUp(lines);
}

// An error that escaped the start: the log's entry (the error's source, then its number and description, a line each
// of its lines), the box, and the end with status 1.
void EndAbnormally(std::exception_ptr caught) {
  const Toolbox37::Error e = CaughtError(caught);
  try {
    std::vector<std::string> lines = {"Abnormal termination!", e.Source()};
    const std::string description = "Error " + std::to_string(e.Number()) + ": " + e.Description();
    for (size_t begin = 0; begin <= description.size();) {
      const size_t end = std::min(description.find_first_of("\r\n", begin), description.size());
      if (end > begin) lines.push_back(description.substr(begin, end - begin));
      begin = end + 1;
    }
    LogStartUp(lines);
  } catch (...) {
    std::fprintf(stderr, "The abnormal termination could not be written to TSysErr.log\n");
  }
  const std::string text = "Abnormal termination!\n\n" + e.Source() + "\n" + e.Description();
  try {
    Toolbox37::hooks::MsgBox(text, Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, App().Title());
  } catch (...) {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  EndApp(kExitRefused);
}

}  // namespace

bool DeveloperLoginPassed() {
  const AccessVerifier& access = ShellMainApp().Access();
  Toolbox37::cls_frmUtil_LoginDialog login;
  login.Show(
      "Developer Login", "Developer",
      [&access](const std::string&, const std::string& password) { return access.DeveloperPassword(password); },
      [&access] { return access.WaitNs(AccessKey::DeveloperPassword); });
  return login.Passed();
}

void OpenDevelopmentModeOptions() {
  // A login that can never pass is not offered: the operator is told why the function is not available.
  const std::string unavailable = ShellMainApp().Access().Unavailable(AccessKey::DeveloperPassword);
  if (!unavailable.empty()) {
    Toolbox37::hooks::MsgBox("Development mode is not available!\n\n" + unavailable,
                             Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbExclamation, "Developer Login");
    return;
  }
  if (DeveloperLoginPassed()) ShellMainApp().DevelopmentModeOptionsWindow().Show_();
}

std::string CommandLineHelpCaption() {
  char caption[80];
  std::snprintf(caption, sizeof caption, "%s  V%d.%02d  rev.%d", App().Title().c_str(), static_cast<int>(App().Major()),
                static_cast<int>(App().Minor()), static_cast<int>(App().Revision()));
  return caption;
}

void ShowCommandLineHelp() {
  Toolbox37::hooks::MsgBox(
      "Commandline options are: \n\n"
      "[/NoSplash]  No splash screen at program startup.\n"
      "[/UseAppFolderINI]  Use app-folder INI-file (when app is installed on a remote drive).\n"
      "[/RunAsExe]  Don't use. For application test only.\n"
      "[/FirstRun]  Don't use. For application test only.\n",
      Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbInformation, CommandLineHelpCaption());
}

void SubMain() {
  Utl().Initialize_HostProgram(ShellGlobal(), true, false, false);

  if (HasSwitch("/H") || HasSwitch("/?")) {
    ShowCommandLineHelp();
    EndApp(kExitNormal);
    return;
  }

  CheckPrevInstance(App().Title());
  if (EndAppStarted()) return;

  Utl().Appl()->CheckExeVersion(&App());

  const auto ports = Utl().Comm()->ComPortsAvailable(int16_t{1}, int16_t{16});
  if (!ports || ports->Count() == 0) {
    const std::vector<std::string> why = Utl().Comm()->PortsNotOpened();
    LogPortsNotOpened(why);
    Utl().Snd()->Bip(5);
    Toolbox37::hooks::MsgBox(
        "No serial port is available!\n\n"
        "One serial port must be available in order to run this application!           \n\n"
        "Press OK to quit.",
        Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, App().Title());
    Toolbox37::hooks::MsgBox(PortsNotOpenedText(why), Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical,
                             App().Title());
    EndApp(kExitRefused);
    return;
  }

  // An installed tester's first start sets up its per-user program folder.
  if (!PrepareProgramFolder(ProgramFolder())) return;

  if (!HasSwitch("/NoSplash")) {
    Splash() = std::make_unique<frmShareStartUp_Vrk_V110>();
    Splash()->Show_("", kSplashMinimumSeconds, false);
  }

  cls__Main& mainApp = ShellMainApp();
  InstallProgramParts(mainApp);
  mainApp.InitializeApp_();
  if (EndAppStarted()) return;

  if (HasSwitch("/DevelopmentModeEnabled")) OpenDevelopmentModeOptions();

  if (Splash()) Splash()->Quit_();
}

bool StartProgram() {
  const int64_t endsBefore = ProcessEndsAsked();
  std::exception_ptr caught;
  try {
    SubMain();
    return true;
  } catch (...) {
    if (ProcessEndsAsked() != endsBefore) throw;  // the end's own (a test's recorder of the process end)
    caught = std::current_exception();
  }
  EndAbnormally(caught);
  return false;
}

void QuitApplication() {
  if (auto ini = ShellMainApp().IniFile()) ini->Save();
  EndApp(kExitNormal);
}

frmShareStartUp_Vrk_V110* StartUpSplash() { return Splash().get(); }

void ResetStartUpSplashForTest() { Splash().reset(); }

}  // namespace RZ5KTest
