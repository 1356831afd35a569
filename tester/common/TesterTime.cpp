#include "tester/common/TesterTime.h"

#include <cmath>
#include <cstdint>

#include "toolbox/core/TimeSource.h"
#include "toolbox/core/WallClock.h"

namespace RZ5KTest {
namespace {

constexpr int64_t kNsPerMs = 1'000'000;
// Longest single wait (about 31 years): its end still fits the nanosecond count.
constexpr double kMaxWaitSeconds = 1.0e9;

}  // namespace

void Delay(double Sec_I) {
  if (!(Sec_I > 0)) return;  // also NaN
  auto& clock = Toolbox37::Clock();
  auto waitNs = static_cast<int64_t>(std::ceil(std::fmin(Sec_I, kMaxWaitSeconds) * 1e9));
  int64_t end = clock.NowNs() + waitNs;
  for (int64_t left = waitNs; left > 0; left = end - clock.NowNs()) clock.SleepNs(left);
}

double Timer() { return static_cast<double>(Toolbox37::Clock().NowNs() / kNsPerMs) / 1000.0; }

Toolbox37::Date Now() { return Toolbox37::WallClockNow(); }

}  // namespace RZ5KTest
