/*
 * Splits a parameter entry at its first opening and first closing brace into value and default,
 * and flags malformed entries instead of raising an error.
 */
#include "tester/engine/detail/ParameterEntry.h"

#include "toolbox/core/Conversions.h"

namespace RZ5KTest::detail {

ParameterEntry ParseParameterEntry(const std::string& text) {
  ParameterEntry entry;
  const size_t open = text.find('{');
  const size_t close = text.find('}');
  if (open == std::string::npos && close == std::string::npos) {
    entry.Value = text;
    return entry;
  }
  if (open == std::string::npos || close == std::string::npos || close < open) {
    entry.Value = text;
    entry.Illegal = true;
    return entry;
  }
  entry.DefaultText = Toolbox37::detail::TrimSpaces(std::string_view(text).substr(open + 1, close - open - 1));
  std::string before = text.substr(0, open);
  before.erase(before.find_last_not_of(' ') + 1);  // npos + 1 == 0 clears a text of blanks
  const std::string after = Toolbox37::detail::TrimLeadingSpaces(std::string_view(text).substr(close + 1));
  // For "5 {0.1} 6" the entry is illegal, yet Value still gets "5", the part before the braces.
  entry.Illegal = !before.empty() && !after.empty();
  entry.Value = before.empty() ? after : before;
  return entry;
}

}  // namespace RZ5KTest::detail
