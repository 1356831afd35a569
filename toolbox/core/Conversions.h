// The small checked conversions every library of the kit uses: rounding to whole numbers, the byte range,
// counters and trims. One home, so that every library rounds, checks and trims alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/core/Export.h"

namespace Toolbox37::detail {

// Rounds half to even to a 32-bit integer; false outside its range and for NaN.
TOOLBOX37_API bool TryRoundToLong(double value, int32_t& out);
// Rounds half to even to a 32-bit / 16-bit integer; overflow (6) from `source` outside the range and for NaN.
TOOLBOX37_API int32_t RoundToLong(double value, std::string_view source);
TOOLBOX37_API int16_t RoundToInteger(double value, std::string_view source);
// The value as a byte; overflow (6) from `source` outside 0..255.
TOOLBOX37_API uint8_t CheckedByte(int64_t value, std::string_view source);
// Counts one more; overflow (6) from `source` when the counter is at its largest value.
TOOLBOX37_API void CountUp(int32_t& counter, std::string_view source);

// Trimming as the library's texts need it: space characters only (tabs are no blanks), unless the caller names
// its blanks (a file line: " \t\r\n").
inline std::string TrimSpaces(std::string_view s, std::string_view blanks = " ") {
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return std::string();
  const size_t e = s.find_last_not_of(blanks);
  return std::string(s.substr(b, e - b + 1));
}

inline std::string TrimLeadingSpaces(std::string_view s, std::string_view blanks = " ") {
  const size_t b = s.find_first_not_of(blanks);
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

}  // namespace Toolbox37::detail
