// Small helpers shared by the core's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/Collection.h"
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

// The items of a collection as texts, in order.
inline std::vector<std::string> Texts(const Collection& c) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= c.Count(); ++i) out.push_back(c.Item(i).ToString());
  return out;
}

}  // namespace Toolbox37::test_support
