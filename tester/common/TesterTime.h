// The tester's waits and clocks. Every wait and elapsed-time reading of the engine, the sequences and the shell
// goes through Delay and Timer (never the utility library's spinning timer members or the raw time source),
// every time stamp through Now.
#pragma once

#include "toolbox/core/Date.h"

namespace RZ5KTest {

// Waits Sec_I seconds on the process time source by sleeping (a virtual clock jumps); pumps no window
// messages. Zero, negative and non-finite values return at once.
void Delay(double Sec_I);
// Seconds at millisecond resolution from the 64-bit monotonic count: differences never wrap.
double Timer();
// Local date and time now (the process's wall clock, toolbox/core/WallClock.h).
Toolbox37::Date Now();

}  // namespace RZ5KTest
