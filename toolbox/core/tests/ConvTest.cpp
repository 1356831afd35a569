// Number conversions: PT100, Mod32a and base 36, unsigned views, bytes, number texts, engineering notation.
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <string>

#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Conv.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::Raises;

namespace {

// Checks the number conversions against tables of inputs and exact expected results, including
// errors. Most tests reach the converter through this accessor. The pixel test goes through a Utl
// object instead, because the screen resolution takes effect when that object is initialized.
// Tests that change process-wide state, the default locale or the screen handler, have to put it
// back, or later tests would see it. Where a pair of opposite conversions exists, a round trip is
// tested beside the single values.
clsUtil__Conv& Conv() { return detail::Internal<clsUtil__Conv>(); }

// Puts the default locale back at the end of a test that changes it.
struct ScopedLocale {
  // Changes the default locale of the whole process, so the guard must be a named local that lives
  // until the last check.
  explicit ScopedLocale(const QLocale& l) { QLocale::setDefault(l); }
  // Goes back to the system locale, not to an earlier default, so these guards are not meant to be
  // nested.
  ~ScopedLocale() { QLocale::setDefault(QLocale::system()); }
};

}  // namespace

TEST(ConvPT100, CurvePointsOfTheController) {
  struct Case {
    // Each row has its own tolerance because the expected values carry different numbers of
    // digits; 0 degrees has tolerance 0 and must give exactly 100 ohm.
    double celsius, ohm, tolerance;
  } cases[] = {{-200, 18.49318, 5e-6}, {0, 100, 0}, {100, 138.500005, 1e-9}, {850, 390.2626112, 1e-7}};
  for (const auto& c : cases) EXPECT_NEAR(Conv().PT100CelsiusToOhm(c.celsius), c.ohm, c.tolerance) << c.celsius;
}

TEST(ConvPT100, OhmToCelsiusByIntervalHalving) {
  EXPECT_EQ(Conv().PT100OhmToCelsius(100), 0.0);    // exact hit on the first trial
  EXPECT_EQ(Conv().PT100OhmToCelsius(400), 850.0);  // above R(850): stays at the upper bound
  // 138.5 lies 0.000005 ohm below the curve's 138.500005 at 100 degrees. At about 0.38 ohm per
  // degree that is 0.000013 degrees, hence 99.999987.
  EXPECT_NEAR(Conv().PT100OhmToCelsius(138.5), 99.999987, 1e-6);
  EXPECT_NEAR(Conv().PT100OhmToCelsius(10), -199.99999995, 1e-8);  // below R(-200): converges to -200
}

TEST(ConvPT100, RoundTripAcrossBothBranches) {
  // The values lie on both sides of 0, where the curve changes its formula, with -0.5 and 0.5
  // close to the joint.
  for (double t : {-199.5, -150.0, -40.0, -0.5, 0.5, 25.0, 300.0, 849.0}) {
    double ohm = Conv().PT100CelsiusToOhm(t);
    EXPECT_NEAR(Conv().PT100OhmToCelsius(ohm), t, 1e-6) << t;
  }
}

TEST(ConvPT100, CelsiusOutsideTheRange) {
  EXPECT_NO_THROW(Conv().PT100CelsiusToOhm(-200));
  EXPECT_NO_THROW(Conv().PT100CelsiusToOhm(850));
  // Both limits belong to the range, as the two calls above show; a thousandth of a degree beyond
  // either one raises the error.
  for (double t : {850.001, -200.001})
    EXPECT_TRUE(Raises([t] { Conv().PT100CelsiusToOhm(t); }, 20000, "PT100CelsiusToOhm",
                       "Celsius must be in the range -200 to 850!"));
}

