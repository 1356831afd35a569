// Currency arithmetic and the Date type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "toolbox/core/Currency.h"
#include "toolbox/core/Date.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using Toolbox37::testsupport::ErrorNumberOf;

// Fixes the arithmetic of Currency, a 64-bit count of ten-thousandths, and of Date, a double that
// counts days from 30 December 1899. Currency results are compared through Raw, so no rounding on
// output can hide an error. Date is tested in both directions, from parts to serial and back, with
// weight on days before the base day. Failures are compared by error number.
TEST(Currency, FromDoubleRoundsHalfToEvenOnFourDecimals) {
  // Binary-exact halves of the fourth decimal (1/32 = 0.03125, 3/32 = 0.09375, ...).
  struct Case {
    double value;
    int64_t raw;
  } cases[] = {
      {0.03125, 312},     {0.09375, 938},       {-0.03125, -312},   {-0.09375, -938},
      {1.5, 15000},       {2793.6511, 27936511}, {0.00004, 0},       {0.00006, 1},
      {-0.00006, -1},     {9.2e14, 9200000000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.value;
}

TEST(Currency, OverflowIsError6) {
  // 1e15 would need a raw value of 1e19, above the 64-bit limit of about 9.22e18.
  EXPECT_EQ(ErrorNumberOf([] { Currency::FromDouble(1e15); }), errOverflow);
  EXPECT_EQ(ErrorNumberOf([] { Currency::FromDouble(-1e15); }), errOverflow);
  EXPECT_EQ(ErrorNumberOf([] { Currency::FromDouble(0.0 / 0.0); }), errOverflow);
  const Currency max = Currency::FromRaw(Currency::MaxRaw), min = Currency::FromRaw(Currency::MinRaw);
  const Currency tiny = Currency::FromRaw(1);
  EXPECT_EQ(ErrorNumberOf([&] { (void)(max + tiny); }), errOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { (void)(min - tiny); }), errOverflow);
  // The negative range reaches one step further than the positive one, so the smallest value has
  // no counterpart.
  EXPECT_EQ(ErrorNumberOf([&] { (void)(-min); }), errOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { (void)(max * Currency::FromUnits(2)); }), errOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { (void)(max / Currency()); }), errDivisionByZero);
  // Exact at the edges.
  EXPECT_EQ((max - tiny + tiny).Raw(), Currency::MaxRaw);
  // Values at the very edge stay usable: stepping inside the range and back again is exact and
  // raises nothing.
  EXPECT_EQ((min + tiny - tiny).Raw(), Currency::MinRaw);
}

