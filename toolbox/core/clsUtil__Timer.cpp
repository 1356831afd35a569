#include "toolbox/core/clsUtil__Timer.h"

#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/TimeSource.h"

namespace Toolbox37 {

namespace detail {

Currency TickFactor(int64_t frequency) {
  // The frequency is held bit for bit as Currency (value frequency / 10,000).
  Currency freq = Currency::FromRaw(frequency);
  if (freq.Raw() == 0) RaisePlatform(errDivisionByZero, "clsUtil__Timer");
  return Currency::FromDouble(Currency::FromUnits(1000000) / freq);
}

}  // namespace detail

clsUtil__Timer::clsUtil__Timer(HelperKey) {
  int64_t frequency = 0;
  Clock().PerfFrequency(frequency);
  cur_TickFactor = detail::TickFactor(frequency);
}

// Spins until the count has advanced at least ms milliseconds past the first reading. The count is
// followed on 64 bits, so a wait across the 2^31 or 2^32 ms wrap of the 32-bit count still ends.
void clsUtil__Timer::WaitMs(double ms, bool pump) {
  MsCounter64 count;  // the start reading
  for (;;) {
    if (pump) hooks::PumpMessages();
    if (static_cast<double>(count.Read()) >= ms) return;
  }
}

void clsUtil__Timer::Delay(float Sec_I) { WaitMs(static_cast<double>(Sec_I) * 1000.0, false); }

void clsUtil__Timer::DelayWithDoEvents(float Sec_I) { WaitMs(static_cast<double>(Sec_I) * 1000.0, true); }

void clsUtil__Timer::PrecisionDelay(float uSec_I) {
  if (!detail::LibState::Get().PerfCounter) {
    WaitMs(static_cast<double>(uSec_I) / 1000.0, false);
    return;
  }
  const double target = uSec_I;
  int64_t raw = 0;
  Clock().PerfCounter(raw);
  const Currency start = Currency::FromRaw(raw);
  for (;;) {
    Clock().PerfCounter(raw);
    if (((Currency::FromRaw(raw) - start) * cur_TickFactor).ToDouble() >= target) return;
  }
}

double clsUtil__Timer::Timer() { return static_cast<double>(Clock().MsCount()) / 1000.0; }

}  // namespace Toolbox37
