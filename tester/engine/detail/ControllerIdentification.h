// The controller identification's verdicts and the run's offline texts, shared by the run control and its tests.
#pragma once

#include <cstdint>
#include <string>

namespace RZ5KTest::detail {

enum IdentifyResult : int32_t { kIdentifyContinue = 0, kIdentifyOffline = 1, kIdentifyAbort = 2 };

// The verdict on the model the device information named (1 to 4 continue; 0 and 5 are put to the operator:
// in development mode Yes continues and No aborts, else a warning and abort).
int32_t JudgeControllerModel(int32_t model, bool developmentMode);

// The information text index and the device-information item it is read from, in the reading order.
struct InfoSource {
  int32_t index;
  int32_t item;
};
inline constexpr InfoSource kInfoSources[] = {{1, 6}, {0, 5}, {5, 2}, {6, 9}, {7, 1}, {8, 4}, {2, 10}, {3, 8}, {4, 11}};

// The texts of an offline controller that continues in development mode, index 0 to 8.
inline const std::string kDevelopmentModeInfo[9] = {"(RZ-5000)", "",         "?",        "",        "",
                                                    "0000-0000", "XXXX0000000", "00000000", "00000000"};
inline constexpr int32_t kDevelopmentModeModel = 2;

}  // namespace RZ5KTest::detail
