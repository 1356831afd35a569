// Waits, the seconds clock and the stopwatch, on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/clsUtil_PrecisionTimer.h"
#include "toolbox/core/clsUtil__Timer.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::Raises;

namespace {

constexpr int64_t kUs = 1000;
constexpr int64_t kMs = 1000000;
constexpr int64_t kSec = 1000000000;

// A virtual clock that fails the test instead of letting a wait that never ends hang it.
class WatchedClock : public VirtualTimeSource {
 public:
  using VirtualTimeSource::VirtualTimeSource;
  uint32_t MsCount() override {
    Watch();
    return VirtualTimeSource::MsCount();
  }
  bool PerfCounter(int64_t& count) override {
    Watch();
    return VirtualTimeSource::PerfCounter(count);
  }

 private:
  void Watch() const {
    if (Readings() > 10000000) throw std::runtime_error("the wait did not end");
  }
};

class TimeBase : public ::testing::Test {
 protected:
  void TearDown() override {
    detail::LibState::Get().PerfCounter = savedFlag_;
    hooks::SetPumpHandler(savedPump_);
  }

  // Installs a fresh virtual clock: first reading at startNs, every reading advancing stepNs.
  WatchedClock& Use(int64_t startNs, int64_t stepNs, int64_t frequency = 10000000) {
    scoped_.reset();  // restore the real clock before installing the next one
    clock_ = std::make_shared<WatchedClock>(startNs, stepNs);
    clock_->SetPerformanceCounter(frequency);
    scoped_ = std::make_unique<ScopedClock>(clock_);
    step_ = stepNs;
    return *clock_;
  }
  // The virtual time of the latest reading.
  int64_t LastReading() const { return clock_->Peek() - step_; }

  static clsUtil__Timer NewTimer() { return clsUtil__Timer(detail::InternalAccess::Key()); }

  std::shared_ptr<WatchedClock> clock_;
  std::unique_ptr<ScopedClock> scoped_;
  int64_t step_ = 0;

 private:
  bool savedFlag_ = detail::LibState::Get().PerfCounter;
  std::function<void()> savedPump_ = hooks::SetPumpHandler(nullptr);
};

// ---- Stopwatch -----------------------------------------------------------------------------------

// With readings that do not advance the clock the call overhead calibrates to 0, so one second of
// counts shows the tick factor to its last decimal.
TEST_F(TimeBase, StopwatchTickFactorAndResolutionPerFrequency) {
  struct Row {
    int64_t frequency;
    std::string resolution;
    std::string oneSecond;
  };
  const Row rows[] = {
      {3579545, "0.2794", "999999.9827"},  // factor 2793.6511
      {10000000, "0.1", "1000000"},         // factor 1000
      {1000000000, "0.001", "1000000"},     // factor 10 (the real clock's nanoseconds)
      {1193182, "0.8381", "999999.9995"},   // factor 8380.9511
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.frequency);
    Use(5 * kSec, 0, r.frequency);
    clsUtil_PrecisionTimer t;
    EXPECT_EQ(t.Resolution().ToString(), r.resolution);
    t.Start();
    clock_->Advance(kSec);
    EXPECT_EQ(t.Elapsed().ToString(), r.oneSecond);
  }
}

TEST_F(TimeBase, StopwatchTakesOffItsCallOverhead) {
  Use(1 * kSec, 1 * kUs);  // 10 counts per reading at 10 MHz
  clsUtil_PrecisionTimer t;
  EXPECT_EQ(t.Resolution().ToString(), "0.1");

  t.Start();
  EXPECT_EQ(t.Elapsed(), Currency()) << "a Start directly followed by Elapsed reads 0";

  t.Start();
  clock_->Advance(1234500);  // 12,345 counts beyond the call overhead
  EXPECT_EQ(t.Elapsed().ToString(), "1234.5");
  // Every Elapsed measures from the last Start.
  clock_->Advance(1000 * kUs);
  EXPECT_EQ(t.Elapsed().ToString(), "2235.5");
}

TEST_F(TimeBase, StopwatchBeforeTheFirstStartMeasuresFromConstruction) {
  Use(1 * kSec, 1 * kUs);
  clsUtil_PrecisionTimer t;
  clock_->Advance(500 * kUs);
  // Calibration ends with a Start; its last (dropped) Elapsed reading adds one reading step.
  EXPECT_EQ(t.Elapsed().ToString(), "501");
}

