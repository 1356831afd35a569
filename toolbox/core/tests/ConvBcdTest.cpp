// Packed BCD bytes, the packed 32-bit date-time and character-code texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "toolbox/core/Date.h"
#include "toolbox/core/clsUtil__Conv.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::Raises;

namespace {

// All tests here reach the converter through this one accessor.
clsUtil__Conv& Conv() { return detail::Internal<clsUtil__Conv>(); }

Date At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return Date::FromParts(y, mo, d, h, mi, s); }

// Keeps the 32 bits and reads them as signed, so patterns from 0x80000000 upward become negative
// numbers.
int32_t Packed(uint32_t bits) { return static_cast<int32_t>(bits); }

}  // namespace

TEST(ConvPackedDate, Layout) {
  // From the top, the fields are 6 bits of years since 1980, 4 of month, 5 of day, 5 of hour, 6 of
  // minute and 6 of second. For 1 January 2000, 20 << 26 is 0x50000000, 1 << 22 is 0x00400000 and
  // 1 << 17 is 0x00020000, together 0x50420000. From 2012 the year offset is 32 or more, which
  // sets the sign bit.
  struct Case {
    Date date;
    uint32_t packed;
  } cases[] = {{At(2000, 1, 1), 0x50420000u},
               {At(2026, 12, 15, 1, 23, 45), 0xBB1E15EDu},
               {At(1980, 1, 1), 0x00420000u},
               {At(2043, 12, 31, 23, 59, 59), 0xFF3F7EFBu},
               {At(2012, 1, 1), 0x80420000u}};
  for (const auto& c : cases) {
    EXPECT_EQ(Conv().DateToBCDT(c.date), Packed(c.packed)) << c.date.ToString();
    EXPECT_EQ(Conv().BCDTToDate(Packed(c.packed)), c.date) << c.date.ToString();
  }
  EXPECT_EQ(Conv().DateToBCDT(At(2026, 12, 15, 1, 23, 45)), -1155656211);
  EXPECT_LT(Conv().DateToBCDT(At(2043, 12, 31, 23, 59, 59)), 0);
}

// Six bits hold offsets 0 to 63, so only 1980 to 2043 fit. The first two dates lie directly
// outside each end.
TEST(ConvPackedDate, YearOutsideTheRange) {
  for (Date d : {At(1979, 12, 31, 23, 59, 59), At(2044, 1, 1), At(1900, 6, 1)})
    EXPECT_TRUE(Raises([d] { Conv().DateToBCDT(d); }, 10000, "DateToBDT")) << d.ToString();
}

TEST(ConvPackedDate, FieldsBeyondTheCalendarCarryOver) {
  // Packs raw fields without any range check, so impossible dates can be built.
  auto pack = [](uint32_t y, uint32_t mo, uint32_t d, uint32_t h, uint32_t mi, uint32_t s) {
    return Packed(y << 26 | mo << 22 | d << 17 | h << 12 | mi << 6 | s);
  };
  // Month 0 of 1980 is December 1979, and day 0 of that is 30 November. Likewise 63 minutes and 63
  // seconds come to 1:04:03.
  EXPECT_EQ(Conv().BCDTToDate(0), At(1979, 11, 30));
  EXPECT_EQ(Conv().BCDTToDate(pack(20, 13, 1, 0, 0, 0)), At(2001, 1, 1));
  EXPECT_EQ(Conv().BCDTToDate(pack(20, 3, 0, 0, 0, 0)), At(2000, 2, 29));
  EXPECT_EQ(Conv().BCDTToDate(pack(20, 1, 31, 25, 0, 0)), At(2000, 2, 1, 1, 0, 0));
  EXPECT_EQ(Conv().BCDTToDate(pack(20, 1, 1, 0, 63, 63)), At(2000, 1, 1, 1, 4, 3));
}

