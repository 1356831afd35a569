// The Qt implementations of the core's user-interface services.
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "toolbox/core/Bell.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/GUI.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace Toolbox37::ui {
namespace {

// The style packs three fields: the icon in 0x70, the button set in the low three bits and the
// default button's position in bits 8 and 9. One table pairs each Qt button with its answer and
// serves to build the box, pick the default and translate the result.
int32_t qtMsgBox(const hooks::MsgBoxRequest& r) {
  QMessageBox box;
  // Markup in a message is shown literally; by default Qt would detect it and render it as rich
  // text.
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
  // 0x100 selects the second button. A position past the end of the set, such as 0x200 with two
  // buttons, falls back to the first.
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

// The height is the font's line height, so it does not depend on the text. A size of zero or less
// counts as 8.25 points, which is 165 twips or 11 pixels at 96 dpi; the floor of 1 is there
// because Qt accepts only positive pixel sizes.
hooks::TextExtent qtMeasure(const hooks::FontSpec& f, std::string_view text) {
  QFont font(cp1252::ToQString(f.Name));
  // The font is realised at whole pixels of the screen, as a drawing surface realises it.
  font.setPixelSize(std::max(1, ui::PointsToPixels(f.Size > 0 ? f.Size : 8.25)));
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.Strikethrough);
  QFontMetricsF fm(font);
  return hooks::TextExtent{ui::ToTwipsX(fm.horizontalAdvance(cp1252::ToQString(text))), ui::ToTwipsY(fm.height())};
}

// The library's own message dialog, shown modally.
int32_t qtMsgDlg(const hooks::MsgDlgRequest& r) {
  cls_frmUtil_MsgDlg& dlg = InternalMsgDlg();
  // The request's own captions are used only when no standard set is chosen. Missing ones are
  // passed as empty strings, and those after the sixth are ignored.
  if (r.StdButtons < 0 && !r.Buttons.empty()) {
    auto caption = [&](size_t k) { return k < r.Buttons.size() ? r.Buttons[k] : std::string(); };
    dlg.Buttons(Variant(caption(0)), caption(1), caption(2), caption(3), caption(4), caption(5));
  }
  // The request counts buttons from 0 and the dialog from 1; a negative EscButton sets no cancel
  // button here.
  if (r.EscButton >= 0) dlg.CancelButton(static_cast<int16_t>(r.EscButton + 1));
  dlg.DefaultButton(static_cast<int16_t>(r.DefaultButton + 1));
  // Captions, cancel and default button are set before this modal call, and the answer is read
  // after it. Empty details are passed as nullopt, not as an empty string.
  dlg.Show(ucMsgDlg_Modal_, Variant(r.Caption), r.Icon > 0 ? r.Icon : -1, Variant(r.Message), r.StdButtons,
           r.Details.empty() ? std::nullopt : std::optional<std::string>(r.Details));
  return dlg.ButtonPressed();
}

// Uses the same logical DPI as the twips conversion; without a screen the default ScreenDpi is
// returned.
hooks::ScreenDpi qtDpi() {
  QScreen* screen = ui::PrimaryScreen();
  if (!screen) return hooks::ScreenDpi{};
  return hooks::ScreenDpi{screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()};
}

}  // namespace

// Needs an existing QApplication, as a plain QCoreApplication or QGuiApplication cannot carry
// widgets. An earlier call does nothing and has to be repeated once the application exists.
void Install() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  InstallWindowTracking();
  // Only in place of the headless defaults: a handler that the host or a test installed stays.
  if (hooks::IsHeadless(hooks::svcMsgBox)) hooks::SetMsgBoxHandler(qtMsgBox);
  if (hooks::IsHeadless(hooks::svcMsgDlg)) hooks::SetMsgDlgHandler(qtMsgDlg);
  // Events are handled inside this call, so slots and timers may run before it returns to the
  // core.
  if (hooks::IsHeadless(hooks::svcPump)) hooks::SetPumpHandler([] { QCoreApplication::processEvents(); });
  if (hooks::IsHeadless(hooks::svcMeasure)) hooks::SetTextMeasureHandler(qtMeasure);
  if (hooks::IsHeadless(hooks::svcDpi)) hooks::SetScreenDpiHandler(qtDpi);
  if (!hooks::BellInstalled()) hooks::SetBellHandler([] { QApplication::beep(); });
  if (hooks::IsHeadless(hooks::svcBusyCursor))
    hooks::SetBusyCursorHandler([](bool busy) {
      // Qt stacks override cursors: after two calls with true, one with false still leaves the
      // wait cursor, so calls must be paired.
      if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      else
        QGuiApplication::restoreOverrideCursor();
    });
}

}  // namespace Toolbox37::ui