TEST(Currency, ConversionsRoundTheWrittenDecimalDigits) {
  // From a double: its shortest decimal text, rounded half to even at the fourth decimal; from text: the digits
  // as written; whole numbers exact; outside the range overflow, never a saturated value.
  struct Case {
    double value;
    const char* text;
    // 0.00015 is 1.5 raw units and goes to the even 2, and 0.00025 is 2.5 and also goes to 2.
    // Neither is exact in binary, so the tie can only be seen in the decimal digits.
    int64_t raw;  // 0 with overflow set
    bool overflow;
  } cases[] = {
      {0.00015, "0.00015", 2, false},
      {1.00005, "1.00005", 10000, false},
      {0.00025, "0.00025", 2, false},
      {-0.00015, "-0.00015", -2, false},
      {2793.65115, "2793.65115", 27936512, false},
      {922337203685477.0, "922337203685477", 9223372036854770000, false},
      {-922337203685477.0, "-922337203685477", -9223372036854770000, false},
      {1e-20, "1E-20", 0, false},
      {-922337203685477.625, "-922337203685477.625", 0, true},
      {1e300, "1E300", 0, true},
  };
  for (const auto& c : cases) {
    // The same number takes three ways, from the double, through a Variant holding it and from
    // text, and must give the same raw value on each.
    const Variant fromText{std::string(c.text)};
    if (c.overflow) {
      EXPECT_EQ(ErrorNumberOf([&] { Currency::FromDouble(c.value); }), errOverflow) << c.text;
      EXPECT_EQ(ErrorNumberOf([&] { fromText.ToCurrency(); }), errOverflow) << c.text;
      continue;
    }
    EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.text;
    EXPECT_EQ(Variant(c.value).ToCurrency().Raw(), c.raw) << c.text;
    EXPECT_EQ(fromText.ToCurrency().Raw(), c.raw) << c.text;
  }
  // Text digits beyond a double's precision still count; a tie decided far behind the fourth decimal.
  EXPECT_EQ(Variant(std::string("922337203685477.5807")).ToCurrency().Raw(), Currency::MaxRaw);
  EXPECT_EQ(Variant(std::string("-922337203685477.5808")).ToCurrency().Raw(), Currency::MinRaw);
  // The raw value would be 9223372036854775807.5. The tie goes to the even neighbour ending in 8,
  // which no longer fits.
  EXPECT_EQ(ErrorNumberOf([] { Variant(std::string("922337203685477.58075")).ToCurrency(); }), errOverflow);
  // The last digit lifts the value just above half a unit, so it rounds to 1; an exact half would
  // go to 0.
  EXPECT_EQ(Variant(std::string("0.000050000000000000000001")).ToCurrency().Raw(), 1);
  // D marks an exponent like E, and blanks around the number are ignored: 2.5 raw units round to
  // 2.
  EXPECT_EQ(Variant(std::string(" 2.5D-4 ")).ToCurrency().Raw(), 2);
  EXPECT_EQ(Variant(std::string("&HFF")).ToCurrency().Raw(), 2550000);
  // Trailing characters are refused here, whereas StrToNum would simply stop reading at them.
  EXPECT_EQ(ErrorNumberOf([] { Variant(std::string("1.5x")).ToCurrency(); }), errTypeMismatch);
  // Whole units: exact up to the range, overflow beyond it.
  EXPECT_EQ(Currency::FromUnits(922337203685477).Raw(), 9223372036854770000);
  EXPECT_EQ(Currency::FromUnits(-922337203685477).Raw(), -9223372036854770000);
  EXPECT_EQ(ErrorNumberOf([] { Currency::FromUnits(922337203685478); }), errOverflow);
  // Times 10,000 this number wraps to exactly 0 in 64 bits, so the range has to be checked before
  // multiplying or without wrapping.
  EXPECT_EQ(ErrorNumberOf([] { Currency::FromUnits(INT64_MIN / 2); }), errOverflow);
}

TEST(Currency, ProductUses128BitsAndRoundsHalfToEven) {
  struct Case {
    // The raw values are multiplied and divided by 10,000 once: 5 x 5000 / 10000 = 2.5 goes to 2,
    // and 15 x 5000 / 10000 = 7.5 goes to 8.
    int64_t a, b, raw;
  } cases[] = {
      // 12,345 counts of a 3.579545 MHz counter times the tick factor 2793.6511: 3448.76228295 us.
      {12345, 27936511, 34487623},
      // 10 MHz: factor 1000, 12,345 counts = 1234.5 us.
      {12345, 10000000, 12345000},
      // The intermediate product (1e20) does not fit 64 bits, the result does.
      {1000000000000LL, 100000000LL, 10000000000000000LL},
      // Ties go to the even neighbour, on both signs.
      {5, 5000, 2},
      {15, 5000, 8},
      {-5, 5000, -2},
      {-15, 5000, -8},
      {25, -5000, -12},
      // Not a tie: rounds to nearest.
      {3, 5001, 2},
      {-3, 5001, -2},
  };
  for (const auto& c : cases)
    EXPECT_EQ((Currency::FromRaw(c.a) * Currency::FromRaw(c.b)).Raw(), c.raw) << c.a << " x " << c.b;
}

TEST(Currency, ToStringAndDivision) {
  struct Case {
    int64_t raw;
    // Trailing zeros are dropped, and the smallest value must be written without negating it in 64
    // bits.
    const char* text;
  } cases[] = {
      {0, "0"},           {12345000, "1234.5"}, {-1, "-0.0001"}, {27936511, "2793.6511"}, {10000, "1"},
      {-1234500, "-123.45"}, {Currency::MaxRaw, "922337203685477.5807"}, {Currency::MinRaw, "-922337203685477.5808"},
  };
  for (const auto& c : cases) EXPECT_EQ(Currency::FromRaw(c.raw).ToString(), c.text);
  // Dividing two amounts gives a plain double, not a Currency.
  EXPECT_DOUBLE_EQ(Currency::FromUnits(1) / Currency::FromUnits(4), 0.25);
  EXPECT_DOUBLE_EQ(Currency::FromRaw(27936511).ToDouble(), 2793.6511);
}

