#include "toolbox/core/Val.h"

#include <charconv>
#include <cmath>
#include <string>

#include "toolbox/core/Error.h"

namespace Toolbox37 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c, int base) {
  int v = -1;
  if (IsDigit(c)) v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

}  // namespace

double Val(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;

  if (s.size() >= 2 && s[0] == '&') {
    int base = 0;
    if (s[1] == 'H' || s[1] == 'h') base = 16;
    else if (s[1] == 'O' || s[1] == 'o') base = 8;
    if (base == 0) return 0.0;
    double v = 0.0;
    for (size_t k = 2; k < s.size(); ++k) {
      int d = DigitValue(s[k], base);
      if (d < 0) break;
      v = v * base + d;
    }
    if (std::isinf(v)) RaisePlatform(errOverflow, "Val");
    return v;
  }

  size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  size_t digits = 0;
  while (k < s.size() && IsDigit(s[k])) ++k, ++digits;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && IsDigit(s[k])) ++k, ++digits;
  }
  if (digits == 0) return 0.0;
  size_t end = k;
  if (k < s.size() && (s[k] == 'E' || s[k] == 'e' || s[k] == 'D' || s[k] == 'd')) {
    size_t e = k + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    size_t expDigits = 0;
    while (e < s.size() && IsDigit(s[e])) ++e, ++expDigits;
    if (expDigits > 0) {
      s[k] = 'E';
      end = e;
    }
  }
  // from_chars takes no '+' sign.
  size_t begin = s[0] == '+' ? 1 : 0;
  double v = 0.0;
  auto r = std::from_chars(s.data() + begin, s.data() + end, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range: overflow; below the smallest subnormal: 0.
    size_t epos = s.find('E', begin);
    if (epos != std::string::npos && epos < end && s[epos + 1] == '-') return 0.0;
    RaisePlatform(errOverflow, "Val");
  }
  return v;
}

}  // namespace Toolbox37
