// The one wall clock of the process: the local date and time "now". Date::Now() reads it, and so does every
// time stamp built on it (file names from the clock, log and report times); tests fix or script it.
#pragma once

#include <functional>

#include "toolbox/core/Date.h"
#include "toolbox/core/Export.h"

namespace Toolbox37 {

using WallClockSource = std::function<Date()>;

// Local date and time now, from the installed source (the system's clock unless one was installed).
TOOLBOX37_API Date WallClockNow();
// The system's local date and time (with milliseconds as the fraction).
TOOLBOX37_API Date SystemWallClock();
// Installs a source; nullptr restores the system's clock. Returns the previous source.
TOOLBOX37_API WallClockSource SetWallClock(WallClockSource source);
// A wall clock that shows `start` at the moment of the call and then runs with the process time source
// (TimeSource.h), so on a virtual clock it moves exactly as far as the virtual time does.
TOOLBOX37_API WallClockSource WallClockFrom(Date start);

// Installs a wall clock for the lifetime of the guard (tests).
class ScopedWallClock {
 public:
  explicit ScopedWallClock(WallClockSource source) : old_(SetWallClock(std::move(source))) {}
  // A clock that stands still at `fixed`.
  explicit ScopedWallClock(Date fixed) : ScopedWallClock(WallClockSource([fixed] { return fixed; })) {}
  ~ScopedWallClock() { SetWallClock(std::move(old_)); }
  ScopedWallClock(const ScopedWallClock&) = delete;
  ScopedWallClock& operator=(const ScopedWallClock&) = delete;

 private:
  WallClockSource old_;
};

}  // namespace Toolbox37
