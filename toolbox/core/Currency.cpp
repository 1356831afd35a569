#include "toolbox/core/Currency.h"

#include <cmath>

#include "toolbox/core/Error.h"

namespace Toolbox37 {

Currency Currency::FromDouble(double value) {
  double scaled = std::nearbyint(value * static_cast<double>(Scale));
  if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
    RaisePlatform(errOverflow, "Currency");
  return FromRaw(static_cast<int64_t>(scaled));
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

Currency Currency::operator*(Currency o) const {
  __int128 p = static_cast<__int128>(raw_) * o.raw_;
  __int128 q = p / Scale;
  __int128 rem = p % Scale;
  // Round half to even.
  __int128 twice = rem < 0 ? -rem * 2 : rem * 2;
  if (twice > Scale || (twice == Scale && (q % 2 != 0))) q += (p < 0) ? -1 : 1;
  if (q > INT64_MAX || q < INT64_MIN) RaisePlatform(errOverflow, "Currency");
  return FromRaw(static_cast<int64_t>(q));
}

double Currency::operator/(Currency o) const {
  if (o.raw_ == 0) RaisePlatform(errDivisionByZero, "Currency");
  return static_cast<double>(raw_) / static_cast<double>(o.raw_);
}

}  // namespace Toolbox37
