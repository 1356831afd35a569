// The leading-number parse and the general number text shared by the conversion and text helpers.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "toolbox/core/Format.h"
#include "toolbox/core/Val.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;

// Blanks, tabs and line breaks are skipped even between digits, so "  12 34" reads as 1234.
// Reading stops at the first character that cannot continue the number: "&H12G4" gives hex 12,
// which is 18, and "&o18" gives 1 because 8 is no octal digit. An exponent without digits is
// dropped, so "1e+" is 1.
TEST(Val, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"42", 42},          {"  12 34", 1234},   {"1\t2\n3", 123},   {"1\r2", 1},        {"-1.5e2", -150},
      {"1.5D2", 150},      {"2E-3", 0.002},     {"1e", 1},          {"1e+", 1},         {"1ex5", 1},
      {".5", 0.5},         {"-.5", -0.5},       {"+7", 7},          {"5.", 5},          {"1.2.3", 1.2},
      {"12abc", 12},       {"- 3", -3},         {"--3", 0},         {"-", 0},           {".", 0},
      {"abc", 0},          {"", 0},             {"&HFF", 255},      {"&hFFFF", 65535},  {"&HFFFFFFFF", 4294967295.0},
      {"&H12G4", 18},      {"&H", 0},           {"&O17", 15},       {"&o18", 1},        {"&X1", 0},
      {"1e-400", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Val, OverflowBeyondTheDoubleRange) {
  EXPECT_TRUE(testsupport::Raises([] { Val("1e400"); }, errOverflow));
  EXPECT_TRUE(testsupport::Raises([] { Val("-1D309"); }, errOverflow));
}

TEST(Val, TextConversionsAgreeOnTheRangeWhateverTheSpelling) {
  // Too small to represent is 0, too large is overflow, for Val and the coercions of a Variant holding text.
  const std::string tiny = "0." + std::string(330, '0') + "1";
  // The first text is 1E-331, below the smallest subnormal double (about 4.9E-324); this one is
  // 1E310, above the largest (about 1.8E308). In the cases, the value counts and not the exponent
  // alone: "0.001E312" is 1E309 and overflows.
  const std::string huge = "1" + std::string(310, '0');
  struct Case {
    std::string text;
    bool overflow;
  } cases[] = {
      {tiny, false}, {"-" + tiny, false}, {"1E-400", false}, {"1D-400", false}, {"0.0001E-330", false},
      {huge, true},  {"-" + huge, true},  {"1E400", true},   {"0.001E312", true}, {"1E999999999999999999999", true},
  };
  for (const auto& c : cases) {
    if (c.overflow) {
      EXPECT_TRUE(testsupport::Raises([&] { Val(c.text); }, errOverflow)) << c.text;
      EXPECT_TRUE(testsupport::Raises([&] { Variant(c.text).ToDouble(); }, errOverflow)) << c.text;
    } else {
      // Negative zero compares equal to 0.0, so the "-" cases pass with either sign of zero.
      EXPECT_EQ(Val(c.text), 0.0) << c.text;
      EXPECT_EQ(Variant(c.text).ToDouble(), 0.0) << c.text;
      EXPECT_EQ(Variant(c.text).ToLong(), 0) << c.text;
    }
  }
}

// Rounding to fifteen digits comes before the choice of notation: 999999999999999.9 rounds up to
// sixteen digits and so gets an exponent, while 123456789012345 stays plain. On the small side,
// 0.00001 is plain and 9.9e-6 is not.
TEST(GeneralNumberText, FifteenSignificantDigitsAndTheExponentSwitch) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {1.5, "1.5"},
      {-1.5, "-1.5"},
      {100, "100"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {-2.0 / 3 * 1000, "-666.666666666667"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.9, "1E+15"},
      {1e15, "1E+15"},
      {1.25e20, "1.25E+20"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {9.9e-6, "9.9E-06"},
      {1.5e-7, "1.5E-07"},
      {-1e-300, "-1E-300"},
  };
  for (const auto& c : cases) EXPECT_EQ(GeneralNumberText(c.value), c.expected) << c.value;
}

TEST(GeneralNumberText, SingleHasSevenDigitsAndTheDecimalPointIsChosen) {
  // Treated as a double with fifteen digits, 0.1f would show as 0.100000001490116.
  EXPECT_EQ(GeneralNumberText(0.1f), "0.1");
  EXPECT_EQ(GeneralNumberText(1.0f / 3), "0.3333333");
  EXPECT_EQ(GeneralNumberText(1234567.0f), "1234567");
  EXPECT_EQ(GeneralNumberText(16777216.0f), "1.677722E+07");
  EXPECT_EQ(GeneralNumberText(1234.5, ','), "1234,5");
  EXPECT_EQ(GeneralNumberText(1.5e-7, ','), "1,5E-07");
  EXPECT_EQ(GeneralNumberText(2.5f, ','), "2,5");
}

TEST(GeneralNumberText, ReadsBackThroughVal) {
  for (double v : {1.5, -0.001, 123456.789, 1e-9, 6.02214076e23, 1.0 / 7, -2.0 / 3 * 1e-7}) {
    double back = Val(GeneralNumberText(v));
    // Fifteen digits cannot restore every double, so the tolerance is relative; rounding there
    // costs at most 5e-15 of the value.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
  }
}

namespace {

// Switches LC_NUMERIC to a comma-decimal locale (compiled into a temporary folder when none is installed);
// false when that is impossible here. `made` receives the temporary folder.
bool UseCommaLocale(std::string& made) {
  for (const char* name : {"de_DE.UTF-8", "da_DK.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) return true;
  // A writable array, because mkdtemp replaces the X's in place.
  char dir[] = "/tmp/toolbox-locale-XXXXXX";
  if (!mkdtemp(dir)) return false;
  // Set before the compilation, so the caller can remove the folder even when localedef fails.
  made = dir;
  std::string command = std::string("localedef -i de_DE -f UTF-8 ") + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  // Must precede the setlocale call, which looks for the compiled locale in this folder.
  setenv("LOCPATH", dir, 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

}  // namespace

TEST(NumberCoercion, TextToNumberIgnoresTheCLocale) {
  // A Qt program runs under the user's LC_NUMERIC.
  std::string made;
  bool ok = UseCommaLocale(made);
  // Runs on every way out, the skip included. The locale is process-wide, so leaving it set would
  // reach later tests.
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::setlocale(LC_NUMERIC, "C");
      if (!dir.empty()) std::filesystem::remove_all(dir);
    }
  } cleanup{made};
  if (!ok) GTEST_SKIP() << "no comma-decimal C locale can be set here";
  // Under a comma locale strtod would stop at the point and give 1, and printf would write 2.25 as
  // "2,25".
  EXPECT_EQ(Variant("1.5").ToDouble(), 1.5);
  EXPECT_EQ(Variant(2.25).ToString(), "2.25");
  EXPECT_EQ(Variant(2.5f).ToString(), "2.5");
  EXPECT_EQ(Variant("-2.5e1").ToDouble(), -25);
  EXPECT_EQ(Variant("+1d2").ToDouble(), 100);
  EXPECT_EQ(Val("1.25"), 1.25);
  EXPECT_EQ(GeneralNumberText(1.25), "1.25");
  EXPECT_EQ(Format(Variant(0.5), "0.0000000000000000"), "0.5000000000000000");
}
