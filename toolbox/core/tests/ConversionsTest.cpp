// The small checked conversions shared by the kit's libraries.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::ErrorOf;

// Exercises the rounding, byte, counter and trimming helpers at the edges of their ranges. ErrorOf
// turns a call into an Error whose number is 0 when nothing was raised, so good and failing rows
// share one loop.
TEST(Conversions, RoundingToWholeNumbersIsHalfToEvenAndChecked) {
  struct Case {
    double value;
    // The range applies to the rounded value: -32768.5 goes to the even -32768 and still fits an
    // Integer, while 32767.5 goes to 32768 and does not.
    bool fitsLong;
    int32_t asLong;
    bool fitsInteger;
  } cases[] = {
      {2.5, true, 2, true},
      {3.5, true, 4, true},
      {-2.5, true, -2, true},
      {32767.4, true, 32767, true},
      {32767.5, true, 32768, false},
      {-32768.5, true, -32768, true},
      {2147483647.4, true, INT32_MAX, false},
      {2147483647.5, false, 0, false},
      {-2147483648.5, true, INT32_MIN, false},
      {1e300, false, 0, false},
      {NAN, false, 0, false},
  };
  for (const auto& c : cases) {
    int32_t r = -7;
    // This variant reports failure by its result, the next one by an error; both must agree on
    // every row.
    EXPECT_EQ(detail::TryRoundToLong(c.value, r), c.fitsLong) << c.value;
    const Error e = ErrorOf([&] { r = detail::RoundToLong(c.value, "Src"); });
    if (c.fitsLong) {
      EXPECT_EQ(r, c.asLong) << c.value;
    } else {
      EXPECT_EQ(e.Number(), errOverflow) << c.value;
      EXPECT_EQ(e.Source(), "Src");
    }
    const Error i = ErrorOf([&] { (void)detail::RoundToInteger(c.value, "Src"); });
    EXPECT_EQ(i.Number(), c.fitsInteger ? 0 : errOverflow) << c.value;
  }
}

TEST(Conversions, BytesCountersAndTrims) {
  EXPECT_EQ(detail::CheckedByte(0, "B"), 0);
  EXPECT_EQ(detail::CheckedByte(255, "B"), 255);
  EXPECT_EQ(ErrorOf([] { detail::CheckedByte(256, "B"); }).Number(), errOverflow);
  EXPECT_EQ(ErrorOf([] { detail::CheckedByte(-1, "B"); }).Number(), errOverflow);

  int32_t counter = INT32_MAX - 1;
  detail::CountUp(counter, "C");
  EXPECT_EQ(counter, INT32_MAX);
  EXPECT_EQ(ErrorOf([&] { detail::CountUp(counter, "C"); }).Number(), errOverflow);
  // A refused count leaves the counter at its maximum instead of wrapping to a negative number.
  EXPECT_EQ(counter, INT32_MAX);

  EXPECT_EQ(detail::TrimSpaces("  a b \t"), "a b \t");  // tabs are no blanks by default
  EXPECT_EQ(detail::TrimSpaces(" \ta b\r\n", " \t\r\n"), "a b");
  EXPECT_EQ(detail::TrimSpaces("   "), "");
  EXPECT_EQ(detail::TrimLeadingSpaces("  a "), "a ");
}
