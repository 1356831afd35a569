// Currency: a signed 64-bit integer holding the value times 10,000 (four decimal places).
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API Currency {
 public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  // The value given as whole units, exact; overflow error (6) outside the range.
  static constexpr Currency FromUnits(int64_t units) {
    int64_t raw = 0;
    if (__builtin_mul_overflow(units, Scale, &raw)) RaiseOverflow();
    return FromRaw(raw);
  }
  // The raw scaled integer, bit for bit (a counter reading of N counts is FromRaw(N)).
  static constexpr Currency FromRaw(int64_t raw) {
    Currency c;
    c.raw_ = raw;
    return c;
  }
  // The shortest decimal text that reads back the same double, rounded half to even at the fourth decimal;
  // overflow error (6) outside the range.
  static Currency FromDouble(double value);

  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / Scale; }
  // Text with '.' as decimal point and no trailing zeros ("1234.5", "-0.0001", "0").
  std::string ToString() const;

  // Exact; overflow error (6) when the result leaves the range.
  Currency operator+(Currency o) const;
  Currency operator-(Currency o) const;
  Currency operator-() const;
  // Product to four decimals (128-bit intermediate, half to even).
  Currency operator*(Currency o) const;
  // Quotient as a double (the platform divides currencies in double precision).
  double operator/(Currency o) const;

  constexpr auto operator<=>(const Currency&) const = default;

  static constexpr int64_t MaxRaw = INT64_MAX;
  static constexpr int64_t MinRaw = INT64_MIN;

 private:
  [[noreturn]] static void RaiseOverflow();
  int64_t raw_ = 0;
};

namespace detail {
// A decimal number as ScanDecimal measures it (sign, digits, '.', E or D exponent), its written digits rounded
// half to even at the fourth decimal; false when the value leaves the range.
bool CurrencyFromDecimal(std::string_view number, Currency& out);
}  // namespace detail

}  // namespace Toolbox37
