// Library-wide state and constants of RQBusM45 (internal).
#pragma once

#include <cstdint>

#include "toolbox/core/Error.h"

namespace RQBusM45::detail {

// The number of the library's own errors (misuse and unexpected internal states).
inline constexpr int32_t kMasterError = Toolbox37::UsageError;

// The point-to-point flag: one for the whole library, shared by every object of it (set through the setup object).
bool& PointToPointFlag();

}  // namespace RQBusM45::detail
