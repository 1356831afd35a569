// The parts of a test parameter's entry in a test data file: an optional value text and, optionally, the
// program's default in braces ("5 {0.1}", "{0.1} 5", "{0.1}", "5").
#pragma once

#include <string>

namespace RZ5KTest::detail {

struct ParameterEntry {
  std::string Value;        // the value part (the whole text when the braces are missing or out of order)
  std::string DefaultText;  // between the braces, trimmed; empty without a valid pair
  bool Illegal = false;     // "}" before "{", only one brace, or text on both sides of the braces
};

// Parses an entry whose surrounding spaces are already removed.
ParameterEntry ParseParameterEntry(const std::string& text);

}  // namespace RZ5KTest::detail
