// What the progress bar's and the needle bar's windows share: a fixed quasi-modal window with a Cancel button
// and a 10 ms timer that keeps it in front while another window of this program is active (never against
// another program's window), and the focus put on Cancel whenever it is activated.
#pragma once

#include <QDialog>

#include "toolbox/core/Export.h"

class QPushButton;
class QTimer;

namespace Toolbox37::ui {

class TOOLBOX37_API IndicatorWindow : public QDialog {
  Q_OBJECT

 public:
  // takeFocusBack: when the window loses the activation to another window of this program, it takes it back.
  // escCancels: Esc presses Cancel (while it is enabled); otherwise Esc does nothing.
  IndicatorWindow(const char* name, bool takeFocusBack, bool escCancels);

  QPushButton* cmdCancel;
  QTimer* tmrTimer;

  // A frameless window has no title bar (a window that cannot be moved).
  void SetTitleBar(bool shown);

 signals:
  void cancelClicked();
  void frameClosed();  // a close through the window frame

 public slots:
  // The keep-in-front timer's handler (tests call it to run one tick).
  void tmrTimer_Timer();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // A frameless window draws a raised edge of its own.
  void paintEvent(QPaintEvent* event) override;

 public:
  void reject() override;

 private:
  bool takeFocusBack_;
  bool escCancels_;
};

// Brings the window to the front when it is enabled, not active, and another window of this program is active.
TOOLBOX37_API void KeepInFront(QWidget* window);

}  // namespace Toolbox37::ui
