/*
 * Turns dates into weekday names and week numbers, and the wall clock into a time zone name and a
 * UTC date. WeekNo maps the chosen rule to a minimum number of days, and WeekOfYear then counts
 * whole weeks from the Monday that opens week 1. Both clock methods start from WallClockMoment and
 * answer an invalid moment with "" or date 0 instead of an error. The class keeps no state between
 * calls.
 */
#include "toolbox/core/clsUtil__DateAndTime.h"

#include <langinfo.h>

#include <QDateTime>
#include <QTimeZone>
#include <chrono>
#include <ctime>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/WallClock.h"

namespace Toolbox37 {

namespace {

constexpr size_t kMaxZoneNameLength = 32;

// Days since 1970-01-01 of a civil date.
int64_t DayNumber(int year, int month, int day) {
  using namespace std::chrono;
  return sys_days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                  std::chrono::day{static_cast<unsigned>(day)}}
      .time_since_epoch()
      .count();
}

// The Monday on or before day `minDays` of January: the first day of week 1.
int64_t Week1Start(int year, int minDays) {
  // January minDays lies in week 1, so the Monday at or before it opens that week. For 2021 with
  // minDays 1, January 1 is day 18628: (18628 + 3) mod 7 = 4, which leads back to December 28,
  // 2020.
  int64_t anchor = DayNumber(year, 1, minDays);
  // 1970-01-01 was a Thursday: days since a Monday = (n + 3) mod 7.
  int64_t sinceMonday = ((anchor + 3) % 7 + 7) % 7;
  // The added 7 keeps sinceMonday within 0 to 6 for days before 1970 too, where % alone gives a
  // negative remainder.
  return anchor - sinceMonday;
}

// The locale's minimum number of days in week 1 (glibc), 4 when it does not say.
int SystemMinDaysInWeek1() {
  int days = static_cast<unsigned char>(*nl_langinfo(_NL_TIME_WEEK_1STWEEK));
  return days == 1 || days == 4 || days == 7 ? days : 4;
}

}  // namespace

namespace detail {

int32_t WeekOfYear(int year, int month, int day, int minDaysInWeek1) {
  const int64_t d = DayNumber(year, month, day);
  // Monday 2024-12-30 is itself the start of week 1 of 2025, so it gives 1 and not 53.
  if (minDaysInWeek1 == 4 && d >= Week1Start(year + 1, 4)) return 1;
  int64_t start = Week1Start(year, minDaysInWeek1);
  // 2021-01-01 with minimum 4 lies before January 4, so it counts from 2019-12-30, the start for
  // 2020: 368 / 7 + 1 = 53.
  if (d < start) start = Week1Start(year - 1, minDaysInWeek1);
  return static_cast<int32_t>((d - start) / 7 + 1);
}

std::string TimeZoneNameAt(const QTimeZone& zone, const QDateTime& instant) {
  const QTimeZone::TimeType type = zone.isDaylightTime(instant) ? QTimeZone::DaylightTime : QTimeZone::StandardTime;
  QString name = zone.displayName(type, QTimeZone::LongName);
  if (name.isEmpty()) name = zone.abbreviation(instant);
  std::string out;
  // The length is tested before the conversion, so a character past the limit cannot raise the
  // error even if Windows-1252 lacks it.
  for (char32_t c : name.toStdU32String()) {
    if (out.size() == kMaxZoneNameLength) break;
    bool ok = false;
    uint8_t b = cp1252::FromUnicode(c, &ok);
    if (!ok) RaisePlatform(errInvalidProcedureCall, "CurrentTimeZoneName");
    out.push_back(static_cast<char>(b));
  }
  return out;
}

}  // namespace detail

std::string clsUtil__DateAndTime::WeekDayStr(Date Date_I, int32_t LanguageID_I, int32_t ReturnLength_I) {
  static const char* const kUs[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
  static const char* const kDk[] = {"s\xF8ndag", "mandag", "tirsdag", "onsdag", "torsdag", "fredag", "l\xF8rdag"};
  const char* const* names = nullptr;
  if (LanguageID_I == cmib_US_)
    names = kUs;
  else if (LanguageID_I == cmib_DK_)
    names = kDk;
  else
    Raise(LibError, "Vrk_Toolbox37", "SW-Err");
  std::string name = names[Date_I.Parts().Weekday - 1];
  // Zero asks for the whole name and must be handled before substr, which would return "". A
  // length beyond the name's end gives the whole name.
  if (ReturnLength_I == 0) return name;
  if (ReturnLength_I < 0) RaisePlatform(errInvalidProcedureCall, "WeekDayStr");
  return name.substr(0, static_cast<size_t>(ReturnLength_I));
}

int32_t clsUtil__DateAndTime::WeekNo(const Variant& vDate_I, int32_t Week1Definition_I) {
  int minDays = 4;
  switch (Week1Definition_I) {
    case cmie_UseSystem: minDays = SystemMinDaysInWeek1(); break;
    case cmie_FirstJan1: minDays = 1; break;
    case cmie_FirstFourDays: minDays = 4; break;
    case cmie_FirstFullWeek: minDays = 7; break;
    default: RaisePlatform(errInvalidProcedureCall, "WeekNo");
  }
  DateParts p = vDate_I.ToDate().Parts();
  return detail::WeekOfYear(p.Year, p.Month, p.Day, minDays);
}

namespace {

// The wall clock's local date and time (whole seconds) as a moment in the system's time zone; invalid when the clock
// shows a date outside the calendar.
QDateTime WallClockMoment() {
  try {
    const DateParts p = WallClockNow().Parts();
    return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second), Qt::LocalTime);
  } catch (const Error&) {
    return {};
  }
}

}  // namespace

std::string clsUtil__DateAndTime::CurrentTimeZoneName() {
  const QDateTime now = WallClockMoment();
  if (!now.isValid()) return "";
  return detail::TimeZoneNameAt(QTimeZone::systemTimeZone(), now);
}

Date clsUtil__DateAndTime::UTCTime() {
  const QDateTime now = WallClockMoment();
  if (!now.isValid()) return Date(0);
  const QDateTime utc = now.toUTC();
  const QDate d = utc.date();
  const QTime t = utc.time();
  // A valid local time near the calendar's limits can leave the calendar once the offset is
  // applied.
  try {
    return Date::FromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
  } catch (const Error&) {
    return Date(0);  // past the calendar's end
  }
}

}  // namespace Toolbox37
