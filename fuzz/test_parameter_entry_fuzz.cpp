// Fuzz harness of the test data files' parameter entries ("value {default}"): the brace parsing on any bytes,
// the number reading of its parts, and the parts' invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tester/engine/detail/ParameterEntry.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Val.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Values are read from the file with their surrounding spaces removed.
  const std::string text = Toolbox37::detail::TrimSpaces(std::string(reinterpret_cast<const char*>(data), size));
  const RZ5KTest::detail::ParameterEntry entry = RZ5KTest::detail::ParseParameterEntry(text);

  const size_t open = text.find('{');
  const size_t close = text.find('}');
  const bool pair = open != std::string::npos && close != std::string::npos && open < close;
  if (!pair) {
    Check(entry.Value == text);
    Check(entry.DefaultText.empty());
    Check(entry.Illegal == (open != std::string::npos || close != std::string::npos));
  } else {
    Check(entry.DefaultText == Toolbox37::detail::TrimSpaces(entry.DefaultText));
    Check(entry.DefaultText.find('}') == std::string::npos);
    Check(text.find(entry.DefaultText, open + 1) != std::string::npos);
    Check(entry.Illegal == (!entry.Value.empty() && text.find_first_not_of(' ', close + 1) != std::string::npos &&
                            open > 0));
    Check(entry.Value.empty() || text.find(entry.Value) != std::string::npos);
  }
  // The parts become numbers by the leading-number reading: any text gives a number, or overflow (6) for a
  // number beyond the double range.
  for (const std::string* part : {&entry.Value, &entry.DefaultText}) {
    try {
      (void)Toolbox37::Val(*part);
    } catch (const Toolbox37::Error& e) {
      Check(e.Number() == Toolbox37::errOverflow);
    }
  }
  return 0;
}
