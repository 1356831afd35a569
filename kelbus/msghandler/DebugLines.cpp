/*
 * Turns the facts of one exchange into display text: a status filter first, then a header, then a
 * line for each part the exchange has. One error code serves both parts, and inputDone decides
 * which line reports it.
 */
#include "kelbus/msghandler/DebugLines.h"

#include "kelbus/driver/DebugLines.h"

namespace Telh55::detail {

using Kelbus55::detail::Padded;

std::vector<std::string> ExchangeDebugLines(const ExchangeLineFacts& facts, const ExchangeLineShow& show) {
  // A status other than 0, -1 or -2 matches no switch and yields no lines.
  const bool shown = (facts.status == 0 && show.ok) || (facts.status == -2 && show.error) ||
                     (facts.status == -1 && show.noResponse);
  if (!shown) return {};
  const bool commandPart = facts.outputCount != 0, pollPart = facts.inputCountExp != 0;
  std::vector<std::string> lines;
  std::string header = "#" + Padded(facts.exchanges, 4) + " Adr:" + Padded(facts.slave, 3);
  if (commandPart && !pollPart)
    header += " Command-only";
  else if (pollPart && !commandPart)
    header += " Token-only";
  else
    header += " Command+Token";
  lines.push_back(header);

  bool outputFailed = false;
  if (commandPart) {
    // An error with inputDone still false belongs to the output; once inputDone is set, the output
    // reads OK and the input line carries the error.
    if (!facts.inputDone && facts.error != 0) {
      outputFailed = true;
      lines.push_back(" Out = Err:" + Padded(facts.error, 3) + " Len:" + Padded(facts.outputCount, 3) + " " +
                      facts.description);
    } else {
      lines.push_back(" Out = Err:000 Len:" + Padded(facts.outputCount, 3) + " - OK");
    }
  }
  if (pollPart) {
    // Widened to 64 bits so that negating the lowest int32_t cannot overflow; -19 gives ">=" and a
    // padded 19.
    const int64_t exp = facts.inputCountExp;
    const std::string expected = (exp < 0 ? ">=" : "") + Padded(exp < 0 ? -exp : exp, 3);
    if (facts.inputDone && facts.error != 0)
      lines.push_back(" Inp = Err:" + Padded(facts.error, 3) + " Len:" + Padded(facts.inputCount, 3) +
                      " Exp:" + expected + " " + facts.description);
    else
      lines.push_back(" Inp = Err:000 Len:" + Padded(facts.inputCount, 3) + " Exp:" + expected +
                      (outputFailed ? " - Skipped" : " - OK"));
  }
  // The header is already in the list, so back() is valid even without part lines.
  if (show.contents) lines.back() += Kelbus55::detail::kMessageContentsText;
  return lines;
}

}  // namespace Telh55::detail
