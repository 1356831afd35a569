// clsUtil_MouseOver: tells when the mouse pointer enters and leaves a control. The client calls Activate from the
// control's mouse-move handler; the entry is reported at once, the exit by polling (every CheckInterval ms) once
// the pointer is no longer over the control. Activating another control reports the old one's exit first.
#pragma once

#include <QtCore/qglobal.h>

#include <QPointer>

#include <cstdint>
#include <memory>

#include "toolbox/core/Event.h"
#include "toolbox/core/Export.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37 {

class frm_Timer;

class TOOLBOX37_API clsUtil_MouseOver {
 public:
  clsUtil_MouseOver();
  ~clsUtil_MouseOver();
  clsUtil_MouseOver(const clsUtil_MouseOver&) = delete;
  clsUtil_MouseOver& operator=(const clsUtil_MouseOver&) = delete;

  // The polling interval in ms (300 at creation): above 32767 overflow (6), negative invalid value (380).
  void CheckInterval(int32_t value);
  // Starts watching the control (nullptr: object not set, 91); the same control again changes nothing.
  void Activate(QWidget* Control_I);

  // MoveOut_I False: the pointer entered Control_I; True: it left it.
  Event<bool, QWidget*> MouseOverChange;

  // The watcher's timer window (tests step its tmrMain_Timer).
  frm_Timer& MyTimer() { return *myTimer_; }

 private:
  void MyTimer_TimeOut();
  std::unique_ptr<frm_Timer> myTimer_;
  QPointer<QWidget> control_;
  bool watching_ = false;
};

}  // namespace Toolbox37
