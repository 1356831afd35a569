// A stopwatch on the performance counter, in microseconds, from which the cost of its own
// Start/Elapsed pair is taken off.
#pragma once

#include "toolbox/core/Currency.h"
#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_PrecisionTimer {
 public:
  // Calibrates the call overhead and ends started. A frequency of 0 fails with division by zero (11).
  clsUtil_PrecisionTimer();

  // Microseconds since the last Start, less the calibrated overhead, never below 0.
  Currency Elapsed();
  // Whether the performance counter is available (asked anew on every read).
  bool Available() const;
  // Microseconds per counter count.
  Currency Resolution() const;
  void Start();

 private:
  void CalibrateCallOverhead();

  Currency cur_CallOverhead;
  Currency cur_CounterNow;
  Currency cur_CounterStart;
  Currency cur_TickFactor;
};

}  // namespace Toolbox37
