#include "toolbox/core/Variant.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Val.h"

namespace Toolbox37 {
namespace {

[[noreturn]] void Mismatch() { RaisePlatform(errTypeMismatch, "Variant"); }
[[noreturn]] void Overflow() { RaisePlatform(errOverflow, "Variant"); }
[[noreturn]] void nullUse() { RaisePlatform(errInvalidUseOfNull, "Variant"); }

// The number a text stands for in a coercion: type mismatch (13) when it is none, overflow (6) when too large.
double numberOfText(std::string_view text, std::string_view* decimal = nullptr) {
  double d = 0;
  // Overflow does not return, so the OutOfRange case cannot fall through to the next one.
  switch (detail::ReadTextNumber(text, d, decimal)) {
    case detail::TextNumber::Ok: return d;
    case detail::TextNumber::OutOfRange: Overflow();
    case detail::TextNumber::NotANumber: break;
  }
  Mismatch();
}

// A number as a date: overflow (6) outside the calendar's years 100 to 9999 (and for NaN).
Date checkedDate(double value) {
  if (!Date::InCalendar(value)) Overflow();
  return Date(value);
}

constexpr const char* kSource = "Variant";

// Names a plain value and the element type of an array alike; TypeName strips the vbArray bit
// before it asks.
std::string elementTypeName(int32_t t) {
  switch (t) {
    case vbEmpty: return "Empty";
    case vbNull: return "Null";
    case vbInteger: return "Integer";
    case vbLong: return "Long";
    case vbSingle: return "Single";
    case vbDouble: return "Double";
    case vbCurrency: return "Currency";
    case vbDate: return "Date";
    case vbString: return "String";
    case vbObject: return "Object";
    case vbError: return "Error";
    case vbBoolean: return "Boolean";
    case vbVariant: return "Variant";
    case vbByte: return "Byte";
    default: return "Unknown";
  }
}

}  // namespace

// The lower bound counts too: equal items starting at 0 and at 1 make unequal arrays.
bool operator==(const VariantArray& a, const VariantArray& b) {
  return a.ElementType == b.ElementType && a.LowerBound == b.LowerBound && a.Items == b.Items;
}

Variant Variant::FromBytes(const std::vector<uint8_t>& bytes, int32_t lowerBound) {
  VariantArray arr;
  arr.ElementType = vbByte;
  arr.LowerBound = lowerBound;
  arr.Items.reserve(bytes.size());
  for (uint8_t b : bytes) arr.Items.emplace_back(b);
  return Variant(std::move(arr));
}

Variant Variant::FromStrings(const std::vector<std::string>& items, int32_t lowerBound) {
  VariantArray arr;
  arr.ElementType = vbString;
  arr.LowerBound = lowerBound;
  for (const auto& s : items) arr.Items.emplace_back(s);
  return Variant(std::move(arr));
}

// The alternative held picks the overload. An array reports vbArray plus its element type, so a
// byte array gives vbArray + vbByte, which TypeName takes apart again.
int32_t Variant::VarType() const {
  struct V {
    int32_t operator()(const EmptyT&) const { return vbEmpty; }
    int32_t operator()(const NullT&) const { return vbNull; }
    int32_t operator()(const ErrorT&) const { return vbError; }
    int32_t operator()(bool) const { return vbBoolean; }
    int32_t operator()(uint8_t) const { return vbByte; }
    int32_t operator()(int16_t) const { return vbInteger; }
    int32_t operator()(int32_t) const { return vbLong; }
    int32_t operator()(float) const { return vbSingle; }
    int32_t operator()(double) const { return vbDouble; }
    int32_t operator()(const Currency&) const { return vbCurrency; }
    int32_t operator()(const Date&) const { return vbDate; }
    int32_t operator()(const std::string&) const { return vbString; }
    int32_t operator()(const ObjectRef&) const { return vbObject; }
    int32_t operator()(const VariantArray& a) const { return vbArray + a.ElementType; }
  };
  return std::visit(V{}, v_);
}

std::string Variant::TypeName() const {
  // Objects come first because their name depends on the reference held, not on the type code
  // alone.
  if (IsObject()) return ToObject().IsNothing() ? "Nothing" : "Object";
  int32_t t = VarType();
  if (t & vbArray) return elementTypeName(t & ~vbArray) + "()";
  return elementTypeName(t);
}

// Tells which types CompareVariants treats as numbers. Empty and dates belong here, text does not,
// even when it reads as a number.
bool Variant::IsNumericType() const {
  switch (VarType()) {
    case vbEmpty: case vbBoolean: case vbByte: case vbInteger: case vbLong: case vbSingle: case vbDouble:
    case vbCurrency: case vbDate:
      return true;
    default:
      return false;
  }
}

// Unlike IsNumericType, this looks into text and leaves dates out: "12" is numeric, a Date is not.
// Text too large for a double, such as "1E999", is not numeric either.
bool Variant::IsNumeric() const {
  if (IsString()) {
    double d;
    return ParseNumber(Get<std::string>(), d);
  }
  return IsNumericType() && !std::holds_alternative<Date>(v_);
}

bool Variant::IsDate() const { return std::holds_alternative<Date>(v_); }

// Empty counts as 0 and True as -1. Null raises its own error, distinct from the type mismatch for
// errors, objects and arrays.
double Variant::ToDouble() const {
  struct V {
    double operator()(const EmptyT&) const { return 0.0; }
    double operator()(const NullT&) const { nullUse(); }
    double operator()(const ErrorT&) const { Mismatch(); }
    double operator()(bool b) const { return b ? -1.0 : 0.0; }
    double operator()(uint8_t x) const { return x; }
    double operator()(int16_t x) const { return x; }
    double operator()(int32_t x) const { return x; }
    double operator()(float x) const { return x; }
    double operator()(double x) const { return x; }
    double operator()(const Currency& c) const { return c.ToDouble(); }
    double operator()(const Date& d) const { return d.Value(); }
    double operator()(const std::string& s) const { return numberOfText(s); }
    double operator()(const ObjectRef&) const { Mismatch(); }
    double operator()(const VariantArray&) const { Mismatch(); }
  };
  return std::visit(V{}, v_);
}

bool Variant::ToBool() const {
  if (IsString()) {
    const auto& s = Get<std::string>();
    // The words are matched without regard to case or surrounding blanks. Other text must be a
    // number, so "0" is false, "2.5" is true and "abc" is a type mismatch.
    const std::string t = cp1252::Upper(detail::TrimSpaces(s));
    if (t == "TRUE") return true;
    if (t == "FALSE") return false;
    return numberOfText(s) != 0.0;
  }
  if (std::holds_alternative<bool>(v_)) return std::get<bool>(v_);
  return ToDouble() != 0.0;
}

uint8_t Variant::ToByte() const { return detail::CheckedByte(detail::RoundToLong(ToDouble(), kSource), kSource); }
int16_t Variant::ToInteger() const { return detail::RoundToInteger(ToDouble(), kSource); }
int32_t Variant::ToLong() const { return detail::RoundToLong(ToDouble(), kSource); }

float Variant::ToSingle() const {
  double d = ToDouble();
  // Only finite values are tested: 1E39 overflows, while an infinity or NaN passes through
  // unchanged.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) Overflow();
  return static_cast<float>(d);
}

Currency Variant::ToCurrency() const {
  if (std::holds_alternative<Currency>(v_)) return std::get<Currency>(v_);
  if (IsString()) {
    // The decimal digits as written (a hex or octal text is a whole number).
    std::string_view decimal;
    // The call validates the text and raises the errors; for decimal text it also hands back the
    // digits, as a view into the string held here. Converting those digits directly avoids the
    // rounding of a double, which cannot hold all 19 digits of 922337203685477.5807.
    const double d = numberOfText(Get<std::string>(), &decimal);
    // Hexadecimal and octal texts leave the view empty, and their whole value fits a double
    // exactly: "&HFF" gives 255.
    if (decimal.empty()) return Currency::FromDouble(d);
    Currency c;
    if (!detail::CurrencyFromDecimal(decimal, c)) Overflow();
    return c;
  }
  return Currency::FromDouble(ToDouble());
}

Date Variant::ToDate() const {
  if (std::holds_alternative<Date>(v_)) return std::get<Date>(v_);
  if (IsString()) {
    // yyyy-mm-dd[ hh:nn[:ss]] or hh:nn[:ss]
    const auto& s = Get<std::string>();
    // The time parts need their zeros because sscanf fills only what it finds: "2024-05-01"
    // matches three fields and means midnight.
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se) >= 3)
      return Date::FromParts(y, mo, d, h, mi, se);
    // "12:30" matches two fields and keeps 0 seconds. The attempt above can have stored only y by
    // then, which is not used here.
    if (std::sscanf(s.c_str(), "%d:%d:%d", &h, &mi, &se) >= 2) return Date(Date::TimeSerial(h, mi, se));
    // Text in neither notation is taken as a date number, so "45000.5" passes through the calendar
    // check like a numeric value.
    return checkedDate(numberOfText(s));
  }
  return checkedDate(ToDouble());
}

