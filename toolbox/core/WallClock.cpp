/*
 * Serves the current local time from one replaceable source guarded by a mutex. Readers copy the
 * source under the lock and call it afterwards, falling back to the system clock when none is
 * installed.
 */
#include "toolbox/core/WallClock.h"

#include <QDateTime>
#include <mutex>
#include <utility>

#include "toolbox/core/TimeSource.h"

namespace Toolbox37 {
namespace {

constexpr double kNsPerDay = 86400.0 * 1e9;

struct WallClockState {
  std::mutex mutex;
  WallClockSource source;  // empty: the system's clock
};

WallClockState& State() {
  static WallClockState state;
  return state;
}

}  // namespace

Date SystemWallClock() {
  // Read once, so that date and time belong together even across midnight.
  QDateTime now = QDateTime::currentDateTime();
  QDate d = now.date();
  QTime t = now.time();
  double v = Date::DateSerial(d.year(), d.month(), d.day()) +
             (t.hour() * 3600.0 + t.minute() * 60.0 + t.second() + t.msec() / 1000.0) / 86400.0;
  return Date(v);
}

Date WallClockNow() {
  WallClockSource source;
  {
    // Held only for the copy: a source that itself calls this function would otherwise deadlock.
    std::lock_guard lock(State().mutex);
    source = State().source;
  }
  return source ? source() : SystemWallClock();
}

WallClockSource SetWallClock(WallClockSource source) {
  std::lock_guard lock(State().mutex);
  return std::exchange(State().source, std::move(source));
}

WallClockSource WallClockFrom(Date start) {
  int64_t startNs = Clock().NowNs();
  return [start, startNs] {
    return Date(start.Value() + static_cast<double>(Clock().NowNs() - startNs) / kNsPerDay);
  };
}

}  // namespace Toolbox37
