// Fuzz harness of the report data form's field checks and of the device ID's safe form in report file names:
// any bytes as operator text; the checks must not fail, and their results must keep their invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tester/engine/detail/ReportFields.h"
#include "toolbox/core/Conversions.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string trimmed = Toolbox37::detail::TrimSpaces(text);

  if (RZ5KTest::detail::IsValidDeviceID(text)) Check(trimmed.size() == 8);
  Check(RZ5KTest::detail::IsValidContainerID(text) == (trimmed.size() == 11));
  if (RZ5KTest::detail::IsValidDealerName(text)) Check(trimmed.size() >= 2);

  const std::string part = RZ5KTest::detail::ReportNamePart(text);
  Check(part.size() == text.size());
  for (size_t i = 0; i < part.size(); ++i) {
    const auto byte = static_cast<unsigned char>(part[i]);
    Check(byte != '/' && byte != '\\' && byte >= 0x20 && byte != 0x7F);
    if (part[i] != text[i]) Check(part[i] == '_');
  }
  return 0;
}
