/*
 * Turns the facts of one transmission into a line of text: the error type picks the flag that
 * decides whether there is a line, then the fields follow in fixed order, their numbers widened by
 * Padded.
 */
#include "kelbus/driver/DebugLines.h"

namespace Kelbus55::detail {

// The sign is not counted in digits: -7 with 3 digits gives "-007", and a longer number is never
// cut.
std::string Padded(int64_t value, int digits) {
  std::string text = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  return value < 0 ? "-" + text : text;
}

std::optional<std::string> TransmDebugLine(const TransmLineFacts& facts, const TransmLineShow& show) {
  bool shown = false;
  switch (facts.errorType) {
    case cdre_NoError_: shown = show.ok; break;
    case cdre_RealError_: shown = show.error; break;
    case cdre_Reject_: shown = show.rejected; break;
    case cdre_NoResponse_: shown = show.noResponse; break;
  }
  if (!shown) return std::nullopt;
  const bool command = facts.type == cdrc_Command_;
  std::string line = facts.errorType == cdre_RealError_ ? "!#" : " #";
  // Widened before adding, so two large 32-bit counts cannot overflow.
  line += Padded(int64_t{facts.commandCount} + facts.tokenCount, 5);
  line += command ? "  Cmd:" + Padded(facts.commandCount, 5) : "  Tok:" + Padded(facts.tokenCount, 5);
  line += "  Adr:" + Padded(facts.address, 3);
  line += "  Len:" + Padded(facts.length, 3);
  line += "  Err:" + Padded(facts.error, 2);
  if (show.descriptions) line += " = " + (facts.description.empty() ? std::string("OK") : facts.description);
  if (show.contents) line += kMessageContentsText;
  return line;
}

}  // namespace Kelbus55::detail
