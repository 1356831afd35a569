// Compiled as a core file: it must fail, since the core never uses Qt Gui or Widgets.
#include <QWidget>

int main() { return 0; }