TEST_F(TimeBase, StopwatchWithoutCalibrationMeasuresFromCounterZero) {
  WatchedClock& c = Use(1 * kSec, 0);
  c.SetPerformanceCounter(10000000, false);  // readings fail during construction
  clsUtil_PrecisionTimer t;
  c.SetPerformanceCounter(10000000, true);
  c.SetNow(2 * kSec);
  EXPECT_EQ(t.Elapsed().ToString(), "2000000");
}

TEST_F(TimeBase, StopwatchNeverNegative) {
  WatchedClock& c = Use(10 * kSec, 1 * kUs);
  clsUtil_PrecisionTimer t;
  t.Start();
  c.SetNow(9 * kSec);  // the counter reads earlier than the start
  EXPECT_EQ(t.Elapsed(), Currency());
  c.SetNow(10 * kSec);
  t.Start();
  c.SetNow(10 * kSec);  // a pair cheaper than the calibrated one
  EXPECT_EQ(t.Elapsed(), Currency());
}

TEST_F(TimeBase, AvailableIsAskedOnEveryRead) {
  WatchedClock& c = Use(1 * kSec, 1 * kUs);
  clsUtil_PrecisionTimer t;
  EXPECT_TRUE(t.Available());
  c.SetPerformanceCounter(10000000, false);
  EXPECT_FALSE(t.Available());
  c.SetPerformanceCounter(10000000, true);
  EXPECT_TRUE(t.Available());
}

TEST_F(TimeBase, FrequencyZeroFailsConstructionWithDivisionByZero) {
  Use(1 * kSec, 1 * kUs, 0);
  EXPECT_TRUE(Raises([] { NewTimer(); }, errDivisionByZero)) << "clsUtil__Timer";
  EXPECT_TRUE(Raises([] { clsUtil_PrecisionTimer t; }, errDivisionByZero)) << "clsUtil_PrecisionTimer";
}

// On the real clock the counter is the monotonic clock in nanoseconds: a stopwatch interval lies within the
// interval measured around it (no bound on how long anything takes).
TEST(RealClockStopwatch, MicrosecondsOfTheMonotonicClock) {
  clsUtil_PrecisionTimer t;
  EXPECT_TRUE(t.Available());
  EXPECT_EQ(t.Resolution().ToString(), "0.001");
  for (int i = 0; i < 3; ++i) {
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    t.Start();
    volatile double x = 0;
    for (int k = 0; k < 100000; ++k) x = x + k;
    Currency e = t.Elapsed();
    clock_gettime(CLOCK_MONOTONIC, &after);
    const double outerUs = static_cast<double>(after.tv_sec - before.tv_sec) * 1e6 +
                           static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e3;
    EXPECT_GE(e, Currency());
    EXPECT_LE(e.ToDouble(), outerUs + 0.001);
  }
}

// ---- Waits on the millisecond count --------------------------------------------------------------

struct WaitRow {
  const char* name;
  uint32_t msOffset;  // where the 32-bit count stands at virtual time 0
  int64_t startNs;    // time of the wait's first reading
  int64_t stepNs;
  float sec;
  int64_t endNs;  // time of the reading that ends the wait
};

TEST_F(TimeBase, DelayEndsAtTheFirstReadingAtOrPastItsTarget) {
  const WaitRow rows[] = {
      // 1.5 ms from count 7 is 8.5: the wait ends when the count shows 9, 2 ms on the count.
      {"fraction", 0, 7900 * kUs, 100 * kUs, 0.0015f, 9 * kMs},
      {"zero", 0, 3 * kMs, 100 * kUs, 0.0f, 3 * kMs + 100 * kUs},
      {"negative", 0, 3 * kMs, 100 * kUs, -1.0f, 3 * kMs + 100 * kUs},
      {"seconds", 0, 0, 7 * kMs, 2.0f, 2002 * kMs},
      // Waits that cross the sign change and the wrap of the 32-bit count.
      {"across 2^31", 0x7FFFFFFDu, 0, 250 * kUs, 0.01f, 10 * kMs},
      {"across 2^32", 0xFFFFFFFDu, 0, 250 * kUs, 0.01f, 10 * kMs},
      {"long across 2^32", 0xFFFFFC18u, 0, 1 * kMs, 3.0f, 3000 * kMs},
  };
  for (const WaitRow& r : rows) {
    SCOPED_TRACE(r.name);
    Use(r.startNs, r.stepNs).SetMsOffset(r.msOffset);
    clsUtil__Timer t = NewTimer();
    t.Delay(r.sec);
    EXPECT_EQ(LastReading(), r.endNs);
  }
}

