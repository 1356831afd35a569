// Variant: type codes, coercions, text forms, number parsing and comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using Toolbox37::testsupport::ErrorNumberOf;

namespace {

// Has no content, so two instances can differ only by their address.
struct Thing {};

}  // namespace

// An array's code is 8192 plus the code of its element type, so a byte array gives 8192 + 17 =
// 8209. An object and Nothing share code 9 and are told apart only by TypeName; a missing argument
// is a kind of error value.
TEST(Variant, VarTypeCodes) {
  VariantArray variants;
  struct Case {
    Variant value;
    int32_t code;
    const char* typeName;
  } cases[] = {
      {Variant(), 0, "Empty"},
      {Variant::Null(), 1, "Null"},
      {Variant(int16_t{7}), 2, "Integer"},
      {Variant(int32_t{7}), 3, "Long"},
      {Variant(1.5f), 4, "Single"},
      {Variant(1.5), 5, "Double"},
      {Variant(Currency::FromUnits(2)), 6, "Currency"},
      {Variant(Date(2.0)), 7, "Date"},
      {Variant("x"), 8, "String"},
      {Variant::Object(std::make_shared<Thing>()), 9, "Object"},
      {Variant::Nothing(), 9, "Nothing"},
      {Variant::Missing(), 10, "Error"},
      {Variant(true), 11, "Boolean"},
      {Variant(uint8_t{7}), 17, "Byte"},
      {Variant::FromBytes({1, 2, 3}), 8192 + 17, "Byte()"},
      {Variant::FromStrings({"a"}), 8192 + 8, "String()"},
      {Variant(variants), 8192 + 12, "Variant()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.VarType(), c.code) << c.typeName;
    EXPECT_EQ(c.value.TypeName(), c.typeName);
  }
  // The array flag and the element type can be tested bit by bit, as callers do.
  EXPECT_TRUE(Variant::FromBytes({}).VarType() & vbArray);
  // Clearing the array flag leaves the element type: 8209 without 8192 is 17.
  EXPECT_EQ(Variant::FromBytes({}).VarType() & ~vbArray, vbByte);
  EXPECT_TRUE(Variant::Missing().IsMissing());
  // Being an error value is not enough to count as missing: one that carries 448 does not.
  EXPECT_FALSE(Variant::ErrorValue(448).IsMissing());
}

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and the sign makes no
// difference. The range is checked after rounding: -32768.5 lies below the smallest Integer but
// rounds to -32768 and is accepted.
TEST(Variant, IntegerCoercionsRoundHalfToEven) {
  struct Case {
    double value;
    int16_t cint;
  } cases[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3},
      {32766.5, 32766}, {-32768.5, -32768}, {32767.4, 32767},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Variant(c.value).ToInteger(), c.cint) << c.value;
    // The same expected value serves for Long, because the rounding rule does not depend on the
    // target's width.
    EXPECT_EQ(Variant(c.value).ToLong(), static_cast<int32_t>(c.cint)) << c.value;
  }
  EXPECT_EQ(Variant(2147483646.5).ToLong(), 2147483646);
  // The smallest Long is written as a subtraction because 2147483648 does not fit an int, and the
  // minus sign is applied only after the literal has its type.
  EXPECT_EQ(Variant(-2147483648.5).ToLong(), -2147483647 - 1);
  EXPECT_EQ(Variant(254.5).ToByte(), 254);
  // Rounds to zero before the range check, so a slightly negative number still fits the unsigned
  // Byte.
  EXPECT_EQ(Variant(-0.5).ToByte(), 0);
  // Other source types.
  EXPECT_EQ(Variant("12.5").ToInteger(), 12);
  EXPECT_EQ(Variant(" 13.5 ").ToLong(), 14);
  // True converts to -1, not to 1 as in C++.
  EXPECT_EQ(Variant(true).ToInteger(), -1);
  EXPECT_EQ(Variant().ToLong(), 0);
  // Currency counts in ten-thousandths: raw 25000 is 2.5, which again rounds to the even 2.
  EXPECT_EQ(Variant(Currency::FromRaw(25000)).ToInteger(), 2);
  EXPECT_EQ(Variant("&HFF").ToByte(), 255);
}

