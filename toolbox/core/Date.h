// Date: days since 30 December 1899 as a double, the time of day as the fraction.
// For dates before the base day the integer part counts days back and the fraction still
// counts forward from midnight (-1.25 is 29 December 1899, 06:00).
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

struct DateParts {
  int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
  int Weekday = 7;  // 1 = Sunday ... 7 = Saturday
};

class TOOLBOX37_API Date {
 public:
  constexpr Date() = default;
  constexpr explicit Date(double value) : value_(value) {}

  // Calendar date (proleptic Gregorian) and time; out-of-range months/days roll over as the
  // platform's DateSerial/TimeSerial do. Invalid resulting years (outside 100..9999) give error 5.
  static Date FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  static double DateSerial(int year, int month, int day);
  static double TimeSerial(int hour, int minute, int second);
  // Local date and time now: the process's one wall clock (WallClock.h).
  static Date Now();

  constexpr double Value() const { return value_; }
  // True for a serial of the years FromParts accepts (100..9999); false for NaN.
  static constexpr bool InCalendar(double value) { return value > -657435.0 && value < 2958466.0; }
  // Calendar parts, time rounded to the nearest second. Invalid procedure call (5) outside the calendar (a time
  // that rounds into the year 10000 included) and for NaN.
  DateParts Parts() const;
  // "yyyy-mm-dd hh:nn:ss" (error 5 as Parts); the time alone when the date is the base day (so 0 gives "00:00:00"), else the
  // date alone when the time is 0.
  std::string ToString() const;

  friend constexpr bool operator==(Date a, Date b) { return a.value_ == b.value_; }

 private:
  double value_ = 0.0;
};

}  // namespace Toolbox37
