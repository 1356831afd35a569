// RZ5KTest: the tester program. Creates the application, runs the start procedure and then the event loop.
#include "tester/shell/ShellApp.h"
#include "tester/shell/ShellApplication.h"
#include "tester/shell/mod__Main.h"
#include "tester/shell/modToolbox37__Common.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/GUI.h"

int main(int argc, char** argv) {
  // Whatever an event handler lets escape is shown in the error box by the application object; the program goes on.
  RZ5KTest::ShellApplication application(argc, argv);
  application.setApplicationName("RZ5KTest");
  Toolbox37::ui::Install();
  RZ5KTest::SetCommandLine(RZ5KTest::CommandLineFromArgs(argc, argv));
  try {
    RZ5KTest::SubMain();
  } catch (const Toolbox37::Error& e) {
    // An error that escapes the start ends the program with status 1 after telling the operator what it was.
    Toolbox37::hooks::MsgBox("Abnormal termination!\n\n" + e.Source() + "\n" + e.Description(),
                             Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, RZ5KTest::App().Title());
    RZ5KTest::EndApp(RZ5KTest::kExitRefused);
    return RZ5KTest::kExitRefused;
  }
  const int status = QApplication::exec();
  RZ5KTest::EndApp(RZ5KTest::kExitNormal);
  return status;
}
