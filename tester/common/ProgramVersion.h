// The tester program's title and version (the delivered version 7.2.135).
#pragma once

#include <cstdint>

namespace RZ5KTest {

inline constexpr char kAppTitle[] = "RZ-5000 Tester";
inline constexpr int32_t kAppMajor = 7;
inline constexpr int32_t kAppMinor = 2;
inline constexpr int32_t kAppRevision = 135;

}  // namespace RZ5KTest