TEST(ConvMod32a, Codes) {
  struct Case {
    double number;
    // The least number of digits: 5 with 3 gives "005", while 1024 with 2 still gives all of
    // "100". With 0, the number 0 has no digit at all and the text is empty. Fractions are cut
    // off, so 5.9 gives "5".
    int32_t fixed;
    const char* code;
  } cases[] = {{31, 1, "Z"},  {32, 1, "10"},       {0, 1, "0"},   {5, 3, "005"},
               {0, 0, ""},    {1024, 2, "100"},    {5.9, 1, "5"}, {std::pow(32.0, 10) - 1, 1, "ZZZZZZZZZZ"},
               {18, 1, "J"},  {20 * 32 + 29, 1, "MX"}};
  for (const auto& c : cases) EXPECT_EQ(Conv().NumToMod32a(Variant(c.number), c.fixed), c.code) << c.number;
  // A number given as text is converted first: 33 is 1 x 32 + 1, so "11".
  EXPECT_EQ(Conv().NumToMod32a(Variant("33")), "11");
}

TEST(ConvMod32a, EveryDigitRoundTripsAndSkipsILOW) {
  std::string all;
  for (int v = 0; v < 32; ++v) {
    std::string digit = Conv().NumToMod32a(Variant(v));
    // Collecting the digits in order of value lets one comparison below check the whole alphabet,
    // so a swapped or missing letter shows at once.
    all += digit;
    EXPECT_EQ(Conv().Mod32aToNum(digit), Variant(static_cast<double>(v)));
  }
  EXPECT_EQ(all, "0123456789ABCDEFGHJKMNPQRSTUVXYZ");
  // 9.99e14 stays below the limit of 32 to the power 10, about 1.126e15. 32 x 32 x 32 gives "1000"
  // and checks that inner zeros are kept.
  for (double n : {123456789.0, 9.99e14, 32.0 * 32 * 32})
    EXPECT_EQ(Conv().Mod32aToNum(Conv().NumToMod32a(Variant(n))).ToDouble(), n);
  EXPECT_EQ(Conv().Mod32aToNum("z"), Variant(31.0));
  // Lower case is read like upper case: 1 x 32 + 10 = 42.
  EXPECT_EQ(Conv().Mod32aToNum("1a"), Variant(42.0));
  // Empty text gives an Empty Variant, not 0; Mod36ToNum differs here and returns 0.
  EXPECT_TRUE(Conv().Mod32aToNum("").IsEmpty());
}

TEST(ConvMod32a, Errors) {
  // 32 to the power 10 is the first number that needs eleven digits; one less is the "ZZZZZZZZZZ"
  // of the code table.
  for (double n : {std::pow(32.0, 10), -1.0})
    EXPECT_TRUE(Raises([n] { Conv().NumToMod32a(Variant(n)); }, 10000, "Vrk_Toolbox37", "KQ32 Overflow!")) << n;
  // The four letters left out of the alphabet are refused in either case, not read as the similar
  // digits 1 and 0.
  for (const char* code : {"I", "l", "O", "w", "1-2"})
    EXPECT_TRUE(Raises([code] { Conv().Mod32aToNum(code); }, 10000, "Vrk_Toolbox37", "Mod32a Overflow!")) << code;
}

TEST(ConvMod36, CodesAndRoundTrip) {
  // Base 36 writes lower case but reads both cases, as "Z" below shows.
  EXPECT_EQ(Conv().NumToMod36(35), "z");
  EXPECT_EQ(Conv().NumToMod36(36), "10");
  EXPECT_EQ(Conv().NumToMod36(10, 4), "000a");
  EXPECT_EQ(Conv().NumToMod36(0, 0), "");
  EXPECT_EQ(Conv().Mod36ToNum("Z"), 35);
  // 35 x 36 + 35 = 1295.
  EXPECT_EQ(Conv().Mod36ToNum("zz"), 1295);
  EXPECT_EQ(Conv().Mod36ToNum(""), 0);
  // 60466175 and 3656158440062975 are the largest numbers of five and ten digits. Even the latter
  // is below 2 to the power 53, so a double holds it exactly and the comparison can be strict.
  for (double n : {1.0, 1295.0, 60466175.0, 3656158440062975.0})
    EXPECT_EQ(Conv().Mod36ToNum(Conv().NumToMod36(n)), n) << n;
}

