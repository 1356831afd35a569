#include "toolbox/core/Hooks.h"

#include <cstdio>

#include "toolbox/core/Cp1252.h"

namespace Toolbox37::hooks {
namespace {

int32_t HeadlessMsgBox(const MsgBoxRequest& r) {
  std::fprintf(stderr, "[%s] %s\n", cp1252::ToUtf8(r.Title).c_str(), cp1252::ToUtf8(r.Text).c_str());
  return DefaultAnswer(r.Style);
}

int32_t HeadlessMsgDlg(const MsgDlgRequest& r) {
  std::fprintf(stderr, "[%s] %s\n", cp1252::ToUtf8(r.Caption).c_str(), cp1252::ToUtf8(r.Message).c_str());
  return r.DefaultButton + 1;
}

TextExtent HeadlessMeasure(const FontSpec& f, std::string_view text) {
  return TextExtent{static_cast<double>(text.size()) * f.Size * 0.6 * 20.0, f.Size * 1.2 * 20.0};
}

MsgBoxHandler& BoxHandler() {
  static MsgBoxHandler h = HeadlessMsgBox;
  return h;
}
MsgDlgHandler& DlgHandler() {
  static MsgDlgHandler h = HeadlessMsgDlg;
  return h;
}
std::function<void()>& Pump() {
  static std::function<void()> h;
  return h;
}
TextMeasureHandler& Measure() {
  static TextMeasureHandler h = HeadlessMeasure;
  return h;
}
std::function<void(bool)>& Cursor() {
  static std::function<void(bool)> h;
  return h;
}
ScreenDpi HeadlessDpi() { return ScreenDpi{}; }
ScreenDpiHandler& Dpi() {
  static ScreenDpiHandler h = HeadlessDpi;
  return h;
}

}  // namespace

int32_t DefaultAnswer(int32_t style) {
  int32_t buttons = style & 7;
  int32_t def = (style >> 8) & 3;
  static const int32_t table[6][3] = {
      {mrOK, mrOK, mrOK},          {mrOK, mrCancel, mrCancel}, {mrAbort, mrRetry, mrIgnore},
      {mrYes, mrNo, mrCancel},     {mrYes, mrNo, mrNo},        {mrRetry, mrCancel, mrCancel},
  };
  if (buttons > 5) buttons = 0;
  if (def > 2) def = 0;
  return table[buttons][def];
}

int32_t MsgBox(const std::string& text, int32_t style, const std::string& title) {
  return BoxHandler()(MsgBoxRequest{text, title, style});
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler) {
  MsgBoxHandler old = BoxHandler();
  BoxHandler() = handler ? std::move(handler) : MsgBoxHandler(HeadlessMsgBox);
  return old;
}

int32_t ShowMsgDlg(const MsgDlgRequest& request) { return DlgHandler()(request); }

MsgDlgHandler SetMsgDlgHandler(MsgDlgHandler handler) {
  MsgDlgHandler old = DlgHandler();
  DlgHandler() = handler ? std::move(handler) : MsgDlgHandler(HeadlessMsgDlg);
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

TextExtent MeasureText(const FontSpec& font, std::string_view text) { return Measure()(font, text); }

TextMeasureHandler SetTextMeasureHandler(TextMeasureHandler handler) {
  auto old = Measure();
  Measure() = handler ? std::move(handler) : TextMeasureHandler(HeadlessMeasure);
  return old;
}

bool IsHeadless(Service service) {
  switch (service) {
    case svcMsgBox: {
      auto* f = BoxHandler().target<int32_t (*)(const MsgBoxRequest&)>();
      return f && *f == &HeadlessMsgBox;
    }
    case svcMsgDlg: {
      auto* f = DlgHandler().target<int32_t (*)(const MsgDlgRequest&)>();
      return f && *f == &HeadlessMsgDlg;
    }
    case svcPump:
      return !Pump();
    case svcMeasure: {
      auto* f = Measure().target<TextExtent (*)(const FontSpec&, std::string_view)>();
      return f && *f == &HeadlessMeasure;
    }
    case svcDpi: {
      auto* f = Dpi().target<ScreenDpi (*)()>();
      return f && *f == &HeadlessDpi;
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

ScreenDpi LogicalDpi() { return Dpi()(); }

ScreenDpiHandler SetScreenDpiHandler(ScreenDpiHandler handler) {
  auto old = Dpi();
  Dpi() = handler ? std::move(handler) : ScreenDpiHandler(HeadlessDpi);
  return old;
}

}  // namespace Toolbox37::hooks
