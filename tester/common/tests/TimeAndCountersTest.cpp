#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tester/common/CommStatusCounters.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/testsupport/SimBench.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "sim/RecordingSink.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/WallClock.h"
#include "toolbox/core/tests/TestSupport.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::ErrorOf;

constexpr int64_t kMs = 1'000'000;
// 2^32 = 4294967296 ms, about 49.7 days: the point where an unsigned 32-bit millisecond count
// starts again at 0.
constexpr int64_t kWrapMs = int64_t{1} << 32;

TEST(TesterTime, TimerAndDelayRunOnAcrossTheWrapOfTheMillisecondCount) {
  // Half a second before the 32-bit millisecond count wraps.
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>((kWrapMs - 500) * kMs, 1000);
  Toolbox37::ScopedClock scoped(clock);
  int pumps = 0;
  auto oldPump = Toolbox37::hooks::SetPumpHandler([&pumps] { ++pumps; });

  double before = Timer();
  EXPECT_NEAR(before, (kWrapMs - 500) / 1000.0, 0.002);
  // Starting 500 ms before the wrap, 1.5 s end about 1000 ms after it, so the 32-bit count then
  // reads about 1000 while Timer goes on rising.
  Delay(1.5);
  double after = Timer();
  EXPECT_GT(Toolbox37::Clock().MsCount(), 0u);
  EXPECT_LT(Toolbox37::Clock().MsCount(), 2000u);  // the 32-bit count has wrapped ...
  EXPECT_NEAR(after - before, 1.5, 0.002);         // ... the tester's reading has not
  EXPECT_GE(clock->Peek(), (kWrapMs + 1000) * kMs);

  // A poll loop measuring elapsed time across the wrap ends when it should.
  clock->SetNow((kWrapMs - 100) * kMs);
  double start = Timer();
  int polls = 0;
  // Five delays give 0.25 s, still under the limit, and the sixth gives 0.30 s. A limit halfway
  // between two steps keeps small clock errors from changing the number of polls.
  while (Timer() - start < 0.275) {
    Delay(0.05);
    ++polls;
  }
  EXPECT_EQ(polls, 6);
  EXPECT_EQ(pumps, 0);  // waits never pump window messages
  Toolbox37::hooks::SetPumpHandler(oldPump);
}

TEST(TesterTime, DelayOfNothingReturnsAtOnce) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 0);
  Toolbox37::ScopedClock scoped(clock);
  // NaN compares false with every number, so it needs its own case: a check for values of zero or
  // less would not catch it.
  for (double none : {0.0, -1.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
    Delay(none);
    EXPECT_EQ(clock->Peek(), 0) << none;
  }
}

TEST(TesterTime, NowIsTheProcessWallClock) {
  Toolbox37::Date fixed(Toolbox37::Date::DateSerial(2002, 5, 8) + Toolbox37::Date::TimeSerial(13, 59, 0));
  Toolbox37::ScopedWallClock wall(fixed);
  EXPECT_EQ(Now(), fixed);
}

TEST(TesterUtl, WarningBeepsSoundOnTheLibrarysToneSink) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000);
  Toolbox37::ScopedClock scoped(clock);
  auto sink = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink sounds(sink);
  Utl().Snd()->Bip(3, 0);  // the run control's warning
  EXPECT_EQ(sink->Tones(), (std::vector<std::pair<int32_t, int32_t>>{{760, 13}, {760, 13}, {760, 13}}));
  EXPECT_EQ(&Utl(), &Utl());
}

TEST(CommStatusCounters, CountsEveryStatusTheHandlerReports) {
  CommStatusCounters::AfterMsgExecuteEvent afterMsgExecute;
  CommStatusCounters counters;
  EXPECT_EQ(counters.CommStatus_(), 0);  // before any telegram
  counters.Attach(afterMsgExecute);
  struct Step {
    Telh55::cmha_TransmStatus status;
    int32_t online, offline, error;
  };
  // Each row is one status raised and the totals expected after it. The totals run on from row to
  // row, so a status counted in the wrong place shows at once.
  const Step steps[] = {
      {Telh55::cmha_Offline_, 0, 1, 0}, {Telh55::cmha_Offline_, 0, 2, 0}, {Telh55::cmha_Error_, 0, 2, 1},
      {Telh55::cmha_Online_, 1, 2, 1},  {Telh55::cmha_Online_, 2, 2, 1},
  };
  for (const Step& s : steps) {
    afterMsgExecute.Raise(s.status, Telh55::cmhb_OK_, false);
    EXPECT_EQ(counters.CommStatus_(), s.status);
    EXPECT_EQ(counters.Count(0), s.online);
    EXPECT_EQ(counters.Count(1), s.offline);
    EXPECT_EQ(counters.Count(2), s.error);
  }
  // Only 0, 1 and 2 name a counter; the values just outside on both sides must raise the error
  // instead of reading past the counters.
  for (int32_t bad : {3, -1, 100}) {
    auto e = ErrorOf([&] { counters.Count(bad); });
    EXPECT_EQ(e.Number(), 20000);
    EXPECT_EQ(e.Description(), "SW-Err 105723");
  }
  counters.Detach();
  // Still 2, the offline total of the last row above: a detached object keeps its counts but takes
  // no more.
  afterMsgExecute.Raise(Telh55::cmha_Offline_, Telh55::cmhb_OK_, false);
  EXPECT_EQ(counters.Count(1), 2);
  EXPECT_FALSE(afterMsgExecute.HasHandlers());
}

TEST(CommStatusCounters, RecordTellsAChangeAndRefusesUnknownStatuses) {
  CommStatusCounters counters;
  // CommStatus_ also reads 0 on a new object, so comparing with that value alone would not show
  // this first status as a change.
  EXPECT_TRUE(counters.Record(0));  // the first status always counts as a change
  EXPECT_FALSE(counters.Record(0));
  EXPECT_TRUE(counters.Record(-2));
  auto e = ErrorOf([&] { counters.Record(-3); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Description(), "SW-Err 105732");
  // A refused status must leave no trace: the last status is still -2, and the totals add up to
  // the three accepted calls.
  EXPECT_EQ(counters.CommStatus_(), -2);
  EXPECT_EQ(counters.Count(0) + counters.Count(1) + counters.Count(2), 3);
}

TEST(CommStatusCounters, FollowTheRealHandlerOnTheSimulatedController) {
  testsupport::SimBench bench;
  CommStatusCounters counters;
  counters.Attach(bench.handler->AfterMsgExecute);
  EXPECT_EQ(bench.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(counters.CommStatus_(), Telh55::cmha_Online_);
  // Only a lower bound, since the number of telegrams behind one query is not what is tested here.
  EXPECT_GE(counters.Count(0), 1);
  int32_t online = counters.Count(0);
  bench.bus.FailCommands(testsupport::SimBench::Slave, KelbusSim::Fault::Silent, -1);
  EXPECT_NE(bench.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_NE(counters.CommStatus_(), Telh55::cmha_Online_);
  EXPECT_EQ(counters.Count(0), online);
  // The silent slave may be counted as offline or as error; what matters is that the online count
  // stands still while one of these grows.
  EXPECT_GE(counters.Count(1) + counters.Count(2), 1);
}

}  // namespace
}  // namespace RZ5KTest
