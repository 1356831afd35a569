// The error a call raises, for tests that look at number, source and description.
#pragma once

#include <functional>

#include "toolbox/core/Error.h"

namespace testutil {

// The error f raises; number 0 when it raises none.
inline Toolbox37::Error ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Toolbox37::Error& e) {
    return e;
  }
  return Toolbox37::Error(0, "", "no error");
}

inline int32_t ErrorNumberOf(const std::function<void()>& f) { return ErrorOf(f).Number(); }

}  // namespace testutil
