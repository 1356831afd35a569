// The Qt implementations of the core's user-interface services.
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/GUI.h"

namespace Toolbox37::ui {
namespace {

int32_t QtMsgBox(const hooks::MsgBoxRequest& r) {
  QMessageBox box;
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(cp1252::ToQString(r.Title));
  box.setText(cp1252::ToQString(r.Text));
  switch (r.Style & 0x70) {
    case hooks::mbCritical: box.setIcon(QMessageBox::Critical); break;
    case hooks::mbQuestion: box.setIcon(QMessageBox::Question); break;
    case hooks::mbExclamation: box.setIcon(QMessageBox::Warning); break;
    case hooks::mbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct B {
    QMessageBox::StandardButton button;
    int32_t answer;
  };
  std::vector<B> buttons;
  switch (r.Style & 7) {
    case hooks::mbOKCancel: buttons = {{QMessageBox::Ok, hooks::mrOK}, {QMessageBox::Cancel, hooks::mrCancel}}; break;
    case hooks::mbAbortRetryIgnore:
      buttons = {{QMessageBox::Abort, hooks::mrAbort}, {QMessageBox::Retry, hooks::mrRetry},
                 {QMessageBox::Ignore, hooks::mrIgnore}};
      break;
    case hooks::mbYesNoCancel:
      buttons = {{QMessageBox::Yes, hooks::mrYes}, {QMessageBox::No, hooks::mrNo},
                 {QMessageBox::Cancel, hooks::mrCancel}};
      break;
    case hooks::mbYesNo: buttons = {{QMessageBox::Yes, hooks::mrYes}, {QMessageBox::No, hooks::mrNo}}; break;
    case hooks::mbRetryCancel:
      buttons = {{QMessageBox::Retry, hooks::mrRetry}, {QMessageBox::Cancel, hooks::mrCancel}};
      break;
    default: buttons = {{QMessageBox::Ok, hooks::mrOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& b : buttons) set |= b.button;
  box.setStandardButtons(set);
  size_t def = static_cast<size_t>((r.Style >> 8) & 3);
  if (def >= buttons.size()) def = 0;
  box.setDefaultButton(buttons[def].button);
  int res = box.exec();
  for (const auto& b : buttons)
    if (b.button == res) return b.answer;
  // Closed through the window manager: the answer of Cancel where there is one, else of the default button.
  for (const auto& b : buttons)
    if (b.answer == hooks::mrCancel) return b.answer;
  return buttons[def].answer;
}

hooks::TextExtent QtMeasure(const hooks::FontSpec& f, std::string_view text) {
  QFont font(cp1252::ToQString(f.Name));
  font.setPointSizeF(f.Size > 0 ? f.Size : 8.25);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.Strikethrough);
  QFontMetricsF fm(font);
  // Twips = points x 20; Qt measures in pixels at the screen's logical DPI.
  double dpi = 96.0;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); app && app->primaryScreen())
    dpi = app->primaryScreen()->logicalDotsPerInch();
  double twipsPerPixel = 1440.0 / dpi;
  return hooks::TextExtent{fm.horizontalAdvance(cp1252::ToQString(text)) * twipsPerPixel, fm.height() * twipsPerPixel};
}

hooks::ScreenDpi QtDpi() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  QScreen* screen = app ? app->primaryScreen() : nullptr;
  if (!screen) return hooks::ScreenDpi{};
  return hooks::ScreenDpi{screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()};
}

}  // namespace

void Install() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Only in place of the headless defaults: a handler that the host or a test installed stays.
  if (hooks::IsHeadless(hooks::svcMsgBox)) hooks::SetMsgBoxHandler(QtMsgBox);
  if (hooks::IsHeadless(hooks::svcPump)) hooks::SetPumpHandler([] { QCoreApplication::processEvents(); });
  if (hooks::IsHeadless(hooks::svcMeasure)) hooks::SetTextMeasureHandler(QtMeasure);
  if (hooks::IsHeadless(hooks::svcDpi)) hooks::SetScreenDpiHandler(QtDpi);
}

}  // namespace Toolbox37::ui