TEST(Variant, CoercionErrors) {
  struct Case {
    const char* what;
    // Held as a function so that the error is raised inside ErrorNumberOf and not while the table
    // is being built.
    std::function<void()> f;
    int32_t number;
  } cases[] = {
      {"CInt 32767.5", [] { Variant(32767.5).ToInteger(); }, errOverflow},
      {"CInt -32768.6", [] { Variant(-32768.6).ToInteger(); }, errOverflow},
      {"CLng 2147483647.5", [] { Variant(2147483647.5).ToLong(); }, errOverflow},
      {"CByte 255.5", [] { Variant(255.5).ToByte(); }, errOverflow},
      {"CByte -1", [] { Variant(int16_t{-1}).ToByte(); }, errOverflow},
      {"CSng 1e39", [] { Variant(1e39).ToSingle(); }, errOverflow},
      {"CCur 1e16", [] { Variant(1e16).ToCurrency(); }, errOverflow},
      {"CInt NaN", [] { Variant(std::nan("")).ToInteger(); }, errOverflow},
      {"CInt text", [] { Variant("abc").ToInteger(); }, errTypeMismatch},
      {"CDbl empty text", [] { Variant("").ToDouble(); }, errTypeMismatch},
      {"CBool text", [] { Variant("maybe").ToBool(); }, errTypeMismatch},
      {"CDbl object", [] { Variant::Object(std::make_shared<Thing>()).ToDouble(); }, errTypeMismatch},
      {"CStr array", [] { Variant::FromBytes({1}).ToString(); }, errTypeMismatch},
      {"CLng missing", [] { Variant::Missing().ToLong(); }, errTypeMismatch},
      {"array of number", [] { Variant(1.0).ToArray(); }, errTypeMismatch},
      {"CDate text", [] { Variant("soon").ToDate(); }, errTypeMismatch},
      {"CInt Null", [] { Variant::Null().ToInteger(); }, errInvalidUseOfNull},
      {"CStr Null", [] { Variant::Null().ToString(); }, errInvalidUseOfNull},
      {"CBool Null", [] { Variant::Null().ToBool(); }, errInvalidUseOfNull},
  };
  // The overflow cases sit just past the limits that the rounding test accepts: 32767.5 rounds to
  // 32768, -32768.6 to -32769 and 255.5 to 256. NaN counts as overflow, unreadable text and empty
  // text as a type mismatch, and Null has an error number of its own.
  for (const auto& c : cases) EXPECT_EQ(ErrorNumberOf(c.f), c.number) << c.what;
}

TEST(Variant, OtherCoercions) {
  EXPECT_TRUE(Variant("True").ToBool());
  EXPECT_FALSE(Variant(" false ").ToBool());
  EXPECT_FALSE(Variant("0").ToBool());
  // Text may be one of the two words or a number, and a number other than zero is true.
  EXPECT_TRUE(Variant("-2").ToBool());
  // The fraction is not rounded away first; otherwise 0.1 would become 0 and give False.
  EXPECT_TRUE(Variant(0.1).ToBool());
  EXPECT_FALSE(Variant().ToBool());
  EXPECT_DOUBLE_EQ(Variant(true).ToDouble(), -1.0);
  // 2.03125 is exact in binary, so 20312.5 ten-thousandths is a true tie and goes to the even
  // 20312.
  EXPECT_EQ(Variant(2.03125).ToCurrency().Raw(), 20312);  // half to even
  EXPECT_EQ(Variant("2793.6511").ToCurrency().Raw(), 27936511);
  // Whole days stand before the point and the part of a day after it: 06:00 is a quarter, hence
  // .25. The date is a leap day.
  EXPECT_DOUBLE_EQ(Variant("2024-02-29 06:00:00").ToDate().Value(), 45351.25);
  // A time without a date gives day 0 and the fraction 18/24.
  EXPECT_DOUBLE_EQ(Variant("18:00").ToDate().Value(), 0.75);
  EXPECT_DOUBLE_EQ(Variant("2.5").ToDate().Value(), 2.5);
  EXPECT_DOUBLE_EQ(Variant(int32_t{3}).ToDate().Value(), 3.0);
  EXPECT_EQ(Variant("AB").ToBytes(), (std::vector<uint8_t>{'A', 'B'}));
  EXPECT_EQ(Variant::FromBytes({0, 255}).ToBytes(), (std::vector<uint8_t>{0, 255}));
  // With no elements the upper bound is one less than the lower bound: 1 + 0 - 1 = 0.
  EXPECT_EQ(Variant::FromBytes({}, 1).ToArray().UpperBound(), 0);
  EXPECT_TRUE(Variant("1e3").IsNumeric());
  EXPECT_TRUE(Variant().IsNumeric());
  EXPECT_FALSE(Variant("1e").IsNumeric());
  // A date is not numeric although it holds a number of days, whereas Empty is.
  EXPECT_FALSE(Variant(Date(1.0)).IsNumeric());
  EXPECT_FALSE(Variant::Null().IsNumeric());
}

