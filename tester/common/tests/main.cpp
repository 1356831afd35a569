// The common layer's tests run inside one QApplication (offscreen platform unless another is set).
#include "toolbox/ui/tests/WindowTestMain.h"

int main(int argc, char** argv) { return Toolbox37::testsupport::RunWindowTests(argc, argv); }
