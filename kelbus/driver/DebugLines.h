// The debug line the bus driver's setup window writes for one transmission (pure text building).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kelbus/driver/Export.h"
#include "kelbus/driver/clsDriver.h"

namespace Kelbus55::detail {

// The number zero-padded to at least digits digits.
KELBUS55_API std::string Padded(int64_t value, int digits);

// The fixed text that "Message Contents" appends (the message itself is not shown).
inline constexpr const char* kMessageContentsText = " Mh: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C FF";

struct TransmLineFacts {
  cdrc_TransmType type = cdrc_Command_;
  int32_t commandCount = 0;
  int32_t tokenCount = 0;
  int32_t address = 0;
  int32_t length = 0;
  int32_t error = 0;
  cdre_TransmErrorType errorType = cdre_NoError_;
  std::string description;  // the driver's text of the error ("" for 0)
};

struct TransmLineShow {
  bool ok = true, rejected = true, error = true, noResponse = true;
  bool descriptions = false, contents = false;
};

// The line, or nothing when the "Show:" box of the error type is cleared.
KELBUS55_API std::optional<std::string> TransmDebugLine(const TransmLineFacts& facts, const TransmLineShow& show);

}  // namespace Kelbus55::detail
