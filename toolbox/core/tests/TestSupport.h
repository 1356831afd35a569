// Small helpers shared by the core's tests.
#pragma once

#include <cstdint>

#include "toolbox/core/Error.h"

namespace Toolbox37::test_support {

// The library error a call raises (number 0, "no error", when it raises none).
template <class F>
Error ErrorOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  return Error(0, "", "no error");
}

template <class F>
int32_t ErrorNumberOf(F&& f) {
  return ErrorOf(f).Number();
}

}  // namespace Toolbox37::test_support
