/*
 * Turns a text into its check value by running CRC16Fast over its bytes and writing the result
 * high byte first.
 */
#include <vector>

#include "tester/common/TesterUtl.h"
#include "tester/engine/ReportCode.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Math.h"

namespace RZ5KTest {

std::string ReportCheckValue(const std::string& text) {
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  const int32_t crc = Utl().Math()->CRC16Fast(bytes, static_cast<int32_t>(bytes.size()));
  std::string out;
  // A result of 0x0A3F becomes "0A" here and "3F" in the next step.
  detail::AppendHex(out, static_cast<uint8_t>(crc >> 8));
  detail::AppendHex(out, static_cast<uint8_t>(crc & 0xFF));
  return out;
}

}  // namespace RZ5KTest
