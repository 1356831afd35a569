/*
 * Times an interval as the difference of two counter readings and scales it to microseconds. The
 * constructor first measures what an empty Start/Elapsed pair costs, and Elapsed takes that off in
 * counts before scaling. Elapsed leaves the start reading alone, so it can be called repeatedly
 * after one Start.
 */
#include "toolbox/core/clsUtil_PrecisionTimer.h"

#include "toolbox/core/TimeSource.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/core/clsUtil__Timer.h"

namespace Toolbox37 {

namespace {
// One counter reading, held bit for bit (N counts = Currency N / 10,000).
Currency readCounter(bool* ok = nullptr) {
  int64_t raw = 0;
  bool done = Clock().PerfCounter(raw);
  if (ok) *ok = done;
  return Currency::FromRaw(raw);
}
}  // namespace

clsUtil_PrecisionTimer::clsUtil_PrecisionTimer() { CalibrateCallOverhead(); }

void clsUtil_PrecisionTimer::CalibrateCallOverhead() {
  cur_CallOverhead = Currency();
  int64_t frequency = 0;
  Clock().PerfFrequency(frequency);
  cur_TickFactor = detail::TickFactor(frequency);

  bool ok = false;
  readCounter(&ok);
  if (!ok) return;

  Currency minimum = Currency::FromUnits(922337203685477);
  // The smallest of 100 pairs is kept, since interruptions only lengthen a pair. The raw readings
  // are compared, not Elapsed's scaled result.
  for (int i = 0; i < 100; ++i) {
    Start();
    Elapsed();
    Currency d = cur_CounterNow - cur_CounterStart;
    if (d < minimum) minimum = d;
  }
  cur_CallOverhead = minimum;
}

Currency clsUtil_PrecisionTimer::Elapsed() {
  cur_CounterNow = readCounter();
  // With a factor of 1000, 50 counts are held as 0.0050 and give 5 microseconds.
  Currency e = ((cur_CounterNow - cur_CounterStart) - cur_CallOverhead) * cur_TickFactor;
  return e < Currency() ? Currency() : e;
}

bool clsUtil_PrecisionTimer::Available() const {
  return detail::Internal<clsUtil__System>().PerformanceCounterAvailable();
}

Currency clsUtil_PrecisionTimer::Resolution() const {
  return Currency::FromDouble(cur_TickFactor.ToDouble() / 10000.0);
}

void clsUtil_PrecisionTimer::Start() { cur_CounterStart = readCounter(); }

}  // namespace Toolbox37
