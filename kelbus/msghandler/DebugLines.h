// The debug lines the message handler's setup window writes for one exchange (pure text building).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelbus/msghandler/Export.h"

namespace Telh55::detail {

struct ExchangeLineFacts {
  int32_t status = 0;  // cmhc_ErrorType_: 0 online, -1 no response, -2 error
  int64_t exchanges = 0;  // online + error + offline counts
  int32_t slave = 0;
  int32_t error = 0;
  int32_t outputCount = 0;
  int32_t inputCount = 0;
  int32_t inputCountExp = 0;  // negative: at least its absolute value
  bool inputDone = false;
  std::string description;  // the handler's text of the error
};

struct ExchangeLineShow {
  bool ok = true, error = true, noResponse = true, contents = false;
};

// The header, output and input lines of the exchange in order; none when its status is not shown.
TELH55_API std::vector<std::string> ExchangeDebugLines(const ExchangeLineFacts& facts, const ExchangeLineShow& show);

}  // namespace Telh55::detail
