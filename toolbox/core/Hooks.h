// What core code needs of a user interface: plain message boxes, the message dialog, message pumping, text
// measuring and the busy mouse pointer. The user-interface part of the library installs Qt versions; the defaults are headless
// (print to stderr and answer with the box's default button). Tests install recorders.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/Export.h"

namespace Toolbox37::hooks {

// Style flags and answers of a plain system message box (the platform's MsgBox codes).
enum MsgBoxStyle : int32_t {
  mbOKOnly = 0,
  mbOKCancel = 1,
  mbAbortRetryIgnore = 2,
  mbYesNoCancel = 3,
  mbYesNo = 4,
  mbRetryCancel = 5,
  mbCritical = 16,
  mbQuestion = 32,
  mbExclamation = 48,
  mbInformation = 64,
  mbDefaultButton1 = 0,
  mbDefaultButton2 = 256,
  mbDefaultButton3 = 512,
  mbSystemModal = 4096,
};
enum MsgBoxResult : int32_t { mrOK = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

struct MsgBoxRequest {
  std::string Text;   // lines separated by a single LF
  std::string Title;
  int32_t Style = 0;  // buttons | icon | default button
};
using MsgBoxHandler = std::function<int32_t(const MsgBoxRequest&)>;

// The answer of the default button of a style (what the headless handler answers).
TOOLBOX37_API int32_t DefaultAnswer(int32_t style);
// Shows a plain system message box through the installed handler.
TOOLBOX37_API int32_t MsgBox(const std::string& text, int32_t style, const std::string& title);
// Installs a handler (nullptr restores the headless default); returns the previous one.
TOOLBOX37_API MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);

// The library's message dialog, as core code asks for it (the dialog itself lives in the user-interface part):
// shown modally by the library's own message dialog instance.
struct MsgDlgRequest {
  std::string Caption;
  std::string Message;
  int32_t Icon = 0;             // icon code of the message dialog; 0 or less = no picture
  std::vector<std::string> Buttons;  // button texts (up to six); empty = the dialog's buttons as they are (OK)
  int32_t StdButtons = -1;      // standard-button code when >= 0 (then Buttons is ignored)
  int32_t DefaultButton = 0;    // 0-based
  int32_t EscButton = -1;       // 0-based, -1 none
  std::string Details;          // "" = none
};
using MsgDlgHandler = std::function<int32_t(const MsgDlgRequest&)>;
// Returns what the dialog's ButtonPressed reports: the pressed button's number counted from 1 (the Esc button's
// after Esc, -1 after a close without a button). Headless: the default button's number (DefaultButton + 1).
TOOLBOX37_API int32_t ShowMsgDlg(const MsgDlgRequest& request);
TOOLBOX37_API MsgDlgHandler SetMsgDlgHandler(MsgDlgHandler handler);

// Handles pending window messages once (no-op when headless).
TOOLBOX37_API void PumpMessages();
TOOLBOX37_API std::function<void()> SetPumpHandler(std::function<void()> handler);

// A font as text measuring needs it.
struct FontSpec {
  std::string Name = "MS Sans Serif";
  double Size = 8.25;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
};
struct TextExtent {
  double Width = 0;   // twips
  double Height = 0;  // twips
};
using TextMeasureHandler = std::function<TextExtent(const FontSpec&, std::string_view)>;
// Width and height of a single-line text in twips. Headless: a fixed-width font,
// 0.6 x size points per character wide and 1.2 x size points high (20 twips per point).
TOOLBOX37_API TextExtent MeasureText(const FontSpec& font, std::string_view text);
TOOLBOX37_API TextMeasureHandler SetTextMeasureHandler(TextMeasureHandler handler);

// Logical pixels per inch of the primary screen. Headless (no screen): 96 x 96.
struct ScreenDpi {
  double X = 96;
  double Y = 96;
};
using ScreenDpiHandler = std::function<ScreenDpi()>;
TOOLBOX37_API ScreenDpi LogicalDpi();
TOOLBOX37_API ScreenDpiHandler SetScreenDpiHandler(ScreenDpiHandler handler);

// The mouse pointer during a long blocking operation: true remembers the screen's pointer and shows the hourglass,
// false puts the remembered pointer back (no-op when headless).
TOOLBOX37_API void BusyCursor(bool busy);
TOOLBOX37_API std::function<void(bool)> SetBusyCursorHandler(std::function<void(bool)> handler);

// An error out of an event handler (a click, a timer, a menu command), caught where the handler is called from a
// Qt signal (ui::Handler), before it reaches Qt's frames, and handed to the program's reporter. A program that
// reports such errors its own way sets its reporter once, after creating its QApplication:
//   Toolbox37::hooks::SetHandlerErrorReporter([](std::exception_ptr error) { /* log it, show it */ });
// (RZ5KTest shows its error box); nullptr puts the default back. The default writes "Error in an event handler: "
// and the error's text to stderr, then shows the error through MsgBox (OK, critical icon, titled with Qt's
// application name; "Procedure:" the error's source, "Description:" "Error n: " and its description), on the
// application's thread only, not while such a box is up (the next error then goes to stderr only), and not with the
// headless box service (which would only print it again). The reporter itself must not throw.
using HandlerErrorReporter = std::function<void(std::exception_ptr)>;
TOOLBOX37_API void ReportHandlerError(std::exception_ptr error) noexcept;
TOOLBOX37_API HandlerErrorReporter SetHandlerErrorReporter(HandlerErrorReporter reporter);

// The services above; IsHeadless tells whether a service still has its headless default (also when a
// handler returned by a Set function was put back). The user-interface part replaces only those.
enum Service : int32_t { svcMsgBox, svcMsgDlg, svcPump, svcMeasure, svcDpi, svcBusyCursor };
TOOLBOX37_API bool IsHeadless(Service service);

}  // namespace Toolbox37::hooks
