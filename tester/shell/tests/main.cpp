// The shell's tests run inside the program's own application object (offscreen platform unless another is set), so
// an error that escapes an event handler meets the program's own catcher.
#include "tester/shell/ShellApplication.h"
#include "toolbox/ui/tests/WindowTestMain.h"

int main(int argc, char** argv) { return Toolbox37::testsupport::RunWindowTests<RZ5KTest::ShellApplication>(argc, argv); }
