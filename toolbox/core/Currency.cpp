#include "toolbox/core/Currency.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "toolbox/core/Error.h"

namespace Toolbox37 {

namespace detail {

bool CurrencyFromDecimal(std::string_view number, Currency& out) {
  size_t k = 0;
  const bool negative = k < number.size() && number[k] == '-';
  if (k < number.size() && (number[k] == '-' || number[k] == '+')) ++k;
  // The significant digits as written and the power of ten of the last one.
  std::string digits;
  int64_t power = 0;
  bool point = false;
  for (; k < number.size(); ++k) {
    const char c = number[k];
    if (c == '.') {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (!(digits.empty() && c == '0')) digits += c;
      if (point) --power;
    } else {
      break;
    }
  }
  if (k < number.size()) {
    // Exponent (E or D), saturated far beyond any value the range can hold.
    ++k;
    const bool expNegative = k < number.size() && number[k] == '-';
    if (k < number.size() && (number[k] == '-' || number[k] == '+')) ++k;
    int64_t exponent = 0;
    for (; k < number.size() && number[k] >= '0' && number[k] <= '9'; ++k)
      exponent = std::min<int64_t>(exponent * 10 + (number[k] - '0'), 1000000);
    power += expNegative ? -exponent : exponent;
  }
  if (digits.empty()) {
    out = Currency();
    return true;
  }
  // Scaled to four decimals: the digits kept and the first digit dropped decide the rounding.
  const int64_t shift = power + 4;
  const int64_t kept = static_cast<int64_t>(digits.size()) + shift;
  if (kept > 20) return false;
  unsigned __int128 magnitude = 0;
  for (int64_t i = 0; i < kept; ++i)
    magnitude = magnitude * 10 + (i < static_cast<int64_t>(digits.size()) ? digits[i] - '0' : 0);
  if (shift < 0 && kept >= 0) {
    const size_t first = static_cast<size_t>(kept);
    const int dropped = digits[first] - '0';
    const bool moreAfter = digits.find_first_not_of('0', first + 1) != std::string::npos;
    if (dropped > 5 || (dropped == 5 && (moreAfter || magnitude % 2 != 0))) ++magnitude;
  }
  // kept < 0: below half a unit of the fourth decimal, 0.
  const unsigned __int128 limit = negative ? static_cast<unsigned __int128>(INT64_MAX) + 1 : INT64_MAX;
  if (magnitude > limit) return false;
  out = Currency::FromRaw(negative ? static_cast<int64_t>(-static_cast<__int128>(magnitude))
                                   : static_cast<int64_t>(magnitude));
  return true;
}

}  // namespace detail

void Currency::RaiseOverflow() { RaisePlatform(errOverflow, "Currency"); }

Currency Currency::FromDouble(double value) {
  if (!std::isfinite(value)) RaisePlatform(errOverflow, "Currency");
  // The shortest decimal text that reads back the same double, rounded as written.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  Currency c;
  if (!detail::CurrencyFromDecimal(std::string_view(text, static_cast<size_t>(end - text)), c))
    RaisePlatform(errOverflow, "Currency");
  return c;
}

std::string Currency::ToString() const {
  bool neg = raw_ < 0;
  unsigned __int128 mag = neg ? static_cast<unsigned __int128>(-static_cast<__int128>(raw_))
                              : static_cast<unsigned __int128>(raw_);
  auto units = static_cast<uint64_t>(mag / Scale);
  auto frac = static_cast<unsigned>(mag % Scale);
  std::string out = neg ? "-" : "";
  out += std::to_string(units);
  if (frac != 0) {
    std::string f = std::to_string(frac);
    f.insert(0, 4 - f.size(), '0');
    while (!f.empty() && f.back() == '0') f.pop_back();
    out += "." + f;
  }
  return out;
}

Currency Currency::operator+(Currency o) const {
  int64_t r;
  if (__builtin_add_overflow(raw_, o.raw_, &r)) RaisePlatform(errOverflow, "Currency");
  return FromRaw(r);
}

Currency Currency::operator-(Currency o) const {
  int64_t r;
  if (__builtin_sub_overflow(raw_, o.raw_, &r)) RaisePlatform(errOverflow, "Currency");
  return FromRaw(r);
}

Currency Currency::operator-() const { return Currency() - *this; }

namespace {

// p / Scale rounded half to even, in the width of p.
template <typename Wide>
Wide DividedByScale(Wide p) {
  Wide q = p / Currency::Scale;
  const Wide rem = p % Currency::Scale;
  const Wide twice = rem < 0 ? -rem * 2 : rem * 2;
  if (twice > Currency::Scale || (twice == Currency::Scale && (q % 2 != 0))) q += (p < 0) ? -1 : 1;
  return q;
}

}  // namespace

Currency Currency::operator*(Currency o) const {
  // Products that fit 64 bits (every stopwatch reading) take the processor's own division.
  int64_t small = 0;
  if (!__builtin_mul_overflow(raw_, o.raw_, &small)) return FromRaw(DividedByScale(small));
  const __int128 q = DividedByScale(static_cast<__int128>(raw_) * o.raw_);
  if (q > INT64_MAX || q < INT64_MIN) RaisePlatform(errOverflow, "Currency");
  return FromRaw(static_cast<int64_t>(q));
}

double Currency::operator/(Currency o) const {
  if (o.raw_ == 0) RaisePlatform(errDivisionByZero, "Currency");
  return static_cast<double>(raw_) / static_cast<double>(o.raw_);
}

}  // namespace Toolbox37
