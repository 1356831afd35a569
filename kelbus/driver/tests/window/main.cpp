// The setup window tests run inside one QApplication (offscreen unless another platform is set).
#include "toolbox/ui/tests/WindowTestMain.h"

int main(int argc, char** argv) { return Toolbox37::testsupport::RunWindowTests(argc, argv); }
