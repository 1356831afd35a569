// The simulated test kit's knobs in their text form (kelbus-sim --kit NAME=VALUE) on arbitrary text: every setting
// is taken, or refused with a reason, and the hardware measures with whatever was taken.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "sim/testkit/RelayBoardPower.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestKit::PowerKnobs knobs;
  std::string error;
  // One setting a line, as a command line gives them one at a time.
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string setting = text.substr(start, end - start);
    const bool taken = TestKit::SetPowerKnob(knobs, setting, error);
    if (taken != error.empty()) std::abort();
    start = end + 1;
  }
  TestKit::PowerSide power;
  std::array<bool, 18> on{};
  for (size_t i = 0; i < on.size(); ++i) on[i] = (size % (i + 2)) == 0;
  power.Drive(on, 0.0);
  std::array<int32_t, 26> analog{};
  for (const double t : {0.0, 5.0, 20.0}) {
    power.Measure(knobs, t, analog);
    for (const int32_t v : analog)
      if (v < 0) std::abort();
  }
  return 0;
}
