#include "toolbox/core/Hooks.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil__Appl.h"

namespace Toolbox37::hooks {
namespace {

int32_t headlessMsgBox(const MsgBoxRequest& r) {
  std::fprintf(stderr, "[%s] %s\n", cp1252::ToUtf8(r.Title).c_str(), cp1252::ToUtf8(r.Text).c_str());
  return DefaultAnswer(r.Style);
}

// The answer counts buttons from 1, so a DefaultButton of 0 gives 1.
int32_t headlessMsgDlg(const MsgDlgRequest& r) {
  std::fprintf(stderr, "[%s] %s\n", cp1252::ToUtf8(r.Caption).c_str(), cp1252::ToUtf8(r.Message).c_str());
  return r.DefaultButton + 1;
}

// An estimate without any font data: each byte is taken as 0.6 of the font size wide. Ten bytes at
// size 10 give 10 x 10 x 0.6 x 20 = 1200 by 10 x 1.2 x 20 = 240. An empty text has width 0 but
// keeps its height.
TextExtent headlessMeasure(const FontSpec& f, std::string_view text) {
  return TextExtent{static_cast<double>(text.size()) * f.Size * 0.6 * 20.0, f.Size * 1.2 * 20.0};
}

// Being a local static, the handler is built on first use, so it is ready even when another file's
// static initialisation calls in early.
MsgBoxHandler& boxHandler() {
  static MsgBoxHandler h = headlessMsgBox;
  return h;
}
MsgDlgHandler& dlgHandler() {
  static MsgDlgHandler h = headlessMsgDlg;
  return h;
}
std::function<void()>& Pump() {
  static std::function<void()> h;
  return h;
}
TextMeasureHandler& measure() {
  static TextMeasureHandler h = headlessMeasure;
  return h;
}
std::function<void(bool)>& Cursor() {
  static std::function<void(bool)> h;
  return h;
}
ScreenDpi headlessDpi() { return ScreenDpi{}; }
ScreenDpiHandler& dpi() {
  static ScreenDpiHandler h = headlessDpi;
  return h;
}

}  // namespace

// The low three bits of style choose the row of buttons, bits 8 and 9 the default button. Style
// 260 gives row 4 and column 1, so mrNo. Rows with fewer than three buttons repeat their last one,
// so each column holds a valid answer.
int32_t DefaultAnswer(int32_t style) {
  int32_t buttons = style & 7;
  int32_t def = (style >> 8) & 3;
  static const int32_t table[6][3] = {
      {mrOK, mrOK, mrOK},          {mrOK, mrCancel, mrCancel}, {mrAbort, mrRetry, mrIgnore},
      {mrYes, mrNo, mrCancel},     {mrYes, mrNo, mrNo},        {mrRetry, mrCancel, mrCancel},
  };
  // The masks let through 6 and 7 for the row and 3 for the column, which the table does not have;
  // they fall back to 0.
  if (buttons > 5) buttons = 0;
  if (def > 2) def = 0;
  return table[buttons][def];
}

int32_t MsgBox(const std::string& text, int32_t style, const std::string& title) {
  return boxHandler()(MsgBoxRequest{text, title, style});
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler) {
  MsgBoxHandler old = boxHandler();
  // An empty handler brings back the headless one, so MsgBox does not call an empty function.
  boxHandler() = handler ? std::move(handler) : MsgBoxHandler(headlessMsgBox);
  return old;
}

namespace {
HandlerErrorReporter& errorReporter() {
  static HandlerErrorReporter reporter;
  return reporter;
}

// The program's name as its message boxes show it (Qt's application name: the program file's name unless the
// program set one).
std::string ProgramName() {
  // Without an application object there is no name to ask for, and "Error" is used.
  const std::string name = QCoreApplication::instance() ? cp1252::ForMessage(QCoreApplication::applicationName())
                                                        : std::string();
  return name.empty() ? std::string("Error") : name;
}

// The box of an error without a reporter of the program's own, as the library's error boxes read: the procedure
// (the error's source, else the program's name) and "Error n: " with the description.
std::string ErrorBoxText(std::exception_ptr error) {
  // Rethrowing is how the type behind an exception_ptr is found. An Error brings its own number
  // and source; everything else gets LibError and no source, so the program's name takes that
  // place.
  std::string source, description;
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    source = e.Source();
    description = "Error " + std::to_string(e.Number()) + ": " + e.Description();
  } catch (const std::exception& e) {
    description = "Error " + std::to_string(LibError) + ": " + e.what();
  } catch (...) {
    description = "Error " + std::to_string(LibError) + ": Unknown error";
  }
  return detail::Internal<clsUtil__Appl>().ErrDescription(source.empty() ? ProgramName() : source, description);
}

void PrintHandlerError(std::exception_ptr error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Error in an event handler: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Error in an event handler\n");
  }
}

