// The tester's own error: 20000, with "SW-Err " and six digits for internal faults.
#pragma once

#include <cstdint>
#include <string>

namespace RZ5KTest {

inline constexpr int32_t kTesterError = 20000;

// Raises 20000 with the text "SW-Err " + digits (and the source, mostly none).
[[noreturn]] void RaiseSwErr(const std::string& digits, const std::string& source = "");

}  // namespace RZ5KTest
