/*
 * Reads numbers from text independently of the locale, in two steps: ScanDecimal measures how much
 * of the text is a number, then ReadDecimal converts just that part. Val drops blanks first and
 * accepts a number followed by other characters, while the strict parse in Variant uses the same
 * two steps but demands that the length cover the whole text. Hexadecimal and octal digits go
 * through DigitValue instead.
 */
#include "toolbox/core/Val.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <string>

#include "toolbox/core/Error.h"

namespace Toolbox37 {

namespace detail {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// The digit is valued as hexadecimal first and then checked against the base: 'F' gives 15 in base
// 16 but -1 in base 8, and so does '8' in base 8.
int DigitValue(char c, int base) {
  int v = -1;
  if (isDigit(c)) v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

// "-.5" gives 3, "5." gives 2 and "." gives 0, since digits on both sides of the point count
// together.
size_t ScanDecimal(std::string_view s) {
  size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  size_t digits = 0;
  while (k < s.size() && isDigit(s[k])) ++k, ++digits;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && isDigit(s[k])) ++k, ++digits;
  }
  if (digits == 0) return 0;
  if (k < s.size() && (s[k] == 'E' || s[k] == 'e' || s[k] == 'D' || s[k] == 'd')) {
    size_t e = k + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    size_t expDigits = 0;
    while (e < s.size() && isDigit(s[e])) ++e, ++expDigits;
    // The exponent is taken in only when it has digits: "1E+5" gives 4, but "1E+" gives 1 and
    // leaves the mark unread.
    if (expDigits > 0) k = e;
  }
  return k;
}

namespace {

// True when a number from_chars found out of range is below the smallest double rather than above the largest:
// the power of ten of its leading non-zero digit (the exponent included) is negative.
bool belowTheRange(std::string_view number) {
  // The power of ten of the first non-zero digit: "123" ends with 2, "0.001" with -3.
  int64_t lead = 0;
  bool found = false, point = false;
  size_t k = 0;
  for (; k < number.size(); ++k) {
    const char c = number[k];
    if (c == '.') {
      point = true;
    } else if (isDigit(c)) {
      if (!found && c != '0') {
        found = true;
        if (point) --lead;
      } else if (!found && point) {
        --lead;
      } else if (found && !point) {
        ++lead;
      }
    } else if (c != '+' && c != '-') {
      break;
    }
  }
  int64_t exponent = 0;
  if (k < number.size()) {
    size_t e = k + 1;
    const bool negative = e < number.size() && number[e] == '-';
    if (e < number.size() && (number[e] == '+' || number[e] == '-')) ++e;
    // The cap keeps a very long exponent from overflowing the integer; its sign still decides the
    // result.
    for (; e < number.size() && isDigit(number[e]); ++e)
      exponent = std::min<int64_t>(exponent * 10 + (number[e] - '0'), 1000000);
    if (negative) exponent = -exponent;
  }
  // "1E-400" gives -400 and is too small; "0.001E400" gives 397 and is too large.
  return lead + exponent < 0;
}

}  // namespace

std::errc ReadDecimal(std::string_view number, double& out) {
  // from_chars takes no '+' sign and no D exponent mark.
  std::string buf(number.substr(!number.empty() && number[0] == '+' ? 1 : 0));
  for (char& c : buf)
    if (c == 'D' || c == 'd') c = 'E';
  // from_chars reports both ends of the range with the same code, so belowTheRange has to tell
  // them apart.
  const std::errc ec = std::from_chars(buf.data(), buf.data() + buf.size(), out).ec;
  if (ec == std::errc::result_out_of_range && belowTheRange(buf)) {
    // Too small to represent: 0, whatever the spelling.
    out = !buf.empty() && buf[0] == '-' ? -0.0 : 0.0;
    return std::errc();
  }
  return ec;
}

}  // namespace detail

double Val(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  // Blanks inside the number vanish as well, so "1 2 3" reads as 123.
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;

  if (s.size() >= 2 && s[0] == '&') {
    int base = 0;
    if (s[1] == 'H' || s[1] == 'h') base = 16;
    else if (s[1] == 'O' || s[1] == 'o') base = 8;
    if (base == 0) return 0.0;
    // Accumulated as a double, so there is no 32-bit wrap: "&HFFFF" gives 65535, where
    // ReadTextNumber gives -1.
    double v = 0.0;
    for (size_t k = 2; k < s.size(); ++k) {
      int d = detail::DigitValue(s[k], base);
      // A foreign character ends the number without an error: "&H1G" gives 1, and "&H" alone gives
      // 0.
      if (d < 0) break;
      v = v * base + d;
    }
    if (std::isinf(v)) RaisePlatform(errOverflow, "Val");
    return v;
  }

  const size_t end = detail::ScanDecimal(s);
  if (end == 0) return 0.0;
  const std::string_view number = std::string_view(s).substr(0, end);
  double v = 0.0;
  if (detail::ReadDecimal(number, v) == std::errc::result_out_of_range) RaisePlatform(errOverflow, "Val");
  return v;
}

}  // namespace Toolbox37
