// Small helpers shared by the tests of every library: the error a call raises, and the one check that a call
// raises the library's Error with the expected number, source and description.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Error.h"

namespace Toolbox37::testsupport {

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

// An empty optional leaves that part unchecked.
template <class F>
::testing::AssertionResult Raises(F&& call, int32_t number, std::optional<std::string> source = std::nullopt,
                                  std::optional<std::string> description = std::nullopt) {
  try {
    call();
  } catch (const Error& e) {
    if (e.Number() != number) return ::testing::AssertionFailure() << "raised " << e.what() << ", not " << number;
    if (source && e.Source() != *source)
      return ::testing::AssertionFailure() << "source \"" << e.Source() << "\", not \"" << *source << "\"";
    if (description && e.Description() != *description)
      return ::testing::AssertionFailure()
             << "description \"" << e.Description() << "\", not \"" << *description << "\"";
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "nothing raised";
}

// The items of a collection as texts, in order.
inline std::vector<std::string> Texts(const Collection& c) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= c.Count(); ++i) out.push_back(c.Item(i).ToString());
  return out;
}

}  // namespace Toolbox37::testsupport