TEST(ConvPackedDate, RoundTripToTheSecond) {
  // The fixed seed repeats the same dates on each run. Days stop at 28 so that every month is
  // valid; the leap day and the last second before the sign bit is set are listed by hand.
  std::mt19937 gen(20240229);
  std::uniform_int_distribution<int> year(1980, 2043), month(1, 12), day(1, 28), hour(0, 23), sixty(0, 59);
  std::vector<Date> dates = {At(2024, 2, 29, 23, 59, 59), At(2011, 12, 31, 23, 59, 59), At(1980, 1, 1)};
  for (int i = 0; i < 500; ++i)
    dates.push_back(At(year(gen), month(gen), day(gen), hour(gen), sixty(gen), sixty(gen)));
  for (Date d : dates) EXPECT_EQ(Conv().BCDTToDate(Conv().DateToBCDT(d)), d) << d.ToString();
}

TEST(ConvPackedDate, WholeHoursAndMinutes) {
  Date d = At(2000, 1, 1, 12, 30);
  // Both count from 30 December 1899. 1 January 2000 is day 36526, so 36526 * 24 + 12 is 876636
  // hours, and times 60 plus 30 gives the minutes. Incomplete units are cut off, not rounded.
  EXPECT_EQ(Conv().Hours(d), 876636);
  EXPECT_EQ(Conv().Minutes(d), 52598190);
  EXPECT_EQ(Conv().Hours(Date(0)), 0);
  EXPECT_EQ(Conv().Minutes(At(1899, 12, 30, 0, 59, 59)), 59);
  // Minutes pass the 32-bit range in the year 5983.
  EXPECT_TRUE(Raises([] { Conv().Minutes(At(6000, 1, 1)); }, errOverflow));
}

TEST(ConvBcd, CharacterCodeTexts) {
  EXPECT_EQ(Conv().AscValStr2FmtAscBCDStr("\x12\x34"), "1234");
  EXPECT_EQ(Conv().AscValStr2FmtAscBCDStr("\x05"), "05");
  // Each byte counts as high digit times ten plus low digit, so 0xFF is 15 * 10 + 15 = 165.
  // Results below 10 get a leading zero.
  EXPECT_EQ(Conv().AscValStr2FmtAscBCDStr("\xFF"), "165");
  EXPECT_EQ(Conv().AscValStr2FmtAscBCDStr(""), "");
  EXPECT_EQ(Conv().Str2Asc("AB"), "065,066");
  EXPECT_EQ(Conv().Str2Asc("\xE6"), "230");  // one byte per character
  EXPECT_EQ(Conv().Str2Asc(""), "");
  EXPECT_EQ(Conv().Str2Hex("AB"), "4142");
  EXPECT_EQ(Conv().Str2Hex("\n\xFF"), "0AFF");
  EXPECT_EQ(Conv().Str2Hex(""), "");
}

// The tens go into the high four bits and may exceed 9: 100 is ten tens, hence 0xA0, and 159 gives
// 0xF9. 160 would need sixteen tens, which no longer fit, and negative input is refused as well.
TEST(ConvBcd, Dec2BCDByte) {
  struct Case {
    int16_t dec;
    uint8_t bcd;
  } cases[] = {{0, 0x00}, {7, 0x07}, {45, 0x45}, {99, 0x99}, {100, 0xA0}, {159, 0xF9}};
  for (const auto& c : cases) EXPECT_EQ(Conv().Dec2BCDByte(c.dec), c.bcd) << c.dec;
  for (int16_t bad : {160, -1, -10, 1000})
    EXPECT_TRUE(Raises([bad] { Conv().Dec2BCDByte(bad); }, errOverflow)) << bad;
}

// Only values 0 to 9 get a leading zero. 10 to 15 yield a single hex letter, so the text is not
// always two characters long.
TEST(ConvBcd, BCD2Char) {
  struct Case {
    int16_t bcd;
    const char* text;
  } cases[] = {{7, "07"}, {0, "00"}, {0x45, "45"}, {10, "A"}, {15, "F"}, {0x9A, "9A"}};
  for (const auto& c : cases) EXPECT_EQ(Conv().BCD2Char(c.bcd), c.text) << c.bcd;
}

