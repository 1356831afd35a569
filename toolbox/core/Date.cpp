#include "toolbox/core/Date.h"

#include <cmath>
#include <cstdio>

#include "toolbox/core/Error.h"
#include "toolbox/core/WallClock.h"

namespace Toolbox37 {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

const int64_t kBase = daysFromCivil(1899, 12, 30);

}  // namespace

double Date::DateSerial(int year, int month, int day) {
  // Months roll into years, days roll across months.
  int64_t y = year;
  int64_t m0 = static_cast<int64_t>(month) - 1;
  y += m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
  int64_t m = ((m0 % 12) + 12) % 12 + 1;
  if (y < 100 || y > 9999) RaisePlatform(errInvalidProcedureCall, "DateSerial");
  int64_t days = daysFromCivil(y, static_cast<unsigned>(m), 1) - kBase + (day - 1);
  return static_cast<double>(days);
}

double Date::TimeSerial(int hour, int minute, int second) {
  double secs = static_cast<double>(hour) * 3600.0 + minute * 60.0 + second;
  return secs / 86400.0;
}

Date Date::FromParts(int year, int month, int day, int hour, int minute, int second) {
  // Whole days of the time (hours beyond 23 or below 0) move the calendar day; the rest is the time of day.
  double t = TimeSerial(hour, minute, second);
  double wholeDays = std::floor(t);
  double frac = t - wholeDays;
  double d = DateSerial(year, month, day) + wholeDays;
  // A negative day number carries its time of day as a positive fraction counted "away" from 0.
  if (d < 0) return Date(d - frac);
  return Date(d + frac);
}

Date Date::Now() { return WallClockNow(); }

DateParts Date::Parts() const {
  if (!InCalendar(value_)) RaisePlatform(errInvalidProcedureCall, "Date");
  double days = std::trunc(value_);
  double frac = std::fabs(value_ - days);
  auto secs = static_cast<int64_t>(std::nearbyint(frac * 86400.0));
  auto dayNo = static_cast<int64_t>(days);
  if (secs >= 86400) {
    // Rounded up to midnight: the following calendar day (for a negative value too, whose time of day
    // counts forward from the midnight that starts its day).
    secs -= 86400;
    dayNo += 1;
  }
  DateParts p;
  civilFromDays(dayNo + kBase, p.Year, p.Month, p.Day);
  if (p.Year > 9999) RaisePlatform(errInvalidProcedureCall, "Date");
  p.Hour = static_cast<int>(secs / 3600);
  p.Minute = static_cast<int>((secs / 60) % 60);
  p.Second = static_cast<int>(secs % 60);
  // 1899-12-30 was a Saturday (7).
  int64_t wd = ((dayNo % 7) + 7 + 6) % 7;  // 0 = Sunday
  p.Weekday = static_cast<int>(wd) + 1;
  return p;
}

std::string Date::ToString() const {
  DateParts p = Parts();
  char buf[40];
  double days = std::trunc(value_);
  bool hasTime = std::fabs(value_ - days) > 0;
  if (days == 0) {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.Hour, p.Minute, p.Second);
  } else if (!hasTime) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
  }
  return buf;
}

}  // namespace Toolbox37
