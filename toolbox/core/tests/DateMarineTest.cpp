#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

#include "TestSupport.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/WallClock.h"
#include "toolbox/core/clsUtil__DateAndTime.h"
#include "toolbox/core/clsUtil__MarineSpecFunc.h"

using namespace Toolbox37;
using testsupport::ErrorOf;

namespace {

clsUtil__DateAndTime& DaTi() { return detail::Internal<clsUtil__DateAndTime>(); }
clsUtil__MarineSpecFunc& Mar() { return detail::Internal<clsUtil__MarineSpecFunc>(); }

// Sets TZ for the test and puts the former value back.
class ScopedTz {
 public:
  explicit ScopedTz(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    had_ = std::getenv("TZ") != nullptr;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTz() {
    if (had_)
      ::setenv("TZ", old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST(DateAndTime, WeekdayNames) {
  const Date sunday = Date::FromParts(2024, 3, 17);  // a Sunday
  const Date saturday = Date::FromParts(2024, 3, 23);
  struct Case {
    Date date;
    int32_t language, length;
    std::string expected;
  } cases[] = {
      {sunday, cmib_US_, 0, "sunday"},         {sunday, cmib_DK_, 0, "s\xF8ndag"},
      {sunday, cmib_US_, 2, "su"},             {Date::FromParts(2024, 3, 18), cmib_US_, 3, "mon"},
      {saturday, cmib_DK_, 0, "l\xF8rdag"},    {saturday, cmib_US_, 20, "saturday"},
      {Date(-1.25), cmib_US_, 0, "friday"},  // 29 December 1899, before the base day
  };
  for (const auto& c : cases)
    EXPECT_EQ(DaTi().WeekDayStr(c.date, c.language, c.length), c.expected) << c.date.Value() << " " << c.length;
  Error e = ErrorOf([&] { DaTi().WeekDayStr(sunday, 2); });
  EXPECT_EQ(e.Number(), LibError);
  EXPECT_EQ(e.Description(), "SW-Err");
  EXPECT_EQ(e.Source(), "Vrk_Toolbox37");
}

TEST(DateAndTime, IsoWeekNumbers) {
  struct Case {
    int y, m, d, week;
  } cases[] = {
      {2015, 12, 31, 53}, {2016, 1, 3, 53},  {2016, 1, 4, 1},   {2003, 12, 29, 1}, {2008, 12, 29, 1},
      {2010, 1, 3, 53},   {2020, 12, 31, 53}, {2021, 1, 1, 53}, {2024, 12, 30, 1}, {2024, 6, 15, 24},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DaTi().WeekNo(Variant(Date::FromParts(c.y, c.m, c.d))), c.week) << c.y << "-" << c.m << "-" << c.d;
  for (int year = 1990; year <= 2040; ++year)
    EXPECT_EQ(DaTi().WeekNo(Variant(Date::FromParts(year, 1, 4))), 1) << year;
  // A date given as text is converted first.
  EXPECT_EQ(DaTi().WeekNo(Variant(std::string("2015-12-31"))), 53);
}

TEST(DateAndTime, OtherWeekOneRules) {
  struct Case {
    int y, m, d, rule, week;
  } cases[] = {
      // 2021-01-01 is a Friday: with the first of January week 1 starts on 28 December 2020.
      {2021, 1, 1, cmie_FirstJan1, 1},
      {2021, 1, 4, cmie_FirstJan1, 2},
      {2020, 12, 31, cmie_FirstJan1, 53},  // no wrap into the next year
      // The first full week of 2021 starts on Monday 4 January; the days before belong to 2020's last week.
      {2021, 1, 3, cmie_FirstFullWeek, 52},  // 2020 counted from Monday 6 January
      {2021, 1, 4, cmie_FirstFullWeek, 1},
      {2024, 1, 1, cmie_FirstFullWeek, 1},  // a Monday
  };
  for (const auto& c : cases)
    EXPECT_EQ(DaTi().WeekNo(Variant(Date::FromParts(c.y, c.m, c.d)), c.rule), c.week)
        << c.y << "-" << c.m << "-" << c.d << " rule " << c.rule;
  // The locale's rule gives one of the three answers; an unknown rule is refused.
  int32_t system = DaTi().WeekNo(Variant(Date::FromParts(2021, 1, 1)), cmie_UseSystem);
  EXPECT_TRUE(system == 1 || system == 53) << system;
  EXPECT_EQ(ErrorOf([&] { DaTi().WeekNo(Variant(Date::FromParts(2021, 1, 1)), 4); }).Number(),
            errInvalidProcedureCall);
}

TEST(DateAndTime, TimeZoneNames) {
  const QTimeZone zone("Europe/Copenhagen");
  ASSERT_TRUE(zone.isValid());
  const QDateTime winter(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
  const QDateTime summer(QDate(2024, 7, 15), QTime(12, 0), Qt::UTC);
  const std::string standard = detail::TimeZoneNameAt(zone, winter);
  const std::string daylight = detail::TimeZoneNameAt(zone, summer);
  EXPECT_FALSE(standard.empty());
  EXPECT_FALSE(daylight.empty());
  EXPECT_NE(standard, daylight);
  EXPECT_LE(standard.size(), 32u);
  EXPECT_LE(daylight.size(), 32u);
  {
    ScopedTz tz("Europe/Copenhagen");
    const std::string now = DaTi().CurrentTimeZoneName();
    EXPECT_TRUE(now == standard || now == daylight) << now;
  }
}

TEST(DateAndTime, UtcTimeAndZoneNameReadTheWallClock) {
  struct Case {
    const char* zone;
    Date local, utc;
  } cases[] = {
      {"UTC", Date::FromParts(2024, 7, 1, 12, 0, 0), Date::FromParts(2024, 7, 1, 12, 0, 0)},
      {"Asia/Tokyo", Date::FromParts(2024, 7, 1, 5, 30, 15), Date::FromParts(2024, 6, 30, 20, 30, 15)},
      {"Europe/Copenhagen", Date::FromParts(2024, 7, 1, 12, 0, 0), Date::FromParts(2024, 7, 1, 10, 0, 0)},
      {"Europe/Copenhagen", Date::FromParts(2024, 1, 15, 12, 0, 0), Date::FromParts(2024, 1, 15, 11, 0, 0)},
      {"America/New_York", Date::FromParts(2023, 12, 31, 22, 0, 0), Date::FromParts(2024, 1, 1, 3, 0, 0)},
  };
  for (const Case& c : cases) {
    ScopedTz tz(c.zone);
    ScopedWallClock clock(c.local);
    EXPECT_DOUBLE_EQ(DaTi().UTCTime().Value(), c.utc.Value()) << c.zone << " " << c.local.Value();
  }
  {
    // A clock that runs: UTC keeps its distance from the wall clock's local time, in whole seconds.
    ScopedTz tz("Asia/Tokyo");
    ScopedWallClock clock(Date(Date::FromParts(2024, 3, 1, 9, 0, 0).Value() + 0.4 / 86400));
    EXPECT_DOUBLE_EQ(DaTi().UTCTime().Value(), Date::FromParts(2024, 3, 1, 0, 0, 0).Value());
  }
  {
    // The zone's name is the one in force at the wall clock's time.
    ScopedTz tz("Europe/Copenhagen");
    const QTimeZone zone("Europe/Copenhagen");
    const std::string standard =
        detail::TimeZoneNameAt(zone, QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC));
    const std::string daylight = detail::TimeZoneNameAt(zone, QDateTime(QDate(2024, 7, 15), QTime(12, 0), Qt::UTC));
    ScopedWallClock winter(Date::FromParts(2024, 1, 15, 12, 0, 0));
    EXPECT_EQ(DaTi().CurrentTimeZoneName(), standard);
    ScopedWallClock summer(Date::FromParts(2024, 7, 15, 12, 0, 0));
    EXPECT_EQ(DaTi().CurrentTimeZoneName(), daylight);
  }
  {
    // A clock outside the calendar gives date 0 and no zone name.
    ScopedTz tz("UTC");
    ScopedWallClock broken(Date(1e9));
    EXPECT_EQ(DaTi().UTCTime().Value(), 0.0);
    EXPECT_EQ(DaTi().CurrentTimeZoneName(), "");
  }
}

TEST(MarineSpecFunc, ContainerIdentifications) {
  struct Case {
    const char* id;
    const char* controller;
    bool valid;
  } cases[] = {
      {"ABCU1234560", "", true},
      {"ABCU1234561", "", false},
      {"  abcu1234560 ", "", true},
      {"CSQU3054383", "", true},
      {"CSQU3054384", "", false},
      {"ABCU123456", "", false},     // 10 characters
      {"ABCU12345600", "", false},   // 12 characters
      {"ABC-1234560", "", false},    // no letter or digit
            {"QVRU7654321", "X7654321", true},   // the controller exception, whatever the check digit
      {"qvru7654321", "x7654321", true},
      {"QVRU7654321", "7654321", false},   // 7-character controller ID: the normal check
      {"QVRU7654321", "XX7654321", false},  // 9 characters
      {"QVRU7654321", "X7654320", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Mar().IsValidContainerID(c.id, c.controller), c.valid) << c.id << " / " << c.controller;
}

TEST(MarineSpecFunc, CheckDigitRules) {
  // A letter in place of the check digit counts as 0: valid exactly when the check digit is 0.
  EXPECT_TRUE(Mar().IsValidContainerID("ABCU123456A"));
  // Remainder 10 gives check digit 0: find such an identification by its sum and test it both ways.
  bool found = false;
  for (int serial = 0; serial < 1000000 && !found; ++serial) {
    char id[12];
    std::snprintf(id, sizeof id, "ABCU%06d0", serial);
    // The sum of the owner code and category: A=10 B=12 C=13 U=32 weighted 1, 2, 4, 8.
    int64_t sum = 10 + 12 * 2 + 13 * 4 + 32 * 8;
    for (int i = 0; i < 6; ++i) sum += static_cast<int64_t>(id[4 + i] - '0') << (4 + i);
    if (sum % 11 != 10) continue;
    found = true;
    EXPECT_TRUE(Mar().IsValidContainerID(id)) << id;
    id[10] = '1';
    EXPECT_FALSE(Mar().IsValidContainerID(id)) << id;
  }
  EXPECT_TRUE(found);
}