TEST_F(TimeBase, DelayOfZeroOrLessTakesOneReadingAfterItsStart) {
  for (float sec : {0.0f, -1.0f}) {
    WatchedClock& c = Use(1 * kSec, 1 * kUs);
    clsUtil__Timer t = NewTimer();
    t.Delay(sec);
    EXPECT_EQ(c.Readings(), 2u) << sec;
  }
}

TEST_F(TimeBase, DelayWithDoEventsPumpsBeforeEveryReading) {
  WatchedClock& c = Use(0, 500 * kUs);
  std::vector<uint64_t> readingsAtPump;
  hooks::SetPumpHandler([&] { readingsAtPump.push_back(c.Readings()); });
  clsUtil__Timer t = NewTimer();

  t.DelayWithDoEvents(0.0015f);  // readings at 0 (start), 0.5, 1.0, 1.5, 2.0 ms
  EXPECT_EQ(LastReading(), 2 * kMs);
  EXPECT_EQ(readingsAtPump, (std::vector<uint64_t>{1, 2, 3, 4}));

  readingsAtPump.clear();
  t.Delay(0.0015f);
  EXPECT_TRUE(readingsAtPump.empty()) << "Delay handles no messages";
}

TEST_F(TimeBase, DelayWithDoEventsLetsHandlersTakeTime) {
  WatchedClock& c = Use(0, 10 * kUs);
  int pumps = 0;
  hooks::SetPumpHandler([&] {
    ++pumps;
    c.Advance(4 * kMs);  // a slow message handler
  });
  clsUtil__Timer t = NewTimer();
  t.DelayWithDoEvents(0.005f);
  EXPECT_EQ(pumps, 2);
  EXPECT_EQ(LastReading(), 8 * kMs + 20 * kUs);
}

TEST_F(TimeBase, PrecisionDelayWithoutThePerformanceFlagRunsOnTheMillisecondCount) {
  detail::LibState::Get().PerfCounter = false;
  Use(200 * kUs, 100 * kUs);
  clsUtil__Timer t = NewTimer();
  t.PrecisionDelay(500);  // 0.5 ms past count 0: ends when the count shows 1
  EXPECT_EQ(LastReading(), 1 * kMs);
}

TEST_F(TimeBase, PrecisionDelayWithThePerformanceFlagRunsOnTheCounter) {
  struct Row {
    int64_t frequency;
    int64_t stepNs;
    float uSec;
    int64_t endNs;  // after the start reading
  };
  const Row rows[] = {
      {10000000, 3 * kUs, 500.0f, 501 * kUs},
      // 1000 us need 3,580 counts of 0.27936511 us; 1000 us of readings give only 3,579.
      {3579545, 1 * kUs, 1000.0f, 1001 * kUs},
      {1000000000, 1 * kUs, 0.0f, 1 * kUs},
  };
  detail::LibState::Get().PerfCounter = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.frequency);
    Use(0, r.stepNs, r.frequency);
    clsUtil__Timer t = NewTimer();
    t.PrecisionDelay(r.uSec);
    EXPECT_EQ(LastReading(), r.endNs);
  }
}

TEST_F(TimeBase, PrecisionDelayAcrossTheMillisecondWrapEnds) {
  detail::LibState::Get().PerfCounter = false;
  Use(0, 100 * kUs).SetMsOffset(0x7FFFFFFFu);
  clsUtil__Timer t = NewTimer();
  t.PrecisionDelay(2500);
  EXPECT_EQ(LastReading(), 3 * kMs);
}

// ---- Seconds clock -------------------------------------------------------------------------------

TEST_F(TimeBase, TimerReadsTheCountUnsignedAndWraps) {
  struct Row {
    uint32_t msOffset;
    int64_t nowNs;
    double seconds;
  };
  const Row rows[] = {
      {0, 1234567 * kUs, 1.234},
      {0x80000000u, 0, 2147483.648},  // past the sign change: still positive
      {0xFFFFFFFFu, 0, 4294967.295},  // the largest value
      {0xFFFFFFFFu, 1 * kMs, 0.0},    // wrapped
      {0xFFFFFFFFu, 43 * kMs, 0.042},
  };
  for (const Row& r : rows) {
    Use(r.nowNs, 0).SetMsOffset(r.msOffset);
    clsUtil__Timer t = NewTimer();
    EXPECT_DOUBLE_EQ(t.Timer(), r.seconds) << r.msOffset << " + " << r.nowNs << " ns";
  }
}

}  // namespace
