#pragma once
// The simulator programs' numeric options: decimal digits only (not empty, no blanks, no sign), within lo..hi.
#include <charconv>
#include <cstring>
#include <optional>
#include <system_error>

namespace sim {

inline std::optional<long> OptionNumber(const char* text, long lo, long hi) {
  const char* end = text + std::strlen(text);
  long v = 0;
  if (text == end || *text < '0' || *text > '9') return std::nullopt;
  const auto [stop, error] = std::from_chars(text, end, v);
  if (error != std::errc() || stop != end || v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace sim
