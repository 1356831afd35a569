/*
 * Each range is tested before the cast or increment, because an out-of-range double cast or a
 * signed overflow is undefined behaviour.
 */
#include "toolbox/core/Conversions.h"

#include <climits>
#include <cmath>

#include "toolbox/core/Error.h"

namespace Toolbox37::detail {

bool TryRoundToLong(double value, int32_t& out) {
  const double r = std::nearbyint(value);
  // Negated so that NaN, which fails both comparisons, is refused too.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
  out = static_cast<int32_t>(r);
  return true;
}

int32_t RoundToLong(double value, std::string_view source) {
  int32_t r = 0;
  if (!TryRoundToLong(value, r)) RaisePlatform(errOverflow, std::string(source));
  return r;
}

int16_t RoundToInteger(double value, std::string_view source) {
  const double r = std::nearbyint(value);
  // Tested after rounding: under ties-to-even -32768.5 becomes -32768 and passes, 32767.5 becomes
  // 32768 and overflows.
  if (!(r >= -32768.0 && r <= 32767.0)) RaisePlatform(errOverflow, std::string(source));
  return static_cast<int16_t>(r);
}

uint8_t CheckedByte(int64_t value, std::string_view source) {
  if (value < 0 || value > 255) RaisePlatform(errOverflow, std::string(source));
  return static_cast<uint8_t>(value);
}

void CountUp(int32_t& counter, std::string_view source) {
  // Tested first, so a full counter keeps its value.
  if (counter == INT32_MAX) RaisePlatform(errOverflow, std::string(source));
  ++counter;
}

}  // namespace Toolbox37::detail