TEST(ConvMod36, Errors) {
  for (double n : {std::pow(36.0, 10), -5.0})
    EXPECT_TRUE(Raises([n] { Conv().NumToMod36(n); }, 20000, "NumToMod36", "Overflow!")) << n;
  EXPECT_TRUE(Raises([] { Conv().Mod36ToNum("ab-c"); }, 10000, "Mod36ToNum", "Invalid Modulus36 number!"));
}

TEST(ConvUnsigned, Views) {
  // A negative Long is read as its 32-bit pattern, which adds 4294967296: -1 becomes 4294967295.
  // The result is a double because a Long cannot hold it.
  EXPECT_EQ(Conv().LongToUnsigned(-1), 4294967295.0);
  EXPECT_EQ(Conv().LongToUnsigned(INT32_MIN), 2147483648.0);
  EXPECT_EQ(Conv().LongToUnsigned(7), 7.0);
  struct Case {
    double in;
    // Values from 2147483648 up wrap to negative. Fractions round half to even first: 4294967294.5
    // becomes 4294967294, and minus 4294967296 that is -2.
    int32_t out;
  } longs[] = {{4294967295.0, -1}, {2147483648.0, INT32_MIN}, {2147483647.0, INT32_MAX}, {0, 0},
               {2.5, 2},           {3.5, 4},                  {4294967294.5, -2}};
  for (const auto& c : longs) EXPECT_EQ(Conv().UnsignedToLong(c.in), c.out) << c.in;
  EXPECT_EQ(Conv().IntegerToUnsigned(-1), 65535);
  EXPECT_EQ(Conv().IntegerToUnsigned(-32768), 32768);
  EXPECT_EQ(Conv().IntegerToUnsigned(5), 5);
  // The 16-bit pair works the same way with 65536: 65535 - 65536 = -1, and 32767 is the last value
  // left unchanged.
  EXPECT_EQ(Conv().UnsignedToInteger(65535), -1);
  EXPECT_EQ(Conv().UnsignedToInteger(32768), -32768);
  EXPECT_EQ(Conv().UnsignedToInteger(32767), 32767);
}

TEST(ConvUnsigned, OutOfRange) {
  // -0.5 would round to 0, so its refusal shows that the range is checked before rounding. NaN
  // compares false with everything and needs a check that still catches it.
  for (double v : {-1.0, -0.5, 4294967296.0, std::nan("")})
    EXPECT_TRUE(Raises([v] { Conv().UnsignedToLong(v); }, 10000, "UnsignedToLong",
                       "Overflow - Number greather than 32 bit!"))
        << v;
  for (int32_t v : {65536, -1})
    EXPECT_TRUE(Raises([v] { Conv().UnsignedToInteger(v); }, 10000, "UnsignedToInteger",
                       "Overflow - Number greather than 16 bit!"))
        << v;
}

TEST(ConvBytes, ToLong) {
  // The first argument is the most significant byte: 1 x 256 + 2 = 258.
  EXPECT_EQ(Conv().Bytes2ToLong(1, 2), 258);
  EXPECT_EQ(Conv().Bytes2ToLong(Variant("1"), Variant(2.0)), 258);
  EXPECT_EQ(Conv().Bytes2ToLong(-1, 0), -256);  // negative arguments pass the check
  EXPECT_EQ(Conv().Bytes3ToLong(1, 2, 3), 0x010203);
  // With four bytes the top bit is the sign, so 255 four times is -1, and a first byte of 128
  // gives the smallest Long.
  EXPECT_EQ(Conv().Bytes4ToLong(255, 255, 255, 255), -1);
  EXPECT_EQ(Conv().Bytes4ToLong(0x12, 0x34, 0x56, 0x78), 0x12345678);
  EXPECT_EQ(Conv().Bytes4ToLong(128, 0, 0, 0), INT32_MIN);
  EXPECT_EQ(Conv().Bytes4ToLong(127, 255, 255, 255), INT32_MAX);
}

