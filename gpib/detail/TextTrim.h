// Blank trimming of replies read into blank-filled buffers (blanks only; linefeeds and other characters stay).
#pragma once

#include <string>
#include <string_view>

namespace GpibBridge15::detail {

inline std::string trimTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

inline std::string trimBlanks(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

}  // namespace GpibBridge15::detail