// Covers the switch to exponent form: fifteen digits are written out, while 1e15 becomes 1E+15;
// 0.00001 stays plain, while 1.5e-7 does not. The exponent has a sign and at least two digits.
TEST(Variant, ToStringOfNumbersAndBooleans) {
  struct Case {
    Variant value;
    const char* text;
  } cases[] = {
      {Variant(0.1), "0.1"},
      {Variant(-2.5), "-2.5"},
      {Variant(100.0), "100"},
      {Variant(0.0), "0"},
      {Variant(1.0 / 3.0), "0.3333333333333333"},
      {Variant(1e20), "1E+20"},
      {Variant(1.5e-7), "1.5E-07"},
      {Variant(-1.5e-7), "-1.5E-07"},
      {Variant(1e15), "1E+15"},
      {Variant(999999999999999.0), "999999999999999"},
      {Variant(0.00001), "0.00001"},
      {Variant(1.2345e-300), "1.2345E-300"},
      {Variant(0.1f), "0.1"},
      {Variant(3.4e38f), "3.4E+38"},
      {Variant(2793.6511f), "2793.6511"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(int16_t{-32768}), "-32768"},
      {Variant(uint8_t{255}), "255"},
      {Variant(Currency::FromRaw(-12345)), "-1.2345"},
      {Variant(Date(45351.25)), "2024-02-29 06:00:00"},
      {Variant(), ""},
      {Variant::ErrorValue(448), "Error 448"},
  };
  // The Single cases guard against widening to Double before formatting, which would turn 0.1f
  // into a long tail of digits.
  for (const auto& c : cases) EXPECT_EQ(c.value.ToString(), c.text) << c.text;
}

// Hexadecimal and octal text takes the narrowest signed width that holds its bits: &HFFFF fills 16
// bits and gives -1, while &H10000 needs 32 bits and gives 65536. A trailing & forces the 32-bit
// reading, so &HFFFF& is 65535. More than 32 bits is refused, and so is a decimal number too large
// for a double.
TEST(Variant, ParseNumber) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"12", true, 12},       {" 12 ", true, 12},       {"\t-3.5", true, -3.5},   {"+3", true, 3},
      {"-.5", true, -0.5},    {"5.", true, 5},          {"1e3", true, 1000},      {"1E-2", true, 0.01},
      {"2D2", true, 200},     {"&HFF", true, 255},      {"&hff", true, 255},      {"&HFFFF", true, -1},
      {"&H8000", true, -32768}, {"&H7FFF", true, 32767}, {"&H10000", true, 65536}, {"&HFFFFFFFF", true, -1},
      {"&H80000000", true, -2147483648.0}, {"&HFFFF&", true, 65535}, {"&H1&", true, 1}, {"&O17", true, 15}, {"&O177777", true, -1},
      {"&H&", false, 0},
      {"", false, 0},         {"   ", false, 0},        {"abc", false, 0},        {"1.2.3", false, 0},
      {"1e", false, 0},       {"&H", false, 0},         {"&HG", false, 0},        {"&O8", false, 0},
      {"&H100000000", false, 0}, {"12abc", false, 0},   {".", false, 0},          {"+-1", false, 0},
      {"1e400", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at a number that no case expects, so a parser that reports success without storing a
    // result is caught.
    double v = -999;
    EXPECT_EQ(ParseNumber(c.text, v), c.ok) << '"' << c.text << '"';
    // After a refusal the output is not looked at, so this test promises nothing about what it
    // then holds.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
    }
  }
}