TEST(ConvBytes, ByteOverflow) {
  // The byte that is too large stands in a different position in each of the three calls, so the
  // check cannot be limited to one argument.
  EXPECT_TRUE(Raises([] { Conv().Bytes2ToLong(1, 256); }, 10000, "Bytes2ToLong&", "Byte overflow!"));
  EXPECT_TRUE(Raises([] { Conv().Bytes3ToLong(300, 0, 0); }, 10000, "Bytes3ToLong&", "Byte overflow!"));
  EXPECT_TRUE(Raises([] { Conv().Bytes4ToLong(0, 0, 0, 512); }, 10000, "Bytes4ToLong&", "Byte overflow!"));
  EXPECT_TRUE(Raises([] { Conv().Bytes2ToLong(Variant("x"), 0); }, errTypeMismatch));
}

TEST(ConvBytes, Bytes2IntIn32BitArithmetic) {
  struct Case {
    // A first byte above 127 takes 65536 off the sum: 128 x 256 - 65536 = -32768. A negative first
    // byte is used as it is: -1 x 256 = -256.
    int16_t ms, ls, out;
  } cases[] = {{0x12, 0x34, 0x1234}, {255, 255, -1}, {128, 0, -32768}, {127, 255, 32767}, {-1, 0, -256},
               // above a byte: 300 x 256 - 65536 still fits 16 bits
               {300, 0, 11264}};
  for (const auto& c : cases) EXPECT_EQ(Conv().Bytes2Int(c.ms, c.ls), c.out) << c.ms << "," << c.ls;
  // 384 x 256 - 65536 = 32768, one more than 16 bits hold.
  EXPECT_TRUE(Raises([] { Conv().Bytes2Int(384, 0); }, errOverflow));
  // 127 x 256 + 256 is also 32768. It overflows instead of wrapping to -32768 because the first
  // byte, not the sum, decides whether 65536 is taken off.
  EXPECT_TRUE(Raises([] { Conv().Bytes2Int(127, 256); }, errOverflow));
}

TEST(ConvText, NumToStrIsLocaleNeutral) {
  // German writes a decimal comma, so a conversion that followed the locale would fail on 1.5.
  ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
  struct Case {
    // True gives "1", not -1. A text changes its comma only if it then reads as a number, so
    // "1,2,3" stays as it is. 0.1 + 0.2 gives "0.3" because the text does not show a double's last
    // binary digits.
    Variant value;
    const char* text;
  } cases[] = {
      {Variant(1.5), "1.5"},          {Variant(true), "1"},           {Variant(false), "0"},
      {Variant("1,25"), "1.25"},      {Variant("abc"), "abc"},        {Variant("1,2,3"), "1,2,3"},
      {Variant(int16_t{42}), "42"},   {Variant(int32_t{-7}), "-7"},   {Variant(0.1 + 0.2), "0.3"},
      {Variant(1e20), "1E+20"},       {Variant(0.1f), "0.1"},         {Variant(Currency::FromDouble(1.5)), "1.5"},
      {Variant(uint8_t{255}), "255"},
  };
  for (const auto& c : cases) EXPECT_EQ(Conv().NumToStr(c.value), c.text) << c.text;
}

TEST(ConvText, StrToNumReadsCommaAsPoint) {
  struct Case {
    // Reading stops at the first character that cannot continue the number. "1,234.5" becomes
    // 1.234.5 and ends before the second point, giving 1.234; text without a leading number gives
    // 0.
    const char* text;
    double value;
  } cases[] = {{"1,25", 1.25}, {"1.25", 1.25}, {" -3.5e2x", -350}, {"abc", 0}, {"&H1F", 31}, {"1,234.5", 1.234}};
  for (const auto& c : cases) {
    Variant v = Conv().StrToNum(c.text);
    EXPECT_EQ(v.VarType(), vbDouble);
    EXPECT_EQ(v.ToDouble(), c.value) << c.text;
  }
}

TEST(ConvText, NumberTextRoundTrip) {
  // These values need few enough digits to survive the text exactly; 0.1 + 0.2 would come back as
  // 0.3.
  for (double v : {0.0, 1.5, -273.15, 1e-7, 123456789.125, 6.5e22})
    EXPECT_EQ(Conv().StrToNum(Conv().NumToStr(Variant(v))).ToDouble(), v) << v;
}

