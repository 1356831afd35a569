// The beeps that the library's own reports sound (Bip of the sound helper), reached through one call site.
#pragma once

#include <cstdint>
#include <functional>

#include "toolbox/core/Export.h"

namespace Toolbox37::detail {

// Sounds Bip of the library's internal sound helper with the count and duration argument given.
TOOLBOX37_API void RequestBip(int16_t beeps, int32_t duration);

// Observes every request (tests record the beeps of a report); nullptr removes the observer.
using BipObserver = std::function<void(int16_t beeps, int32_t duration)>;
TOOLBOX37_API BipObserver SetBipObserver(BipObserver observer);

}  // namespace Toolbox37::detail
