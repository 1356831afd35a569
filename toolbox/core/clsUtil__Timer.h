// Busy waits and the seconds clock of the library (reached through Utl's Tmr property).
#pragma once

#include "toolbox/core/Currency.h"
#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Timer {
 public:
  // Reads the performance-counter frequency for the tick factor; a frequency of 0 fails with
  // division by zero (11).
  explicit clsUtil__Timer(HelperKey);

  // Waits Sec_I seconds on the millisecond count (busy loop, no messages handled).
  void Delay(float Sec_I);
  // As Delay, pumping pending window messages before every reading of the count.
  void DelayWithDoEvents(float Sec_I);
  // Waits uSec_I microseconds on the performance counter, or on the millisecond count while the
  // library-wide performance-counter flag is False.
  void PrecisionDelay(float uSec_I);
  // Seconds since the system started, with millisecond fraction; wraps to 0 after 2^32 ms.
  double Timer();

 private:
  void WaitMs(double ms, bool pump);

  Currency cur_TickFactor;
};

namespace detail {
// The tick factor of a performance-counter frequency: 1,000,000 / (frequency held as Currency), i.e.
// microseconds per count times 10,000 (four decimals). Division by zero (11) for a frequency of 0.
TOOLBOX37_API Currency TickFactor(int64_t frequency);
}  // namespace detail

}  // namespace Toolbox37