TEST(ConvElecEng, NumberToEngineering) {
  struct Case {
    double number;
    // The prefix is chosen so that 1 to 999 stands before it: 1e-7 becomes 100n. Below 1p the
    // prefix stays p, as in 0.5p, until the value is so small that it gives plain "0".
    const char* text;
    const char* prefix;
  } cases[] = {{4700, "4.7K", "K"},   {0, "0", ""},         {5e-13, "0.5p", "p"},  {-4700, "-4.7K", "K"},
               {1e9, "1G", "G"},      {2.2e6, "2.2M", "M"}, {1, "1", ""},          {999, "999", ""},
               {0.0022, "2.2m", "m"}, {1e-7, "100n", "n"},  {4.7e-6, "4.7u", "u"}, {1e-12, "1p", "p"},
               {9e-14, "0", ""},      {0.0047, "4.7m", "m"}};
  for (const auto& c : cases) {
    // Starts with a value no row expects, so an empty prefix proves that the argument was written.
    Variant unit("x");
    EXPECT_EQ(Conv().Num2ElecEng(Variant(c.number), &unit), Variant(c.text)) << c.number;
    EXPECT_EQ(unit, Variant(c.prefix)) << c.number;
  }
  EXPECT_EQ(Conv().Num2ElecEng(Variant(4.7f)), Variant("4.7"));  // a Single keeps its own digits
}

TEST(ConvElecEng, SingleValuesKeepTheirDigitsWhenScaled) {
  // Codes read as Singles and written back: the scaled value has the Single's 7 digits.
  struct Case {
    const char* code;
    const char* text;
  } cases[] = {{"4k7", "4.7K"}, {"2M2", "2.2M"}, {"4m7", "4.7m"}, {"100n", "100n"},
               {"47p", "47p"},  {"1u5", "1.5u"}, {"3R3", "3.3"},  {"1,2", "1.2"}};
  // ElecEng2Num returns a float. Scaling it as a double would bring out digits beyond its
  // precision, such as 4.6999998 in place of 4.7.
  for (const auto& c : cases)
    EXPECT_EQ(Conv().Num2ElecEng(Variant(Conv().ElecEng2Num(c.code))).ToString(), c.text) << c.code;
  EXPECT_EQ(Conv().Num2ElecEng(Variant(0.0047f)).ToString(), "4.7m");
  EXPECT_EQ(Conv().Num2ElecEng(Variant(-3.3e-8f)).ToString(), "-33n");
}

TEST(ConvElecEng, EngineeringTextFollowsTheUserLocale) {
  ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
  // Unlike NumToStr, this text is meant for the user and takes the decimal sign of the default
  // locale.
  EXPECT_EQ(Conv().Num2ElecEng(Variant(4700)), Variant("4,7K"));
  EXPECT_EQ(Conv().Num2ElecEng(Variant(-0.0015)), Variant("-1,5m"));
}

TEST(ConvElecEng, ResistorAndCapacitorCodes) {
  struct Case {
    const char* text;
    float value;
    // The unit follows from the letter: k, M and R mean a resistor, m, u, n and p a capacitor, so
    // the case of m matters. Another letter is itself the unit and can also stand for the decimal
    // point, as in "3a3".
    const char* unit;
  } cases[] = {{"4k7", 4700.0f, "R"},  {"4R7", 4.7f, "R"},   {"100n", 1e-7f, "F"}, {"2m2", 0.0022f, "F"},
               {"2M2", 2.2e6f, "R"},   {"4.7K", 4700.0f, "R"}, {" 10 ", 10.0f, ""}, {"1,5", 1.5f, ""},
               {"10V", 10.0f, "V"},    {"3a3", 3.3f, "a"},   {"47p", 4.7e-11f, "F"}, {"1u5", 1.5e-6f, "F"}};
  for (const auto& c : cases) {
    std::string unit = "x";
    EXPECT_FLOAT_EQ(Conv().ElecEng2Num(c.text, &unit), c.value) << c.text;
    EXPECT_EQ(unit, c.unit) << c.text;
  }
}

