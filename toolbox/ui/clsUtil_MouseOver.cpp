/*
 * Turns mouse-move calls into enter and leave events. Activate raises the entry and starts the
 * frm_Timer, whose timeouts poll MouseIsOver until the pointer is gone; then the exit is raised
 * and the watch ends. control_ is a QPointer and turns null if the widget is destroyed, so
 * watching_ separately records that an exit is still due.
 */
#include "toolbox/ui/clsUtil_MouseOver.h"

#include <QTimer>
#include <QWidget>

#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/clsUtil__Form.h"
#include "toolbox/ui/frm_Timer.h"

namespace Toolbox37 {

// ---- the timer window -----------------------------------------------------------------------------------

frm_Timer::frm_Timer() {
  setObjectName("frm_Timer");
  tmrMain = new QTimer(this);
  tmrMain->setObjectName("tmrMain");
  connect(tmrMain, &QTimer::timeout, this, &frm_Timer::tmrMain_Timer);
}

const char* frm_Timer::Caption() { return "frm_Timer ( Internal use only )"; }

void frm_Timer::Enabled(bool value) {
  enabled_ = value;
  Apply();
}

void frm_Timer::Interval(int32_t value) {
  interval_ = value;
  Apply();
}

// Interval 0 stops the ticking but leaves enabled_ set, so a later positive interval resumes it.
void frm_Timer::Apply() {
  if (enabled_ && interval_ > 0) tmrMain->start(ui::DialogTimerInterval(interval_));
  else tmrMain->stop();
}

void frm_Timer::tmrMain_Timer() { emit TimeOut(); }

// ---- the watcher ----------------------------------------------------------------------------------------

clsUtil_MouseOver::clsUtil_MouseOver() : myTimer_(std::make_unique<frm_Timer>()) {
  QObject::connect(myTimer_.get(), &frm_Timer::TimeOut, ui::Handler([this] { MyTimer_TimeOut(); }));
  myTimer_->Interval(300);
}

clsUtil_MouseOver::~clsUtil_MouseOver() = default;

void clsUtil_MouseOver::CheckInterval(int32_t value) {
  if (value > 32767) RaisePlatform(errOverflow, "CheckInterval");
  if (value < 0) RaisePlatform(errInvalidPropertyValue, "CheckInterval");
  myTimer_->Interval(value);
}

void clsUtil_MouseOver::Activate(QWidget* Control_I) {
  if (!Control_I) RaisePlatform(errObjectNotSet, "Activate");
  // Mouse moves arrive in quick succession; without this return each one would raise events again
  // and restart the timer.
  if (watching_ && control_ == Control_I) return;
  if (watching_) {
    // Stopped before the exit is raised, so that no poll reports the same exit while the handler
    // runs.
    myTimer_->Enabled(false);
    MouseOverChange.Raise(true, control_.data());
  }
  control_ = Control_I;
  watching_ = true;
  MouseOverChange.Raise(false, Control_I);
  myTimer_->Enabled(true);
}

void clsUtil_MouseOver::MyTimer_TimeOut() {
  if (!watching_ || detail::Internal<clsUtil__Form>().MouseIsOver(control_)) return;
  myTimer_->Enabled(false);
  QWidget* left = control_;
  MouseOverChange.Raise(true, left);
  if (control_ != left) return;  // the handler activated another control
  control_ = nullptr;
  watching_ = false;
}

}  // namespace Toolbox37
