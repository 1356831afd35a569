/*
 * Carries a dialog window through its life and converts texts and colours for display. Before a
 * modal showing the window is tied to its owner and centred; RunModal then runs its loop and
 * deletes it. A close arrives at DiscardWindow, which compares the window with the pointer
 * RunModal set to decide who deletes it. The timer override is one value shared by all dialogs.
 */
#include "toolbox/ui/DialogSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37::ui {

namespace {
int g_timerOverride = 0;
}

bool HaveApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QRect PixelRect(double left, double top, double width, double height) {
  return QRect(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

bool IsBlankTitle(const std::string& title) { return title.find_first_not_of(' ') == std::string::npos; }

int DialogTimerInterval(int designMs) { return g_timerOverride > 0 ? g_timerOverride : designMs; }

void SetDialogTimerIntervalOverride(int ms) { g_timerOverride = ms > 0 ? ms : 0; }

void DialogOwner::Take(QWidget* dialog) {
  QWidget* active = ActiveWindow();
  // When the dialog itself is active, the earlier owner stays; otherwise the active window
  // replaces it, even when there is none.
  if (active != dialog) owner_ = active;
  if (owner_) owner_->setEnabled(false);
  SetTransientOwner(dialog, owner_);
}

void SetTransientOwner(QWidget* dialog, QWidget* owner) {
  if (!dialog) return;
  dialog->winId();  // the dialog's own native window (a top-level): needed for the hint
  QWindow* own = dialog->windowHandle();
  QWindow* parent = owner ? owner->window()->windowHandle() : nullptr;
  if (own) own->setTransientParent(parent);
}

QSize MaxClientSize(const QWidget* window) {
  QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  if (!s) return {};
  // A frame allowance for a window not yet decorated: borders and a title bar.
  QSize frame(16, 40);
  if (window && window->isVisible()) {
    const QSize measured = window->frameGeometry().size() - window->geometry().size();
    // A zero difference means no frame has been measured, so the allowance stays.
    if (measured.width() > 0 || measured.height() > 0) frame = measured;
  }
  return s->availableGeometry().size() - frame;
}

void PlaceCentred(QWidget* dialog, const QWidget* owner) {
  QRect area;
  if (owner && owner->isVisible()) {
    area = owner->window()->frameGeometry();
  } else if (QScreen* s = QGuiApplication::primaryScreen()) {
    area = s->availableGeometry();
  } else {
    return;
  }
  QSize size = dialog->frameGeometry().size();
  QPoint topLeft = area.center() - QPoint(size.width() / 2, size.height() / 2);
  // Kept on the screen (an owner near an edge, a dialog larger than its owner).
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect screen = s->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1: on a screen 1920 wide, a dialog of 400
    // goes no further right than 1520. The outer max wins for a dialog wider than the screen,
    // which then starts at the left edge.
    topLeft.setX(std::max(screen.left(), std::min(topLeft.x(), screen.right() + 1 - size.width())));
    topLeft.setY(std::max(screen.top(), std::min(topLeft.y(), screen.bottom() + 1 - size.height())));
  }
  dialog->move(topLeft);
}

void RunModal(QDialog* window, QDialog*& modalRun, const std::function<void()>& closeIfOpen) {
  modalRun = window;
  window->exec();
  // Must run before modalRun is cleared: a close made here then finds the window still marked and
  // only hides it, leaving the one deletion to this function.
  closeIfOpen();
  modalRun = nullptr;
  delete window;
}

void DiscardWindow(QWidget* window, const QDialog* modalRun) {
  if (!window) return;
  window->hide();
  // Deferred because the close may come from one of the window's own handlers, which must return
  // before the window goes.
  if (window != modalRun) window->deleteLater();
}

void KeepOnTop(QWidget* dialog) {
  if (EffectivelyEnabled(dialog) && !dialog->isActiveWindow()) BringToTop(dialog);
}

QString DisplayText(const std::string& text) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      s += text[i];
      continue;
    }
    // CR LF (also CR CR LF, which a plain LF-to-CR-LF replacement makes of CR LF) is one line end.
    size_t j = i;
    while (j < text.size() && text[j] == '\r') ++j;
    // With "a\r\r\nb", i jumps from 1 to the line feed at 3 and one line end is written. Without a
    // line feed after the run, i stays, so each lone CR gives its own.
    if (j < text.size() && text[j] == '\n') i = j;
    s += '\n';
  }
  return cp1252::ToQString(s);
}

QPalette::ColorRole SystemColorRole(uint32_t index) {
  // The system colour table, by index.
  static const QPalette::ColorRole roles[] = {
      QPalette::Window,          QPalette::Window,     QPalette::Highlight,  QPalette::Mid,
      QPalette::Window,          QPalette::Base,       QPalette::Shadow,     QPalette::WindowText,
      QPalette::Text,            QPalette::HighlightedText, QPalette::Mid,   QPalette::Midlight,
      QPalette::Dark,            QPalette::Highlight,  QPalette::HighlightedText, QPalette::Button,
      QPalette::Dark,            QPalette::PlaceholderText, QPalette::ButtonText, QPalette::Window,
      QPalette::Light,           QPalette::Shadow,     QPalette::Midlight,   QPalette::ToolTipText,
      QPalette::ToolTipBase,
  };
  return index < std::size(roles) ? roles[index] : QPalette::Window;
}

QColor ToQColor(int32_t color) {
  uint32_t c = static_cast<uint32_t>(color);
  // Only a top byte of exactly 0x80 selects the palette: 0x80000005 gives index 5, the Base role.
  // Any other top byte is ignored, and red is the lowest byte, so 0x000000FF is pure red.
  if ((c & 0xFF000000u) == 0x80000000u) return QApplication::palette().color(SystemColorRole(c & 0xFFu));
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::optional<std::string> ChooseFileName(QFileDialog& dialog, const std::string& title) {
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().front();
    // No value means the name does not fit the code page; the loop then shows the same dialog
    // object again after the message.
    if (std::optional<std::string> name = detail::FromQtName(chosen)) return name;
    hooks::MsgBox("The file name " + cp1252::ForMessage(chosen) +
                      " cannot be used: it holds characters that Windows-1252 cannot hold.\n\n"
                      "Please choose another name.",
                  hooks::mbOKOnly | hooks::mbExclamation, title);
  }
}

}  // namespace Toolbox37::ui
