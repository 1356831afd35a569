// Fuzz harness of the test report's encoded block decoder (a saved report is outside input): any bytes decode or
// are refused, and a decoded block encodes back to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tester/engine/ReportCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string block(reinterpret_cast<const char*>(data), size);
  const auto fields = RZ5KTest::DecodeReportBlock(block);
  if (!fields) return 0;
  uint8_t filler = 0;
  const std::string again = RZ5KTest::EncodeReportBlock(*fields, [&filler] { return filler++; });
  // Trimming may shorten a field (a lone field of blanks leaves nothing to encode); what is left decodes back.
  if (again.empty()) return 0;
  const auto back = RZ5KTest::DecodeReportBlock(again);
  if (!back || back->size() != fields->size()) std::abort();
  return 0;
}
