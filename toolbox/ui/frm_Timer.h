// frm_Timer: the hidden timer window of the mouse-over watcher (never shown): one timer, tmrMain, disabled with
// interval 0 as designed, raising TimeOut on each tick. As the platform's timer, it ticks only while enabled
// with an interval above 0.
#pragma once

#include <QObject>

#include <cstdint>

#include "toolbox/core/Export.h"

class QTimer;

namespace Toolbox37 {

class TOOLBOX37_API frm_Timer : public QObject {
  Q_OBJECT

 public:
  frm_Timer();

  // The designed caption of the window ("frm_Timer ( Internal use only )").
  static const char* Caption();

  void Enabled(bool value);
  bool Enabled() const { return enabled_; }
  // Milliseconds; the running interval is ui::DialogTimerInterval of it (tests stretch it).
  void Interval(int32_t value);
  int32_t Interval() const { return interval_; }

  QTimer* tmrMain;

 signals:
  void TimeOut();

 public slots:
  // The timer's handler (tests call it to run one tick).
  void tmrMain_Timer();

 private:
  void Apply();
  bool enabled_ = false;
  int32_t interval_ = 0;
};

}  // namespace Toolbox37
