#include <gtest/gtest.h>

#include <memory>

#include "toolbox/core/Date.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/WallClock.h"
#include "toolbox/core/clsUtil__File.h"

namespace Toolbox37 {
namespace {

TEST(WallClock, DateNowAndTheFileHelpersReadTheOneInstalledClock) {
  Date fixed(Date::DateSerial(2026, 12, 17) + Date::TimeSerial(4, 5, 6));
  {
    ScopedWallClock clock(fixed);
    EXPECT_EQ(Date::Now(), fixed);
    EXPECT_EQ(WallClockNow(), fixed);
    // The file helpers' date source is the same clock: installing through it changes Date::Now too.
    Date other(fixed.Value() + 1);
    auto previous = clsUtil__File::SetDateTimeSource([other] { return other; });
    EXPECT_EQ(Date::Now(), other);
    clsUtil__File::SetDateTimeSource(previous);
    EXPECT_EQ(Date::Now(), fixed);
  }
  // Back on the system's clock: within a minute of the system's own reading.
  EXPECT_NEAR(Date::Now().Value(), SystemWallClock().Value(), 60.0 / 86400.0);
}

TEST(WallClock, FromAStartRunsWithTheVirtualTimeSource) {
  auto virtualTime = std::make_shared<VirtualTimeSource>(5'000'000'000, 0);
  ScopedClock time(virtualTime);
  Date start(Date::DateSerial(2026, 1, 31) + Date::TimeSerial(23, 59, 30));
  ScopedWallClock clock(WallClockFrom(start));
  EXPECT_EQ(Date::Now(), start);
  virtualTime->Advance(45'000'000'000);  // 45 s: past midnight into February
  DateParts p = Date::Now().Parts();
  EXPECT_EQ(p.Year, 2026);
  EXPECT_EQ(p.Month, 2);
  EXPECT_EQ(p.Day, 1);
  EXPECT_EQ(p.Hour * 3600 + p.Minute * 60 + p.Second, 15);
}

}  // namespace
}  // namespace Toolbox37