TEST(ConvBcd, TwoDigitRoundTrip) {
  for (int16_t d = 0; d <= 99; ++d) {
    char expected[4];
    std::snprintf(expected, sizeof expected, "%02d", d);
    EXPECT_EQ(Conv().BCD2Char(Conv().Dec2BCDByte(d)), expected);
  }
  // The four pairs become the bytes 0x12, 0x34, 0x56 and 0x78, which are read back as one
  // eight-digit number.
  std::vector<uint8_t> bytes;
  for (int16_t pair : {12, 34, 56, 78}) bytes.push_back(Conv().Dec2BCDByte(pair));
  EXPECT_EQ(Conv().BCD2Long(bytes, 0, 4), 12345678);
}

TEST(ConvBcd, BCD2Long) {
  std::vector<uint8_t> bytes = {0x12, 0x34, 0x56};
  EXPECT_EQ(Conv().BCD2Long(bytes, 0, 3), 123456);
  // The arguments after the bytes are a zero-based start and a byte count. A count of 0 gives 0,
  // and start 2 with count 2 fails because it would need index 3.
  EXPECT_EQ(Conv().BCD2Long(bytes, 1, 2), 3456);
  EXPECT_EQ(Conv().BCD2Long(bytes, 1, 0), 0);
  EXPECT_EQ(Conv().BCD2Long({0xAB}, 0, 1), 111);  // digits above 9 count as their value
  EXPECT_TRUE(Raises([&] { Conv().BCD2Long(bytes, 2, 2); }, errSubscriptOutOfRange));
  EXPECT_TRUE(Raises([&] { Conv().BCD2Long(bytes, -1, 1); }, errSubscriptOutOfRange));
  // Five bytes of 0x99 make 9999999999, more than a 32-bit signed number can hold.
  EXPECT_TRUE(Raises([] { Conv().BCD2Long({0x99, 0x99, 0x99, 0x99, 0x99}, 0, 5); }, errOverflow));
}

TEST(ConvBcd, ArraysToText) {
  // The bytes give "20", "05" and "A", so three bytes make five characters here.
  EXPECT_EQ(Conv().BCD2Str(Variant::FromBytes({0x20, 0x05, 0x0A}), 0, 3), "2005A");
  EXPECT_EQ(Conv().BCDArrayToString(Variant::FromBytes({0x99, 0x06, 0x17, 0x00})), "99061700");
  // The array's own indices, not counted from its lower bound.
  Variant fromOne = Variant::FromBytes({0x12, 0x34, 0x56}, 1);
  EXPECT_EQ(Conv().BCD2Str(fromOne, 2, 2), "3456");
  EXPECT_EQ(Conv().BCDArrayToString(fromOne), "123456");
  EXPECT_TRUE(Raises([&] { Conv().BCD2Str(fromOne, 0, 1); }, errSubscriptOutOfRange));
  VariantArray mixed;
  // Elements may be of different types as long as they convert to a number: 0x45 gives "45", the
  // text "7" gives "07", and 300 is 0x12C and gives three digits. The text "x" does not convert,
  // and a plain number is not accepted as an array.
  mixed.Items = {Variant(int32_t{0x45}), Variant("7"), Variant(int16_t{300})};
  EXPECT_EQ(Conv().BCDArrayToString(Variant(mixed)), "4507" "12C");
  mixed.Items.push_back(Variant("x"));
  EXPECT_TRUE(Raises([&] { Conv().BCDArrayToString(Variant(mixed)); }, errTypeMismatch));
  EXPECT_TRUE(Raises([] { Conv().BCDArrayToString(Variant(5)); }, errTypeMismatch));
}