TEST(ConvElecEng, CodeErrors) {
  struct Case {
    const char* text;
    const char* description;
    // The unit argument is not restored on an error. Empty input fails before it is touched,
    // "4k7m" has already stored R for the k, and "-5" leaves the refused character in it.
    const char* unitAfter;
  } cases[] = {{"", "Empty input-string!", "x"},
               {"   ", "Empty input-string!", "x"},
               {"4.7.1", "Multiple separator characters!", ""},
               {"4k7m", "Multiple multiplier characters!", "R"},
               {"-5", "Illegal input character!", "-"}};
  for (const auto& c : cases) {
    std::string unit = "x";
    EXPECT_TRUE(Raises([&] { Conv().ElecEng2Num(c.text, &unit); }, 10000, "ElecEng2Num!", c.description)) << c.text;
    EXPECT_EQ(unit, c.unitAfter) << c.text;
  }
}

TEST(ConvValRev, NumberAtTheEndOrFromTheFirstDigit) {
  struct Case {
    const char* text;
    // True reads from the first digit on, false takes the last number in the text. From the end,
    // at most one point is taken and only between digits, so "1.2.3" gives 2.3 and "x.5" gives 5;
    // a minus sign is not read.
    bool first;
    double value;
  } cases[] = {{"Version 1.25", false, 1.25}, {"x.5", false, 5},       {"A12B34", true, 12}, {"A12B34", false, 34},
               {"COM-12", false, 12},         {"1.2.3", false, 2.3},   {"COM3 (USB)", false, 3},
               {"7", false, 7},               {"ab 1 2", true, 12}};
  for (const auto& c : cases) {
    Variant v = Conv().ValRev(c.text, c.first);
    EXPECT_EQ(v.VarType(), vbDouble) << c.text;
    EXPECT_EQ(v.ToDouble(), c.value) << c.text;
  }
}

TEST(ConvValRev, NoDigits) {
  EXPECT_EQ(Conv().ValRev("abc"), Variant(int16_t{0}));
  // The third argument turns missing digits into an error instead of the result 0.
  EXPECT_TRUE(Raises([] { Conv().ValRev("abc", false, true); }, 10000, "StrToVal", "No numeric content in string!"));
}

TEST(ConvText, StrZToStr) {
  // The length is needed because a string built from the literal alone would already end at the
  // zero character.
  EXPECT_EQ(Conv().StrZToStr(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(Conv().StrZToStr("abc"), "abc");
  EXPECT_EQ(Conv().StrZToStr(std::string("\0x", 2)), "");
}

TEST(ConvPixels, TwipsFromTheScreenResolution) {
  {
    Utl utl;
    utl.Initialize_ComLibrary("", true, true);
    // An inch has 1440 twips, so 96 dpi makes 15 twips per pixel and 10 pixels 150.
    EXPECT_EQ(utl.Conv()->PixelsToTwipsX(10), 150.0f);  // headless: 96 dpi
    EXPECT_EQ(utl.Conv()->PixelsToTwipsY(3), Variant(45.0));
  }
  // The handler must be set before the next object is initialized. Different values for the two
  // axes reveal a mix-up: 1440 / 120 = 12 and 1440 / 144 = 10 twips per pixel.
  auto old = hooks::SetScreenDpiHandler([] { return hooks::ScreenDpi{120, 144}; });
  Utl utl;
  utl.Initialize_ComLibrary("", true, true);
  EXPECT_EQ(utl.Conv()->PixelsToTwipsX(10), 120.0f);
  EXPECT_EQ(utl.Conv()->PixelsToTwipsY(10), Variant(100.0));
  hooks::SetScreenDpiHandler([] { return hooks::ScreenDpi{0, 0}; });
  // Initializing the same object again makes it take up the new resolution.
  utl.Initialize_ComLibrary("", true, true);
  EXPECT_EQ(utl.Conv()->PixelsToTwipsX(10), 0.0f);  // no resolution: no twips per pixel
  // The handler is global, so the former one goes back for the tests that follow.
  hooks::SetScreenDpiHandler(old);
}