// The words for Boolean are the ones ToBool reads back. Null raises an error, while an error value
// becomes text such as "Error 13".
std::string Variant::ToString() const {
  struct V {
    std::string operator()(const EmptyT&) const { return ""; }
    std::string operator()(const NullT&) const { nullUse(); }
    std::string operator()(const ErrorT& e) const { return "Error " + std::to_string(e.Code); }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(uint8_t x) const { return std::to_string(x); }
    std::string operator()(int16_t x) const { return std::to_string(x); }
    std::string operator()(int32_t x) const { return std::to_string(x); }
    std::string operator()(float x) const { return NumberText(x); }
    std::string operator()(double x) const { return NumberText(x); }
    std::string operator()(const Currency& c) const { return c.ToString(); }
    std::string operator()(const Date& d) const { return d.ToString(); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const ObjectRef&) const { Mismatch(); }
    std::string operator()(const VariantArray&) const { Mismatch(); }
  };
  return std::visit(V{}, v_);
}

// The reference points into this Variant and stays valid only while the Variant lives and keeps
// its object.
const ObjectRef& Variant::ToObject() const {
  if (!IsObject()) Mismatch();
  return std::get<ObjectRef>(v_);
}

const VariantArray& Variant::ToArray() const {
  if (!IsArray()) Mismatch();
  return std::get<VariantArray>(v_);
}

