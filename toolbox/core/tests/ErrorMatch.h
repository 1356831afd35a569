// Checks that a call raises the library's Error with the expected number, source and description.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "toolbox/core/Error.h"

namespace Toolbox37::test {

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
      return ::testing::AssertionFailure() << "description \"" << e.Description() << "\", not \"" << *description
                                           << "\"";
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "nothing raised";
}

}  // namespace Toolbox37::test
