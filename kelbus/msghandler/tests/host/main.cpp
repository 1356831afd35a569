// A Qt host as another program is one: it makes its QApplication and never installs the toolbox's user interface
// (no Toolbox37::ui::Install, no GUI object).
#include "toolbox/ui/tests/WindowTestMain.h"

int main(int argc, char** argv) { return Toolbox37::testsupport::RunWindowTests(argc, argv); }