// Shows the error through the message box service where a box can be shown: on the application's thread, a box
// service other than the headless one (which only prints), and no such box up already (its own event loop may
// bring the next error, which then goes to stderr only).
void ShowErrorBox(std::exception_ptr error) {
  static bool showing = false;
  QCoreApplication* app = QCoreApplication::instance();
  if (showing || IsHeadless(svcMsgBox) || !app || QThread::currentThread() != app->thread()) return;
  showing = true;
  // Clears the flag on every way out, also when MsgBox throws; left set, it would suppress all
  // later boxes.
  struct Done {
    ~Done() { showing = false; }
  } done;
  MsgBox(ErrorBoxText(error), mbOKOnly | mbCritical, ProgramName());
}
}  // namespace

void ReportHandlerError(std::exception_ptr error) noexcept {
  try {
    // A reporter of the program's own replaces both the printing and the box.
    if (errorReporter()) return errorReporter()(error);
    // Printed before the box is tried, so the error is on stderr even if the box fails.
    PrintHandlerError(error);
    ShowErrorBox(error);
  } catch (...) {
    // Whatever the reporter or the box throws is printed here, since an exception leaving a
    // noexcept function ends the program.
    PrintHandlerError(std::current_exception());
  }
}

// An empty reporter is allowed and brings back the printing and the box.
HandlerErrorReporter SetHandlerErrorReporter(HandlerErrorReporter reporter) {
  HandlerErrorReporter old = std::move(errorReporter());
  errorReporter() = std::move(reporter);
  return old;
}

int32_t ShowMsgDlg(const MsgDlgRequest& request) { return dlgHandler()(request); }

MsgDlgHandler SetMsgDlgHandler(MsgDlgHandler handler) {
  MsgDlgHandler old = dlgHandler();
  dlgHandler() = handler ? std::move(handler) : MsgDlgHandler(headlessMsgDlg);
  return old;
}

void PumpMessages() {
  if (Pump()) Pump()();
}

std::function<void()> SetPumpHandler(std::function<void()> handler) {
  auto old = Pump();
  Pump() = std::move(handler);
  return old;
}

TextExtent MeasureText(const FontSpec& font, std::string_view text) { return measure()(font, text); }

TextMeasureHandler SetTextMeasureHandler(TextMeasureHandler handler) {
  auto old = measure();
  measure() = handler ? std::move(handler) : TextMeasureHandler(headlessMeasure);
  return old;
}

bool IsHeadless(Service service) {
  switch (service) {
    case svcMsgBox: {
      // target gives a null pointer unless the stored callable has exactly this type, so a lambda
      // counts as a real handler, and a plain function is told apart by its address. If the
      // signature of headlessMsgBox changes, this type must change with it, or the service no
      // longer counts as headless.
      auto* f = boxHandler().target<int32_t (*)(const MsgBoxRequest&)>();
      return f && *f == &headlessMsgBox;
    }
    case svcMsgDlg: {
      auto* f = dlgHandler().target<int32_t (*)(const MsgDlgRequest&)>();
      return f && *f == &headlessMsgDlg;
    }
    case svcPump:
      return !Pump();
    case svcMeasure: {
      auto* f = measure().target<TextExtent (*)(const FontSpec&, std::string_view)>();
      return f && *f == &headlessMeasure;
    }
    case svcDpi: {
      auto* f = dpi().target<ScreenDpi (*)()>();
      return f && *f == &headlessDpi;
    }
    case svcBusyCursor:
      return !Cursor();
  }
  return false;
}

void BusyCursor(bool busy) {
  if (Cursor()) Cursor()(busy);
}

std::function<void(bool)> SetBusyCursorHandler(std::function<void(bool)> handler) {
  auto old = Cursor();
  Cursor() = std::move(handler);
  return old;
}

ScreenDpi LogicalDpi() { return dpi()(); }

ScreenDpiHandler SetScreenDpiHandler(ScreenDpiHandler handler) {
  auto old = dpi();
  // As with the boxes, an empty handler restores the headless one, so LogicalDpi can call without
  // a check.
  dpi() = handler ? std::move(handler) : ScreenDpiHandler(headlessDpi);
  return old;
}

}  // namespace Toolbox37::hooks
