/*
 * Turns an exception that escapes an event handler into one error box, after which the event loop
 * goes on. The constructor hands ReportHandlerError to the toolbox hooks, and notify calls the
 * same function for what it catches itself. The text comes from HandlerErrorText, which relies on
 * CaughtError to bring foreign exceptions into the program's error type. BoxShowing is the state
 * shared between nested calls and chooses between box and stderr.
 */
#include "tester/shell/ShellApplication.h"

#include <cstdio>
#include <new>

#include "tester/common/TesterUtl.h"
#include "tester/shell/ShellApp.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Appl.h"

namespace RZ5KTest {
namespace {

constexpr const char* kUnknownSource = "RZ5KTest";

}  // namespace

Toolbox37::Error CaughtError(std::exception_ptr caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const Toolbox37::Error& e) {
    // The order of the handlers matters: std::bad_alloc derives from std::exception, so its own
    // handler has to stand before the general one or number 7 would be lost.
    return e;
  } catch (const std::bad_alloc&) {
    return Toolbox37::Error(Toolbox37::errOutOfMemory, kUnknownSource,
                            Toolbox37::PlatformErrorText(Toolbox37::errOutOfMemory));
  } catch (const std::exception& e) {
    return Toolbox37::Error(Toolbox37::LibError, kUnknownSource, e.what());
  } catch (...) {
    return Toolbox37::Error(Toolbox37::LibError, kUnknownSource, "Unknown error");
  }
}

namespace {

bool& BoxShowing() {
  static bool showing = false;
  return showing;
}

}  // namespace

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv) {
  Toolbox37::hooks::SetHandlerErrorReporter(ReportHandlerError);
}

bool ShellApplication::notify(QObject* receiver, QEvent* event) {
  std::exception_ptr caught;
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    caught = std::current_exception();
  }
  // Shown outside the handler: the box runs its own event loop.
  ReportHandlerError(caught);
  return false;
}

std::string HandlerErrorText(std::exception_ptr caught) {
  const Toolbox37::Error e = CaughtError(caught);
  const std::string source = e.Source().empty() ? kUnknownSource : e.Source();
  return Utl().Appl()->ErrDescription(source, "Error " + std::to_string(e.Number()) + ": " + e.Description());
}

void ReportHandlerError(std::exception_ptr caught) {
  std::string text;
  try {
    text = HandlerErrorText(caught);
  } catch (...) {
    text = "Unknown error";
  }
  if (BoxShowing()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  BoxShowing() = true;
  try {
    Toolbox37::hooks::MsgBox(text, Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, App().Title());
  } catch (...) {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  // Reached after a failed box too, since the handler above swallows everything. A flag left set
  // would send later errors to stderr only.
  BoxShowing() = false;
}

}  // namespace RZ5KTest