// Empty adapts to the other side: it equals the empty text and also 0, and so lies above -1.
// Numbers of different types compare by value, with True as -1 and a date as its day count. A
// number against text is decided by kind alone, so "10" is above 200.
TEST(Variant, CompareVariants) {
  struct Case {
    Variant a, b;
    bool ignoreCase;
    // Below zero, zero or above zero gives the order; 2 means that one side is Null and no order
    // exists.
    int result;
  } cases[] = {
      {Variant(1), Variant(2), false, -1},
      {Variant(2.5), Variant(int16_t{2}), false, 1},
      {Variant(Currency::FromUnits(3)), Variant(3.0), false, 0},
      {Variant(true), Variant(-1), false, 0},
      {Variant(2), Variant("10"), false, -1},  // a number is below any text
      {Variant("10"), Variant(200), false, 1},
      {Variant("a"), Variant("B"), false, 1},  // binary: 'a' > 'B'
      {Variant("a"), Variant("B"), true, -1},
      {Variant(cp1252::FromUtf8("æble")), Variant(cp1252::FromUtf8("ÆBLE")), true, 0},
      {Variant(cp1252::FromUtf8("æble")), Variant(cp1252::FromUtf8("ÆBLE")), false, 1},
      {Variant("abc"), Variant("abcd"), false, -1},
      {Variant(), Variant(""), false, 0},
      {Variant(), Variant("x"), false, -1},
      {Variant("x"), Variant(), false, 1},
      {Variant(), Variant(0), false, 0},
      {Variant(), Variant(-1), false, 1},
      {Variant(Date(2.0)), Variant(1.5), false, 1},
      {Variant::Null(), Variant(1), false, 2},
      {Variant(1), Variant::Null(), false, 2},
  };
  // Ignoring case has to work for letters beyond ASCII too. In the binary comparison the small æ
  // is byte 0xE6 and the capital 0xC6, hence the result 1.
  for (const auto& c : cases)
    EXPECT_EQ(CompareVariants(c.a, c.b, c.ignoreCase), c.result)
        << c.a.TypeName() << " vs " << c.b.TypeName();
}

TEST(Variant, EqualityAndObjects) {
  auto thing = std::make_shared<Thing>();
  Variant o = Variant::Object(thing);
  EXPECT_EQ(o.ToObject().As<Thing>(), thing);
  // Asking for the wrong type yields a null pointer and raises no error.
  EXPECT_EQ(o.ToObject().As<int>(), nullptr);
  EXPECT_TRUE(Variant::Nothing().ToObject().IsNothing());
  EXPECT_EQ(o, Variant::Object(thing));
  // Objects are equal only when they are the same instance, so a second Thing differs from the
  // first.
  EXPECT_FALSE(o == Variant::Object(std::make_shared<Thing>()));
  EXPECT_FALSE(Variant(int16_t{1}) == Variant(int32_t{1}));  // exact equality includes the type
  EXPECT_EQ(Variant::FromBytes({1, 2}), Variant::FromBytes({1, 2}));
  // The lower bound is part of an array's value: the same two bytes counted from 1 are not equal
  // to those counted from the default bound.
  EXPECT_FALSE(Variant::FromBytes({1, 2}) == Variant::FromBytes({1, 2}, 1));
}
