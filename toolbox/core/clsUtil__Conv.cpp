/*
 * Converts numbers to and from texts, bytes, packed dates and physical units, with each method
 * working on its arguments alone. The only state is the pair of twips factors, read from the
 * screen at construction and used by the two pixel methods. Both base codes are written by toCode,
 * which takes the digit alphabet as a function. Integer assembly goes through 64-bit sums and
 * checkedLong, so an overflow raises an error instead of wrapping.
 */
#include "toolbox/core/clsUtil__Conv.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Val.h"
#include "toolbox/core/clsUtil__Hex.h"

namespace Toolbox37 {
namespace {

constexpr const char* kLibName = "Vrk_Toolbox37";

// PT100 curve (R0 = 100 ohm) with the coefficients the controller uses.
constexpr double kA = 0.00390802;
// This coefficient and the next are stored positive; the formulas subtract their terms.
constexpr double kB = 5.80195e-7;
constexpr double kC = 4.2735e-12;

// At 100 degrees this is 100 * (1 + 0.390802 - 0.00580195), about 138.5 ohm.
double pt100AtOrAboveZero(double t) { return 100.0 * (1.0 + kA * t - kB * std::pow(t, 2)); }
// The extra term lowers the resistance further below zero and vanishes at 0, where both formulas
// give exactly 100 ohm.
double pt100BelowZero(double t) {
  return 100.0 * (1.0 + kA * t - kB * std::pow(t, 2) - kC * (t - 100.0) * std::pow(t, 3));
}

// Mod32a digits: 0-9 and the letters without I, L, O and W.
constexpr std::string_view kMod32a = "0123456789ABCDEFGHJKMNPQRSTUVXYZ";
// Lower case only, so Mod36ToNum has to lower its input before searching here.
constexpr std::string_view kMod36 = "0123456789abcdefghijklmnopqrstuvwxyz";

// The error is reached from toCode by a negative number or by one of 32^10 and more, whose first
// digit would be 32 or higher.
char mod32aDigitChar(int32_t value) {
  if (value < 0 || value > 31) Raise(LibError, kLibName, "KQ32 Overflow!");
  return kMod32a[static_cast<size_t>(value)];
}

// Upper-cases before searching, so "a" counts as "A". A letter left out of the alphabet, such as
// "O", raises an error and is not read as a similar digit.
int32_t mod32aDigitValue(std::string_view digit) {
  if (digit.size() != 1) Raise(LibError, kLibName, "KQ32 Digit error!");
  size_t pos = kMod32a.find(static_cast<char>(cp1252::UpperChar(static_cast<uint8_t>(digit[0]))));
  if (pos == std::string_view::npos) Raise(LibError, kLibName, "Mod32a Overflow!");
  return static_cast<int32_t>(pos);
}

char mod36DigitChar(int32_t value) {
  // A negative number would give characters below "0": it counts as an overflow too.
  if (value < 0 || value > 35) Raise(UsageError, "NumToMod36", "Overflow!");
  return kMod36[static_cast<size_t>(value)];
}

// Up to 10 digits of base `base`, most significant first, at least `fixedDigits` of them.
template <class DigitChar>
std::string toCode(double n, int base, int32_t fixedDigits, DigitChar digitChar, const char* source) {
  std::string out;
  bool seen = false;
  // Number 37 in base 36 with three fixed digits: the places above 2 are skipped, place 2 gives
  // "0" as padding, place 1 gives "1" and leaves 1, place 0 gives "1", so the text is "011". Zeros
  // after the first nonzero digit are written in any case. Zero itself with no fixed digits gives
  // an empty text.
  for (int p = 9; p >= 0; --p) {
    double weight = std::pow(static_cast<double>(base), p);
    double q = std::floor(n / weight);
    const int32_t d = detail::RoundToLong(q, source);  // q is whole: the range check
    if (d != 0) {
      out += digitChar(d);
      n -= weight * d;
      seen = true;
    } else if (seen || p + 1 <= fixedDigits) {
      out += '0';
    }
  }
  return out;
}

// The callers add up in 64 bits, so the range is tested before the value is narrowed.
int32_t checkedLong(int64_t v, const char* source) {
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    RaisePlatform(errOverflow, source);
  return static_cast<int32_t>(v);
}


// A bit above the lowest eight in any value survives the OR, so one comparison serves several
// non-negative values: 256 | 1 is 257 and fails, 255 | 1 is 255 and passes.
void checkBytes(int32_t orOfAll, const char* source) {
  if (orOfAll > 255) Raise(LibError, source, "Byte overflow!");
}

// Hexadecimal digits of a packed byte are its decimal digits: 69 is 0x45 and reads "45". Below 10
// the leading zero is added here.
std::string bcdText(int32_t v) {
  return v < 10 ? "0" + std::to_string(v) : detail::Internal<clsUtil__Hex>().HEX32DEC_Dec2Hex(v, 0);
}

// An inch has 1440 twips, so 96 pixels per inch give 15. A resolution of zero gives a factor of 0
// and avoids the division.
float twipsPerPixel(double pixelsPerInch) {
  return pixelsPerInch > 0 ? static_cast<float>(1440.0 / pixelsPerInch) : 0.0f;
}

// Takes the first character of the locale's decimal point and falls back to "." when it is missing
// or has no code page 1252 equivalent.
char localeDecimalPoint() {
  QString point = QLocale().decimalPoint();
  if (point.isEmpty()) return '.';
  bool ok = false;
  uint8_t c = cp1252::FromUnicode(point.at(0).unicode(), &ok);
  return ok ? static_cast<char>(c) : '.';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

clsUtil__Conv::clsUtil__Conv(HelperKey) {
  // The screen always answers on Linux (96 x 96 without one), so the construction cannot fail here.
  hooks::ScreenDpi dpi = hooks::LogicalDpi();
  // Set once here; a later change of the screen resolution does not reach an existing object.
  sng_TwipsPerPixelX = twipsPerPixel(dpi.X);
  sng_TwipsPerPixelY = twipsPerPixel(dpi.Y);
}

// Both formulas rise with temperature, which the halving relies on. The first value tried is the
// upper end of the range, so exactly 100 ohm returns 0 at once. After 32 steps the 850-degree
// range is narrowed to about 2e-7 degrees. Resistances outside the curve end at its limits: above
// the top value the result is 850, far below it approaches -200.
double clsUtil__Conv::PT100OhmToCelsius(double Ohm_I) {
  const bool below = Ohm_I <= 100.0;
  double lower = below ? -200.0 : 0.0;
  double upper = below ? 0.0 : 850.0;
  double t = below ? 0.0 : 850.0;
  for (int step = 0; step < 32; ++step) {
    double r = below ? pt100BelowZero(t) : pt100AtOrAboveZero(t);
    if (r == Ohm_I) return t;
    if (Ohm_I < r) upper = t;
    else lower = t;
    t = lower + (upper - lower) / 2.0;
  }
  return t;
}

double clsUtil__Conv::PT100CelsiusToOhm(double Celsius_I) {
  if (Celsius_I < -200.0 || Celsius_I > 850.0)
    Raise(UsageError, "PT100CelsiusToOhm", "Celsius must be in the range -200 to 850!");
  return Celsius_I < 0 ? pt100BelowZero(Celsius_I) : pt100AtOrAboveZero(Celsius_I);
}

std::string clsUtil__Conv::NumToMod32a(const Variant& Number_I, int32_t FixedDigits_I) {
  return toCode(Number_I.ToDouble(), 32, FixedDigits_I, mod32aDigitChar, "NumToMod32a");
}

// Works from the last character with growing weights: "1A" is 10 + 1 * 32 = 42. Up to ten digits
// stay below 2^50 and are therefore exact in a Double. An empty text gives an Empty variant, so it
// can be told apart from "0".
Variant clsUtil__Conv::Mod32aToNum(const std::string& Mod32a_I) {
  if (Mod32a_I.empty()) return Variant();
  double sum = 0.0, weight = 1.0;
  for (size_t i = Mod32a_I.size(); i-- > 0;) {
    sum += mod32aDigitValue(std::string_view(Mod32a_I).substr(i, 1)) * weight;
    weight *= 32.0;
  }
  return Variant(sum);
}

// Adds 2^32 to negative values: -1 becomes 4294967295.
double clsUtil__Conv::LongToUnsigned(int32_t Value_I) {
  return Value_I < 0 ? Value_I + 4294967296.0 : static_cast<double>(Value_I);
}

std::string clsUtil__Conv::NumToStr(const Variant& Value_I) {
  if (Value_I.IsString()) {
    // A number held as text, in either decimal notation, comes back with "." as decimal point.
    std::string dotted = Value_I.Get<std::string>();
    for (char& c : dotted)
      if (c == ',') c = '.';
    // The replacement counts only if the result is numeric: "1,5" becomes "1.5", while a text such
    // as "a,b" comes back with its comma.
    return Variant(dotted).IsNumeric() ? dotted : Value_I.Get<std::string>();
  }
  switch (Value_I.VarType()) {
    case vbBoolean: return Value_I.Get<bool>() ? "1" : "0";
    case vbSingle: return GeneralNumberText(Value_I.Get<float>());
    case vbDouble: return GeneralNumberText(Value_I.Get<double>());
    default: return Value_I.ToString();  // whole numbers, Currency (both "."-only), Empty, dates and the rest
  }
}

Variant clsUtil__Conv::StrToNum(const std::string& Value_I) {
  std::string dotted = Value_I;
  for (char& c : dotted)
    if (c == ',') c = '.';
  return Variant(Val(dotted));
}

int32_t clsUtil__Conv::UnsignedToLong(double Value_I) {
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  if (!(Value_I >= 0 && Value_I < 4294967296.0))
    Raise(LibError, "UnsignedToLong", "Overflow - Number greather than 32 bit!");
  // The upper half moves down by 2^32: 4294967295 becomes -1 and 2147483648 becomes -2147483648.
  if (Value_I > 2147483647.0) Value_I -= 4294967296.0;
  return detail::RoundToLong(Value_I, "UnsignedToLong");
}

int32_t clsUtil__Conv::IntegerToUnsigned(int16_t Value_I) { return Value_I < 0 ? Value_I + 65536 : Value_I; }

// Inverse of IntegerToUnsigned: 40000 becomes 40000 - 65536 = -25536.
int16_t clsUtil__Conv::UnsignedToInteger(int32_t Value_I) {
  if (Value_I < 0 || Value_I >= 65536)
    Raise(LibError, "UnsignedToInteger", "Overflow - Number greather than 16 bit!");
  return static_cast<int16_t>(Value_I > 32767 ? Value_I - 65536 : Value_I);
}

int32_t clsUtil__Conv::Bytes2ToLong(const Variant& MSB_I, const Variant& LSB_I) {
  int32_t ms = MSB_I.ToLong(), ls = LSB_I.ToLong();
  checkBytes(ms | ls, "Bytes2ToLong&");
  return checkedLong(int64_t{ms} * 256 + ls, "Bytes2ToLong");
}

// Three bytes reach at most 16777215, so no sign correction is needed as it is in Bytes4ToLong.
int32_t clsUtil__Conv::Bytes3ToLong(const Variant& MLSB_I, const Variant& LMSB_I, const Variant& LLSB_I) {
  int32_t a = MLSB_I.ToLong(), b = LMSB_I.ToLong(), c = LLSB_I.ToLong();
  checkBytes(a | b | c, "Bytes3ToLong&");
  return checkedLong(int64_t{a} * 65536 + int64_t{b} * 256 + c, "Bytes3ToLong");
}

int32_t clsUtil__Conv::Bytes4ToLong(const Variant& MMSB_I, const Variant& MLSB_I, const Variant& LMSB_I,
                                    const Variant& LLSB_I) {
  int32_t a = MMSB_I.ToLong(), b = MLSB_I.ToLong(), c = LMSB_I.ToLong(), d = LLSB_I.ToLong();
  checkBytes(a | b | c | d, "Bytes4ToLong&");
  int64_t s = int64_t{a} * 16777216 + int64_t{b} * 65536 + int64_t{c} * 256 + d;
  // A top byte above 127 means the sign bit is set. 128, 0, 0, 0 adds up to 2147483648 and becomes
  // -2147483648; without this step checkedLong would raise an overflow.
  if (a > 127) s -= 4294967296LL;
  return checkedLong(s, "Bytes4ToLong");
}

// The multipliers are powers of two (2^26, 2^22, 2^17, 2^12, 2^6) that act as shifts, and each
// part fits its field, so the sum never carries into the next one. Six bits for the year give the
// limits 1980 + 0 and 1980 + 63.
int32_t clsUtil__Conv::DateToBCDT(Date DateTime_I) {
  DateParts p = DateTime_I.Parts();
  if (p.Year < 1980 || p.Year > 2043)
    Raise(LibError, "DateToBDT", "The year must be in the range 1980 to 2043!");
  // From 2012 on the year reaches bit 31: 32 * 2^26 is 2^31, which does not fit a signed value.
  // UnsignedToLong turns it into -2147483648, and the smaller fields are then added on top.
  int32_t yearField = UnsignedToLong((p.Year - 1980) * 67108864.0);
  return yearField + p.Month * 4194304 + p.Day * 131072 + p.Hour * 4096 + p.Minute * 64 + p.Second;
}

Date clsUtil__Conv::BCDTToDate(int32_t BCDT_I) {
  // Unsigned, so that shifting the year down brings in zeros and not copies of the sign bit.
  auto u = static_cast<uint32_t>(BCDT_I);
  auto field = [u](int shift, uint32_t mask) { return static_cast<int>((u >> shift) & mask); };
  return Date::FromParts(1980 + field(26, 63), field(22, 15), field(17, 31), field(12, 31), field(6, 63),
                         field(0, 63));
}

// Counts whole days as 24 hours and adds the clock time; seconds are ignored. Date value 1 at
// 02:30 gives 26 * 60 + 30 = 1590. The sum is a double, so the range is checked only in the final
// conversion.
int32_t clsUtil__Conv::Minutes(Date DateTimeSerial_I) {
  DateParts p = DateTimeSerial_I.Parts();
  double hours = std::floor(DateTimeSerial_I.Value()) * 24.0 + p.Hour;
  return detail::RoundToLong(hours * 60.0 + p.Minute, "Minutes");
}

int32_t clsUtil__Conv::Hours(Date DateTimeSerial_I) {
  return detail::RoundToLong(std::floor(DateTimeSerial_I.Value()) * 24.0 + DateTimeSerial_I.Parts().Hour, "Hours");
}

Variant clsUtil__Conv::Num2ElecEng(const Variant& Number_I, Variant* Unit_O) {
  // Rows in order: lower limit of the absolute value, divisor (> 1) or factor (< 1 means none), prefix.
  struct Row {
    double from;
    double divisor;
    double factor;
    const char* prefix;
  };
  // The order matters because the first row whose limit is reached wins. The last row starts at
  // 1e-13, below one pico, so 5e-13 is still shown as "0.5p".
  static const Row kRows[] = {{1e9, 1e9, 0, "G"},   {1e6, 1e6, 0, "M"},   {1000, 1000, 0, "K"},
                              {1, 0, 0, ""},        {0.001, 0, 1e3, "m"}, {1e-6, 0, 1e6, "u"},
                              {1e-9, 0, 1e9, "n"},  {1e-13, 0, 1e12, "p"}};
  double x = Number_I.ToDouble();
  // The row is chosen by magnitude and the signed value is scaled: -4700 gives -4.7 with "K".
  double a = std::fabs(x);
  const char point = localeDecimalPoint();
  // A Single is written with its own 7 digits also when scaled (0.0047 as a Single gives "4.7m", not the
  // digits of its binary value).
  const bool single = Number_I.VarType() == vbSingle;
  // These defaults remain when no row matches: zero, values below 1e-13 and NaN all give "0"
  // without a prefix.
  std::string text = "0", prefix;
  for (const Row& row : kRows) {
    if (!(a >= row.from)) continue;
    prefix = row.prefix;
    double r = x;  // the number unchanged
    if (row.divisor > 0) r = x / row.divisor;
    else if (row.factor > 0) r = x * row.factor;
    text = single ? GeneralNumberText(static_cast<float>(r), point) : GeneralNumberText(r, point);
    break;
  }
  if (Unit_O) *Unit_O = Variant(prefix);
  return Variant(text + prefix);
}

std::string clsUtil__Conv::AscValStr2FmtAscBCDStr(const std::string& String_I) {
  std::string out;
  for (unsigned char c : String_I) {
    char buf[8];
    // High digit times ten plus low digit: 0x45 gives "45", but 0x1F gives 10 + 15 = "25" and 0xFF
    // gives "165", so two digits are a minimum.
    std::snprintf(buf, sizeof buf, "%02d", (c / 16) * 10 + (c & 15));
    out += buf;
  }
  return out;
}

std::string clsUtil__Conv::NumToMod36(double Number_I, int32_t FixedDigits_I) {
  return toCode(Number_I, 36, FixedDigits_I, mod36DigitChar, "NumToMod36");
}

// Mirrors Mod32aToNum with weight 36: "10" is 36 and "z" is 35. Here an empty text gives 0.
double clsUtil__Conv::Mod36ToNum(const std::string& Modulus36_I) {
  double sum = 0.0, weight = 1.0;
  std::string lower = cp1252::Lower(Modulus36_I);
  for (size_t i = lower.size(); i-- > 0;) {
    size_t v = kMod36.find(lower[i]);
    if (v == std::string_view::npos) Raise(LibError, "Mod36ToNum", "Invalid Modulus36 number!");
    sum += static_cast<double>(v) * weight;
    weight *= 36.0;
  }
  return sum;
}

float clsUtil__Conv::PixelsToTwipsX(int32_t Value_I) {
  // Multiplies in double and narrows once at the end; PixelsToTwipsY keeps the double in its
  // variant.
  return static_cast<float>(Value_I * static_cast<double>(sng_TwipsPerPixelX));
}

Variant clsUtil__Conv::PixelsToTwipsY(int32_t Value_I) {
  return Variant(Value_I * static_cast<double>(sng_TwipsPerPixelY));
}

std::string clsUtil__Conv::Str2Asc(const std::string& String_I) {
  std::string out;
  for (unsigned char c : String_I) {
    char buf[8];
    // Padding to three digits keeps the entries equally wide: "AB" gives "065,066".
    std::snprintf(buf, sizeof buf, "%03u", static_cast<unsigned>(c));
    if (!out.empty()) out += ',';
    out += buf;
  }
  return out;
}

std::string clsUtil__Conv::Str2Hex(const std::string& String_I) {
  std::string out;
  for (unsigned char c : String_I) out += detail::Internal<clsUtil__Hex>().Byte2Hex(c);
  return out;
}

// 45 gives 4 * 16 + 5 = 69, which is 0x45. Values from 100 to 159 still fit, with a first digit of
// 10 to 15; 160 gives 256 and raises an overflow, as negative values do.
uint8_t clsUtil__Conv::Dec2BCDByte(int16_t Dec_I) {
  int32_t bcd = (Dec_I / 10) * 16 + Dec_I % 10;
  if (bcd < 0 || bcd > 255) RaisePlatform(errOverflow, "Dec2BCDByte");
  return static_cast<uint8_t>(bcd);
}

int16_t clsUtil__Conv::Bytes2Int(int16_t MS_I, int16_t LS_I) {
  int32_t s = MS_I * 256 + LS_I;
  // 255 and 254 add up to 65534, which becomes -2.
  if (MS_I > 127) s -= 65536;
  if (s < -32768 || s > 32767) RaisePlatform(errOverflow, "Bytes2Int");
  return static_cast<int16_t>(s);
}

int32_t clsUtil__Conv::BCD2Long(const std::vector<uint8_t>& DataBytes_I, int16_t StartByteNo_I, int16_t NofBytes_I) {
  int64_t r = 0;
  for (int32_t i = StartByteNo_I; i <= StartByteNo_I + NofBytes_I - 1; ++i) {
    if (i < 0 || static_cast<size_t>(i) >= DataBytes_I.size()) RaisePlatform(errSubscriptOutOfRange, "BCD2Long");
    uint8_t b = DataBytes_I[static_cast<size_t>(i)];
    // Each byte adds two decimal places: 0x12 and 0x34 give 12 * 100 + 34 = 1234. The range is
    // tested after the multiplication and again after the addition, so r never runs beyond 32 bits
    // by more than one step.
    r = int64_t{checkedLong(r * 100, "BCD2Long")} + (b >> 4) * 10 + (b & 15);
    checkedLong(r, "BCD2Long");
  }
  return static_cast<int32_t>(r);
}

std::string clsUtil__Conv::BCD2Char(int16_t BCD_I) { return bcdText(BCD_I); }

std::string clsUtil__Conv::BCD2Str(const Variant& DataByteArray_I, int32_t StartByteNo_I, int32_t NofBytes_I) {
  const VariantArray& a = DataByteArray_I.ToArray();
  std::string out;
  for (int64_t i = StartByteNo_I; i <= int64_t{StartByteNo_I} + NofBytes_I - 1; ++i) {
    // The index follows the array's own lower bound: with a lower bound of 1, start byte 1 is the
    // first element.
    int64_t k = i - a.LowerBound;
    if (k < 0 || k >= static_cast<int64_t>(a.Items.size())) RaisePlatform(errSubscriptOutOfRange, "BCD2Str");
    out += bcdText(a.Items[static_cast<size_t>(k)].ToLong());
  }
  return out;
}

std::string clsUtil__Conv::BCDArrayToString(const Variant& DataByteArray_I) {
  const VariantArray& a = DataByteArray_I.ToArray();
  std::string out;
  for (const Variant& item : a.Items) out += bcdText(item.ToLong());
  return out;
}

// Collects digits into number while letters set the unit and the multiplier. "4k7" becomes "4.7"
// times 1000 with unit "R"; "100n" becomes "100." times 1e-9 with unit "F". Spaces inside the text
// and a sign are illegal characters.
float clsUtil__Conv::ElecEng2Num(const std::string& ElecEng_I, std::string* Unit_O) {
  const char* source = "ElecEng2Num!";
  const std::string text = detail::TrimSpaces(ElecEng_I);
  if (text.empty()) Raise(LibError, source, "Empty input-string!");
  std::string unit, number;
  double multiplier = 1.0;
  bool separator = false;
  // Hands out the unit found so far before raising; for an illegal character that is the character
  // itself.
  auto fail = [&](const char* description) {
    if (Unit_O) *Unit_O = unit;
    Raise(LibError, source, description);
  };
  // The first letter or separator becomes the decimal point and later letters add none, so "4.7K"
  // and "4K7" both leave "4.7".
  auto decimalHere = [&] {
    if (!separator) {
      separator = true;
      number += '.';
    }
  };
  for (char c : text) {
    double m = 0;
    const char* mUnit = nullptr;
    switch (c) {
      case 'K': case 'k': m = 1e3; mUnit = "R"; break;
      // Case decides here, unlike for the other prefixes: "M" is a million with ohms, "m" a
      // thousandth with farads.
      case 'M': m = 1e6; mUnit = "R"; break;
      case 'm': m = 1e-3; mUnit = "F"; break;
      case 'u': case 'U': m = 1e-6; mUnit = "F"; break;
      case 'n': case 'N': m = 1e-9; mUnit = "F"; break;
      case 'p': case 'P': m = 1e-12; mUnit = "F"; break;
      default: break;
    }
    if (isDigit(c)) {
      number += c;
    } else if (c == '.' || c == ',') {
      if (separator) fail("Multiple separator characters!");
      decimalHere();
    } else if (mUnit) {
      decimalHere();
      // No prefix has the multiplier 1, so any other value means that one was already read.
      if (multiplier != 1.0) fail("Multiple multiplier characters!");
      multiplier = m;
      unit = mUnit;
    } else if (std::string_view("VvAaRrFfHh").find(c) != std::string_view::npos) {
      decimalHere();
      // A unit letter replaces the unit assumed from the prefix: "10mH" ends with "H", in the case
      // it was typed.
      unit = std::string(1, c);
    } else {
      unit = std::string(1, c);
      fail("Illegal input character!");
    }
  }
  if (Unit_O) *Unit_O = unit;
  return static_cast<float>(Val(number) * multiplier);
}

Variant clsUtil__Conv::ValRev(const std::string& String_I, bool FirstOccurrence_I, bool ErrorIfAllNonNumeric_I) {
  size_t first = String_I.find_first_of("0123456789");
  if (first == std::string::npos) {
    if (ErrorIfAllNonNumeric_I) Raise(LibError, "StrToVal", "No numeric content in string!");
    return Variant(int16_t{0});
  }
  size_t start = first;
  if (!FirstOccurrence_I) {
    start = String_I.find_last_of("0123456789");
    bool dot = false;
    // Walks left from the last digit over digits and at most one point: in "1.2.3" it stops at the
    // second point, giving 2.3.
    while (start > 0) {
      char c = String_I[start - 1];
      if (isDigit(c)) {
        --start;
      } else if (c == '.' && !dot) {
        dot = true;
        --start;
      } else {
        break;
      }
    }
    // A point with no digit before it is taken as punctuation: "No.7" gives 7, not 0.7.
    if (String_I[start] == '.') ++start;
  }
  return Variant(Val(std::string_view(String_I).substr(start)));
}

// Without a NUL, find returns npos and the whole text is kept.
std::string clsUtil__Conv::StrZToStr(const std::string& String_I) { return String_I.substr(0, String_I.find('\0')); }

}  // namespace Toolbox37
