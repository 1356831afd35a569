// Trimming as the library's texts need it: space characters only (tabs are no blanks).
#pragma once

#include <string>
#include <string_view>

namespace Toolbox37::detail {

inline std::string TrimLeadingSpaces(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

inline std::string TrimSpaces(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace Toolbox37::detail
