// The program's application object: a QApplication that catches whatever escapes an event handler (a timer, a
// click, a menu command, a key) at Qt's event dispatch, shows it to the operator in the system's error box with
// its number, source and description, and goes on. No exception leaves through Qt's event loop.
#pragma once

#include <QApplication>

#include <exception>
#include <string>

#include "toolbox/core/Error.h"

namespace RZ5KTest {

class ShellApplication : public QApplication {
 public:
  ShellApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The box for an error that escaped an event handler: critical icon, OK, the program's title as caption. An
// exception of another type than the program's own error is shown as one (std::bad_alloc as 7 "Out of memory").
// While such a box is up, further escaped errors are written to stderr only (a painting that keeps failing must
// not stack boxes).
void ReportHandlerError(std::exception_ptr caught);
// The text of that box.
std::string HandlerErrorText(std::exception_ptr caught);
// What was caught as the program's error: the library's error as it is, std::bad_alloc 7 "Out of memory", another
// standard exception 10000 with its text, anything else 10000 "Unknown error" (those with the source "RZ5KTest").
Toolbox37::Error CaughtError(std::exception_ptr caught);

}  // namespace RZ5KTest
