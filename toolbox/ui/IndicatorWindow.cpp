/*
 * Keeps an indicator window in front of the program's other windows and turns clicks, Esc and
 * frame closes into signals. The timer and a lost activation both lead to KeepInFront. Closing the
 * window is left to whoever receives cancelClicked or frameClosed.
 */
#include "toolbox/ui/IndicatorWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <qdrawutil.h>

#include "toolbox/ui/DialogSupport.h"

namespace Toolbox37::ui {

IndicatorWindow::IndicatorWindow(const char* name, bool takeFocusBack, bool escCancels)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      takeFocusBack_(takeFocusBack),
      escCancels_(escCancels) {
  setObjectName(name);
  cmdCancel = new QPushButton("&Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  connect(cmdCancel, &QPushButton::clicked, this, &IndicatorWindow::cancelClicked);
  tmrTimer = new QTimer(this);
  tmrTimer->setObjectName("tmrTimer");
  connect(tmrTimer, &QTimer::timeout, this, &IndicatorWindow::tmrTimer_Timer);
  tmrTimer->start(DialogTimerInterval(10));
}

void IndicatorWindow::SetTitleBar(bool shown) {
  // Changing a window flag makes Qt hide a visible window, so the state is read first and the
  // window shown again.
  const bool visible = isVisible();
  setWindowFlag(Qt::FramelessWindowHint, !shown);
  if (visible) show();
}

void IndicatorWindow::tmrTimer_Timer() { KeepInFront(this); }

bool IndicatorWindow::event(QEvent* event) {
  const bool result = QDialog::event(event);
  if (event->type() == QEvent::WindowActivate) {
    if (cmdCancel->isEnabled()) cmdCancel->setFocus();
  } else if (event->type() == QEvent::WindowDeactivate && takeFocusBack_) {
    // Once the activation has moved on: only a window of this program gives it back.
    QTimer::singleShot(0, this, [self = QPointer<IndicatorWindow>(this)] {
      if (self) KeepInFront(self);
    });
  }
  return result;
}

void IndicatorWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Accepted here in both cases, because QDialog's own key handling would turn Esc into reject()
    // and so into frameClosed.
    event->accept();
    if (escCancels_ && cmdCancel->isEnabled()) cmdCancel->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void IndicatorWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!windowFlags().testFlag(Qt::FramelessWindowHint)) return;
  QPainter painter(this);
  qDrawWinPanel(&painter, rect(), palette(), false);
}

// QDialog::reject is not called, so the window stays visible, and QDialog then ignores the close
// event.
void IndicatorWindow::reject() { emit frameClosed(); }

void KeepInFront(QWidget* window) {
  // activeWindow() is null while another program is active, so nothing is raised then.
  if (window && window->isVisible() && QApplication::activeWindow()) KeepOnTop(window);
}

}  // namespace Toolbox37::ui
