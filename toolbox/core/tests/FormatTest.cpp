// Format patterns for numbers and dates.
#include <gtest/gtest.h>

#include "toolbox/core/Format.h"

using namespace Toolbox37;

// Rounding happens on the decimal digits before the pattern is filled, so a carry can change what
// follows: 999.999 becomes 1000.00 and so gains a separator, and 4.5 under "00" becomes 5 and is
// then padded to "05". Zeros set a minimum width and never cut digits, so 123 under "00" stays
// "123". A minus sign goes before the whole pattern, literals included, so -5 under "(0)" gives
// "-(5)".
TEST(Format, NumberPatterns) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {3.14159, "0.000", "3.142"},
      {2, "0.000", "2.000"},
      {-0.5, "0.000", "-0.500"},
      {1234.5678, "0.000", "1234.568"},
      {0.0005, "0.000", "0.001"},  // half away from zero
      {-0.0005, "0.000", "-0.001"},
      {2.675, "0.00", "2.68"},     // rounded as written, not as stored in binary (2.67499999...)
      {1.005, "0.00", "1.01"},
      {0.15, "0.0", "0.2"},
      {0.125, "0.00", "0.13"},
      {-0.125, "0.00", "-0.13"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {0.4999999999999999, "0", "0"},
      {5, "00", "05"},
      {123, "00", "123"},
      {7, "000", "007"},
      {4.5, "00", "05"},
      {0, "00", "00"},
      {5, "(0)", "(5)"},
      {12, "(0)", "(12)"},
      {-5, "(0)", "-(5)"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {0, "#,##0.00", "0.00"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {999.999, "#,##0.00", "1,000.00"},
      {100, "#,##0.00", "100.00"},
      {12345, "0.00E+00", "1.23E+04"},
      {0.00012345, "0.00E+00", "1.23E-04"},
      {-12345, "0.00E+00", "-1.23E+04"},
      {999600, "0.00E+00", "1.00E+06"},  // rounding carries into the exponent
      {0, "0.00E+00", "0.00E+00"},
      {1, "0.00E+00", "1.00E+00"},
      {12345, "0.0E-0", "1.2E4"},
      {0.5, "#.##", ".5"},
      {0, "#", ""},
      {0.256, "0%", "26%"},
      {0.285, "0.0%", "28.5%"},
      {1e20, "0", "100000000000000000000"},
      {3, "0.0 \"V\"", "3.0 V"},
      {3, "0\\h", "3h"},
      {21.5, "0.0", "21.5"},
      {30210, "0", "30210"},
  };
  // The rows share this one assertion, so the value and pattern in the message are what identify a
  // failing row.
  for (const auto& c : cases) EXPECT_EQ(Format(Variant(c.value), c.pattern), c.text) << c.value << " " << c.pattern;
}

// Sections apply in the order positive, negative, zero. A negative section gets the magnitude
// without its sign: -1.25 rounds as 1.25 to 1.3, and the parentheses alone mark it as negative.
TEST(Format, Sections) {
  const char* p = "0.0;(0.0);\"zero\"";
  EXPECT_EQ(Format(Variant(1.25), p), "1.3");
  EXPECT_EQ(Format(Variant(-1.25), p), "(1.3)");
  EXPECT_EQ(Format(Variant(0.0), p), "zero");
  // An empty negative section formats negatives with the first section and a sign.
  EXPECT_EQ(Format(Variant(-1.5), "0.0;;\"nil\""), "-1.5");
  // The empty middle section still holds its place, so zero takes the third one.
  EXPECT_EQ(Format(Variant(0), "0.0;;\"nil\""), "nil");
  // Two sections: zero uses the first.
  EXPECT_EQ(Format(Variant(0), "0.00;[0.00]"), "0.00");
  EXPECT_EQ(Format(Variant(-2), "0.00;[0.00]"), "[2.00]");
  // A semicolon inside quotes belongs to the text.
  EXPECT_EQ(Format(Variant(-2), "0\";\""), "-2;");
}

TEST(Format, OtherValueTypesAndNamedFormats) {
  // Text that reads as a number is formatted as one; other text comes back unchanged instead of
  // raising an error.
  EXPECT_EQ(Format(Variant("12.5"), "0.00"), "12.50");
  EXPECT_EQ(Format(Variant("abc"), "0.00"), "abc");
  EXPECT_EQ(Format(Variant(int16_t{7}), "000"), "007");
  // The raw value counts ten-thousandths: 27936511 is 2793.6511, which rounds to 2793.65.
  EXPECT_EQ(Format(Variant(Currency::FromRaw(27936511)), "0.00"), "2793.65");
  // True has the numeric value -1, hence the sign.
  EXPECT_EQ(Format(Variant(true), "0"), "-1");
  // A Single is rounded on its own digits, not on those of the nearest Double.
  EXPECT_EQ(Format(Variant(2.675f), "0.00"), "2.68");
  EXPECT_EQ(Format(Variant(21.45f), "0.0"), "21.5");
  // 0.125 is exact in binary, so this is a true tie, and it goes away from zero.
  EXPECT_EQ(Format(Variant(-0.125f), "Fixed"), "-0.13");
  EXPECT_EQ(Format(Variant(2.5), ""), "2.5");
  // Null yields empty text and raises no error.
  EXPECT_EQ(Format(Variant::Null(), "0.00"), "");
  EXPECT_EQ(Format(Variant(1234.5), "Fixed"), "1234.50");
  EXPECT_EQ(Format(Variant(1234.5), "Standard"), "1,234.50");
  EXPECT_EQ(Format(Variant(0.1234), "Percent"), "12.34%");
  EXPECT_EQ(Format(Variant(0.1), "General Number"), "0.1");
}

// The one-digit month, day, hour, minute and second of the first date tell padded codes from
// unpadded ones. The second date covers the 12-hour clock, where 15:30 becomes 03:30 PM; midnight
// shows as 12, not 00.
TEST(Format, DatePatterns) {
  const Date d = Date::FromParts(2024, 3, 7, 9, 5, 4);  // a Thursday
  const Date pm = Date::FromParts(2024, 12, 25, 15, 30, 0);
  struct Case {
    Date date;
    const char* pattern;
    const char* text;
  } cases[] = {
      {d, "yyyy-mm-dd hh:nn:ss", "2024-03-07 09:05:04"},
      {d, "dd-mm-yyyy", "07-03-2024"},
      {d, "d/m/yy", "7/3/24"},
      {d, "hh:mm", "09:05"},  // m after h is the minute
      {d, "hh:mm:ss", "09:05:04"},
      {d, "h:n:s", "9:5:4"},
      {d, "yyyymmdd_hhnnss", "20240307_090504"},
      {d, "ddd dd mmm yyyy", "Thu 07 Mar 2024"},
      {d, "dddd, mmmm d", "Thursday, March 7"},
      {pm, "hh:nn AM/PM", "03:30 PM"},
      {d, "h:nn am/pm", "9:05 am"},
      {Date::FromParts(2024, 1, 1, 0, 0, 0), "hh AM/PM", "12 AM"},
      {d, "yyyy-mm-dd \"at\" hh:nn", "2024-03-07 at 09:05"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(Variant(c.date), c.pattern), c.text) << c.pattern;
  // A number or a date text given with a date pattern is read as a date.
  EXPECT_EQ(Format(Variant(d.Value()), "yyyy-mm-dd"), "2024-03-07");
  EXPECT_EQ(Format(Variant("2024-03-07 09:05:04"), "dd-mm-yyyy hh:nn"), "07-03-2024 09:05");
  // Named date formats.
  EXPECT_EQ(Format(Variant(d), "Short Date"), "2024-03-07");
  EXPECT_EQ(Format(Variant(d), "Long Time"), "09:05:04");
  EXPECT_EQ(Format(Variant(d), "Short Time"), "09:05");
  EXPECT_EQ(Format(Variant(d), "General Date"), "2024-03-07 09:05:04");
  // For a date, an empty pattern gives the same text as General Date.
  EXPECT_EQ(Format(Variant(d), ""), "2024-03-07 09:05:04");
}

// Each @ takes one character, counted from the right end of the text, and literals stay in place.
// With "@@@@-@@@@", "123456" puts 3456 after the dash and 12 before it, leaving two blanks in
// front. Surplus characters are kept ahead of the first placeholder, so ten digits give
// "123456-7890".
TEST(Format, TextPlaceholdersFillFromTheRight) {
  struct Case {
    Variant value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {Variant(std::string("12345678")), "@@@@-@@@@", "1234-5678"},
      {Variant(std::string("123456")), "@@@@-@@@@", "  12-3456"},
      {Variant(std::string("1234567890")), "@@@@-@@@@", "123456-7890"},
      {Variant(std::string("")), "@@@@-@@@@", "    -    "},
      {Variant(int32_t{42}), "(@@@)", "( 42)"},
  };
  // The expected text is in the message because four rows share one pattern.
  for (const auto& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.text) << c.pattern << " " << c.text;
}