TEST(Date, PartsRoundTripIncludingNegativeDays) {
  struct Case {
    int y, mo, d, h, mi, s;
    // The whole part is the day and the fraction counts forward from midnight even when negative:
    // -1.25 is day -1 at 06:00, not six hours before it.
    double value;
    int weekday;  // 1 = Sunday
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0, 7},    {1899, 12, 31, 0, 0, 0, 1.0, 1},
      {1900, 1, 1, 0, 0, 0, 2.0, 2},      {1899, 12, 29, 6, 0, 0, -1.25, 6},
      {1899, 12, 30, 18, 0, 0, 0.75, 7},  {1800, 1, 1, 12, 0, 0, -36522.5, 4},
      {2000, 2, 29, 0, 0, 0, 36585.0, 3}, {2024, 2, 29, 13, 45, 30, 45351.0 + (13 * 3600 + 45 * 60 + 30) / 86400.0, 5},
      {9999, 12, 31, 23, 59, 59, 2958465.0 + 86399.0 / 86400.0, 6},
      {100, 1, 1, 0, 0, 0, -657434.0, 6},
  };
  for (const auto& c : cases) {
    Date dt = Date::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
    // 1e-9 of a day is under a tenth of a millisecond, well below the one-second step of the
    // parts.
    EXPECT_NEAR(dt.Value(), c.value, 1e-9) << c.y << "-" << c.mo << "-" << c.d;
    DateParts p = Date(c.value).Parts();
    EXPECT_EQ(p.Year, c.y);
    EXPECT_EQ(p.Month, c.mo);
    EXPECT_EQ(p.Day, c.d);
    EXPECT_EQ(p.Hour, c.h);
    EXPECT_EQ(p.Minute, c.mi);
    EXPECT_EQ(p.Second, c.s);
    EXPECT_EQ(p.Weekday, c.weekday) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST(Date, SerialsOutsideTheCalendarAreRefused) {
  // Only the years FromParts accepts have calendar parts; NaN has none.
  struct Case {
    const char* what;
    std::function<void()> call;
    // Asking for calendar parts or formatting fails with an invalid call, while converting a
    // Variant to a date fails with an overflow. The row 0.1 seconds before the year 10000 is
    // inside the range as a number and leaves it only by rounding to the second.
    int32_t error;
  } cases[] = {
      {"Date(NAN).ToString()", [] { (void)Date(NAN).ToString(); }, errInvalidProcedureCall},
      {"Date(1e300).Parts()", [] { (void)Date(1e300).Parts(); }, errInvalidProcedureCall},
      {"Date(-1e18).Parts()", [] { (void)Date(-1e18).Parts(); }, errInvalidProcedureCall},
      {"Date(2958466).Parts()", [] { (void)Date(2958466.0).Parts(); }, errInvalidProcedureCall},
      {"Date(-657435).Parts()", [] { (void)Date(-657435.0).Parts(); }, errInvalidProcedureCall},
      {"rounds into 10000", [] { (void)Date(2958466.0 - 0.1 / 86400).Parts(); }, errInvalidProcedureCall},
      {"Format(1e18, yyyy-mm-dd)", [] { (void)Format(Variant(1e18), "yyyy-mm-dd"); }, errInvalidProcedureCall},
      {"Format(1e300, yyyy)", [] { (void)Format(Variant(1e300), "yyyy"); }, errInvalidProcedureCall},
      {"text 1E300 ToDate", [] { (void)Variant(std::string("1E300")).ToDate().ToString(); }, errOverflow},
      {"1e18 ToDate", [] { (void)Variant(1e18).ToDate(); }, errOverflow},
      {"NaN ToDate", [] { (void)Variant(std::nan("")).ToDate(); }, errOverflow},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorNumberOf(c.call), c.error) << c.what;
  // The edges themselves still convert.
  EXPECT_EQ(Date(-657434.9).ToString(), "0100-01-01 21:36:00");
  EXPECT_EQ(Format(Variant(2958465.5), "yyyy-mm-dd hh"), "9999-12-31 12");
  EXPECT_EQ(Variant(std::string("2958465")).ToDate().ToString(), "9999-12-31");
}

TEST(Date, TimeRoundingCarriesIntoTheNextCalendarDay) {
  // Half a millisecond before midnight is shown as midnight of the following day, whichever side of the
  // base day the date lies (a negative date counts its days backwards but its time forwards).
  struct Case {
    // 0.5e-8 of a day is about 0.0004 seconds. The second row is day -1 just before midnight, so
    // the carry must lead to day 0; moving away from zero would give 28 December.
    double value;
    int y, mo, d;
  } cases[] = {
      {1.0 - 0.5e-8, 1899, 12, 31},    // 1899-12-30 23:59:59.9996
      {-1.0 - (1.0 - 0.5e-8), 1899, 12, 30},  // 1899-12-29 23:59:59.9996
      {-10.0 - (1.0 - 0.5e-8), 1899, 12, 21},  // 1899-12-20 23:59:59.9996
  };
  for (const auto& c : cases) {
    DateParts p = Date(c.value).Parts();
    EXPECT_EQ(p.Year, c.y) << c.value;
    EXPECT_EQ(p.Month, c.mo) << c.value;
    EXPECT_EQ(p.Day, c.d) << c.value;
    EXPECT_EQ(p.Hour * 3600 + p.Minute * 60 + p.Second, 0) << c.value;
  }
}

TEST(Date, FromPartsRollsHoursIntoDays) {
  struct Case {
    int y, mo, d, h, mi;
    // Hours cannot simply be added to a negative serial: day -2 plus 30 hours would be -0.75,
    // which reads as 30 December 18:00. The right answer, 29 December 06:00, is -1.25.
    double value;
  } cases[] = {
      {1899, 12, 29, 25, 0, 1.0 / 24},     // 1899-12-30 01:00
      {1899, 12, 28, 30, 0, -1.25},        // 1899-12-29 06:00
      {1899, 12, 30, -6, 0, -1.75},        // 1899-12-29 18:00
      {2024, 1, 1, -1, 0, 45291.0 + 23.0 / 24},  // 2023-12-31 23:00
      {2024, 1, 1, 48, 90, 45294.0 + 1.5 / 24},  // 2024-01-03 01:30
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Date::FromParts(c.y, c.mo, c.d, c.h, c.mi).Value(), c.value, 1e-9) << c.y << "-" << c.mo << "-" << c.d
                                                                                   << " " << c.h << ":" << c.mi;
}

TEST(Date, DateSerialRollsMonthsAndDaysOver) {
  struct Case {
    int y, mo, d;
    // Month 0 is December of the year before and day 0 the last day of the month before, so
    // 2024/3/0 gives 29 February. The year 2024 has 366 days, so day 366 is still 31 December.
    int ey, emo, ed;
  } cases[] = {
      {2024, 13, 1, 2025, 1, 1},  {2024, 0, 1, 2023, 12, 1},   {2024, 3, 0, 2024, 2, 29},
      {2023, 3, 0, 2023, 2, 28},  {2024, 1, -1, 2023, 12, 30}, {2023, -11, 1, 2022, 1, 1},
      {2023, -12, 1, 2021, 12, 1}, {2024, 1, 366, 2024, 12, 31}, {2024, 25, 1, 2026, 1, 1},
  };
  for (const auto& c : cases) {
    DateParts p = Date(Date::DateSerial(c.y, c.mo, c.d)).Parts();
    EXPECT_EQ(p.Year, c.ey) << c.y << "/" << c.mo << "/" << c.d;
    EXPECT_EQ(p.Month, c.emo) << c.y << "/" << c.mo << "/" << c.d;
    EXPECT_EQ(p.Day, c.ed) << c.y << "/" << c.mo << "/" << c.d;
  }
  EXPECT_EQ(ErrorNumberOf([] { Date::DateSerial(10000, 1, 1); }), errInvalidProcedureCall);
  // A two-digit year is taken literally and refused, not moved into a century.
  EXPECT_EQ(ErrorNumberOf([] { Date::DateSerial(99, 12, 31); }), errInvalidProcedureCall);
  // Times are not cut at 24 hours: 25 hours give a serial above 1.
  EXPECT_DOUBLE_EQ(Date::TimeSerial(25, 0, 0), 25.0 / 24.0);
  EXPECT_DOUBLE_EQ(Date::TimeSerial(0, 90, 0), 1.5 / 24.0);
}

TEST(Date, ToString) {
  struct Case {
    // A time of midnight is left out, and so is the date on day 0. The value 0.0 is both and is
    // shown as a time, so the text is never empty.
    double value;
    const char* text;
  } cases[] = {
      {45351.0 + (13 * 3600 + 45 * 60 + 30) / 86400.0, "2024-02-29 13:45:30"},
      {45351.0, "2024-02-29"},
      {0.25, "06:00:00"},
      {-1.25, "1899-12-29 06:00:00"},
      {0.0, "00:00:00"},
      {2.0, "1900-01-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(Date(c.value).ToString(), c.text) << c.value;
}