// Gives access to the array in place, so changes by the caller alter this Variant.
VariantArray& Variant::ToArray() {
  if (!IsArray()) Mismatch();
  return std::get<VariantArray>(v_);
}

std::vector<uint8_t> Variant::ToBytes() const {
  // Text yields its stored bytes unconverted: "65" gives the two bytes 54 and 53.
  if (IsString()) {
    const auto& s = Get<std::string>();
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  const auto& a = ToArray();
  std::vector<uint8_t> out;
  out.reserve(a.Items.size());
  // Each element is converted as a value, so a text element "65" gives the single byte 65; one
  // that cannot be converted fails the whole call.
  for (const auto& it : a.Items) out.push_back(it.ToByte());
  return out;
}

int32_t Variant::ErrorCode() const {
  if (!IsError()) Mismatch();
  return std::get<ErrorT>(v_).Code;
}

int CompareVariants(const Variant& a, const Variant& b, bool ignoreCase) {
  // 2 means that no order exists because a side is Null. Callers must test for it before they use
  // the sign of the result.
  if (a.IsNull() || b.IsNull()) return 2;
  bool as = a.IsString(), bs = b.IsString();
  if (as && bs) {
    const auto& x = a.Get<std::string>();
    const auto& y = b.Get<std::string>();
    if (ignoreCase) return cp1252::CompareIgnoreCase(x, y);
    // Ordered by unsigned byte value, so upper-case letters come before lower-case ones and
    // accented letters after both; the result is reduced to -1, 0 or 1.
    int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Empty equals an empty text. These two tests must precede the numeric ones, because Empty is
  // also a numeric type and would otherwise rank below "".
  if (as && b.IsEmpty()) return a.Get<std::string>().empty() ? 0 : 1;
  if (bs && a.IsEmpty()) return b.Get<std::string>().empty() ? 0 : -1;
  // The text is not parsed here, so "5" ranks above 10.
  if (as && b.IsNumericType()) return 1;   // a number is below a text
  if (bs && a.IsNumericType()) return -1;
  // Whatever is left is compared as numbers, with Empty equal to 0 and True, as -1, below 0.
  // Objects, arrays and error values raise a type mismatch here.
  double x = a.ToDouble(), y = b.ToDouble();
  return x < y ? -1 : (x > y ? 1 : 0);
}

namespace detail {

TextNumber ReadTextNumber(std::string_view text, double& out, std::string_view* decimal) {
  size_t i = 0, n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n && blank(text[i])) ++i;
  while (n > i && blank(text[n - 1])) --n;
  // Text that is empty or blank throughout is no number, rather than 0.
  if (i >= n) return TextNumber::NotANumber;
  std::string_view s = text.substr(i, n - i);
  // At least one character must follow the prefix; a bare "&H" goes on to the decimal scan, which
  // rejects it.
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    uint64_t v = 0;
    size_t k = 2;
    for (; k < s.size(); ++k) {
      // The mark counts only as the last character. It leaves k short of the end, which is how
      // longMark is recognised afterwards.
      if (s[k] == '&' && k == s.size() - 1) break;  // type mark of a Long
      int dgt = DigitValue(s[k], base);
      if (dgt < 0) return TextNumber::NotANumber;
      v = v * base + static_cast<uint64_t>(dgt);
      // Tested after each digit, so v cannot overflow its 64 bits however long the text is. More
      // than 32 bits is reported as not a number, not as out of range.
      if (v > 0xFFFFFFFFull) return TextNumber::NotANumber;
    }
    size_t digits = k - 2;
    // Catches "&H&", where the type mark follows the prefix directly.
    if (digits == 0) return TextNumber::NotANumber;
    // A value that fits 16 bits is an Integer (sign from bit 15), unless the Long type mark follows;
    // otherwise a 32-bit Long (sign from bit 31).
    bool longMark = k < s.size();
    // "&HFFFF" gives -1 and "&H8000" gives -32768, but "&HFFFF&" gives 65535. "&H10000" needs more
    // than 16 bits and gives 65536.
    if (v <= 0xFFFF && !longMark) out = static_cast<int16_t>(static_cast<uint16_t>(v));
    else out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return TextNumber::Ok;
  }
  // The whole text must be one decimal number; '.' is the decimal point whatever the process locale.
  if (ScanDecimal(s) != s.size()) return TextNumber::NotANumber;
  double v = 0;
  const std::errc ec = ReadDecimal(s, v);
  if (ec == std::errc::result_out_of_range) return TextNumber::OutOfRange;
  if (ec != std::errc()) return TextNumber::NotANumber;
  // Set only on this path, without the surrounding blanks but with the sign. The view points into
  // the caller's text, which must outlive it.
  if (decimal) *decimal = s;
  out = v;
  return TextNumber::Ok;
}

}  // namespace detail

// False covers both malformed and too large numbers, and out is then left as it was.
bool ParseNumber(std::string_view text, double& out) {
  return detail::ReadTextNumber(text, out) == detail::TextNumber::Ok;
}

}  // namespace Toolbox37
