// RZ5KTest: the tester program. Creates the application, runs the start procedure and then the event loop.
#include "tester/shell/ShellApp.h"
#include "tester/shell/ShellApplication.h"
#include "tester/shell/mod__Main.h"
#include "tester/shell/modToolbox37__Common.h"
#include "toolbox/ui/GUI.h"

int main(int argc, char** argv) {
  // Whatever an event handler lets escape is shown in the error box by the application object; the program goes on.
  RZ5KTest::ShellApplication application(argc, argv);
  application.setApplicationName("RZ5KTest");
  Toolbox37::ui::Install();
  RZ5KTest::SetCommandLine(RZ5KTest::CommandLineFromArgs(argc, argv));
  // An error of any kind that escapes the start ends the program with status 1 after telling the operator what it was.
  if (!RZ5KTest::StartProgram()) return RZ5KTest::kExitRefused;
  const int status = QApplication::exec();
  RZ5KTest::EndApp(RZ5KTest::kExitNormal);
  return status;
}
