// clsUtil__DateAndTime (Utl.DaTi): weekday names, week numbers, the current time zone's name and the time in UTC.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <string>

#include "toolbox/core/Date.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

QT_BEGIN_NAMESPACE
class QDateTime;
class QTimeZone;
QT_END_NAMESPACE

namespace Toolbox37 {

enum cmib_WeekdayLanguage : int32_t { cmib_US_ = 0, cmib_DK_ = 1 };
enum cmie_Week1Definition : int32_t {
  cmie_UseSystem = 0,
  cmie_FirstJan1 = 1,
  cmie_FirstFourDays = 2,
  cmie_FirstFullWeek = 3,
};

class TOOLBOX37_API clsUtil__DateAndTime {
 public:
  explicit clsUtil__DateAndTime(HelperKey) {}

  // The lower-case weekday name ("sunday" / "søndag"), its first ReturnLength_I characters when not 0.
  // Another language: error 10000 "SW-Err" (source "Vrk_Toolbox37").
  std::string WeekDayStr(Date Date_I, int32_t LanguageID_I = cmib_US_, int32_t ReturnLength_I = 0);
  // The week of the year, weeks beginning on Monday. With cmie_FirstFourDays the ISO 8601 week (the last days
  // of December may be week 1 of the next year). cmie_FirstJan1 and cmie_FirstFullWeek count from week 1 of
  // the date's own year; days before that week (first full week) belong to the last week of the year before.
  // cmie_UseSystem takes the locale's rule (minimum days of week 1: 1, 4 or 7), else cmie_FirstFourDays.
  int32_t WeekNo(const Variant& vDate_I, int32_t Week1Definition_I = cmie_FirstFourDays);
  // The system time zone's name for standard or daylight time, whichever is in force at the wall clock's time
  // (WallClock.h); at most 32 characters; "" when that clock shows no calendar date.
  std::string CurrentTimeZoneName();
  // The present date and time in UTC (whole seconds): the wall clock's local time (WallClock.h, as Date::Now) less
  // the system time zone's offset at that time; date 0 when that clock shows no calendar date.
  Date UTCTime();
};

namespace detail {
// The week number of a calendar date when week 1 is the first week with at least minDaysInWeek1 (1, 4 or 7)
// days of the new year; only with 4 do the last days of a year belong to week 1 of the next.
TOOLBOX37_API int32_t WeekOfYear(int year, int month, int day, int minDaysInWeek1);
// The zone's name at the instant (standard or daylight), at most 32 characters, Windows-1252.
TOOLBOX37_API std::string TimeZoneNameAt(const QTimeZone& zone, const QDateTime& instant);
}  // namespace detail

}  // namespace Toolbox37
