// What the test language's members share: the run control and the command set of the application context, the
// names of the digital outputs and inputs, the analog rows with their controller channels and conversions, the
// texts of the response options and of the actions.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tester/common/ITestLanguage.h"
#include "tester/engine/cls_TestLanguage.h"

namespace RZ5KTest {
class clsShareTlgRZ5KCtrl_V550;
class cls_Test_Main;
}

namespace RZ5KTest::detail {

// MainApp()'s run control and command set; 91 (object not set) while absent.
cls_Test_Main& RunControl();
clsShareTlgRZ5KCtrl_V550& CommandSet();

inline constexpr std::array<std::string_view, kDigitalOutputCount> kOutputNames{
    "A0", "A1", "A2", "A3", "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "C1", "C2", "C3", "D6", "D7", "HO3"};

inline constexpr std::array<std::string_view, din_Count> kDigitalInputNames{"D0",  "D1",  "D2",  "D3", "D4",
                                                                           "HI0", "HI1", "HI2", "HI3"};

// Conversions of the command set's analog values.
inline constexpr int32_t kMillivolts = 2;
inline constexpr int32_t kHundredthsCelsius = 3;

struct AnalogRow {
  std::string_view name;
  int32_t channel;
  int32_t conversion;
};
// MUX1 lies on the higher controller channels, MUX2 on the lower ones.
inline constexpr std::array<AnalogRow, ain_Count> kAnalogRows{{
    {"AIN0", 0, kMillivolts},     {"AIN1", 1, kMillivolts},     {"AIN2", 2, kMillivolts},
    {"AIN3", 3, kMillivolts},     {"AIN4", 4, kMillivolts},     {"AIN5", 5, kMillivolts},
    {"MUX1-0", 14, kMillivolts},  {"MUX1-1", 15, kMillivolts},  {"MUX1-2", 16, kMillivolts},
    {"MUX1-3", 17, kMillivolts},  {"MUX1-4", 18, kMillivolts},  {"MUX1-5", 19, kMillivolts},
    {"MUX1-6", 20, kMillivolts},  {"MUX1-7", 21, kMillivolts},  {"MUX2-0", 6, kMillivolts},
    {"MUX2-1", 7, kMillivolts},   {"MUX2-2", 8, kMillivolts},   {"MUX2-3", 9, kMillivolts},
    {"MUX2-4", 10, kMillivolts},  {"MUX2-5", 11, kMillivolts},  {"MUX2-6", 12, kMillivolts},
    {"MUX2-7", 13, kMillivolts},  {"PT100-1", 22, kHundredthsCelsius}, {"PT100-2", 23, kHundredthsCelsius},
    {"PT100-3", 24, kHundredthsCelsius}, {"PT100-4", 25, kHundredthsCelsius},
}};

// The text of a response option for the test log; empty for an option without one.
constexpr std::string_view ResponseOptionText(int32_t option) {
  switch (option) {
    case 1: return "End";
    case 3: return "Retry, End";
    case 5: return "Continue, End";
    case 7: return "Retry, Continue, End";
    case 8: return "AutoContinue";
    case 9: return "AutoEnd";
    default: return "";
  }
}

// The text of an action; empty for a code without one.
constexpr std::string_view ActionText(int32_t action) {
  switch (action) {
    case tla_None_: return "<none>";
    case tla_End_: return "End";
    case tla_Retry_: return "Retry";
    case tla_Continue_: return "Continue";
    case tla_Cancel_: return "Cancel";
    case tla_ContinueNoDialog_: return "Continue (no dialog)";
    case tla_EndNoDialog_: return "End (no dialog)";
    case tla_AutoContinueDebug_: return "AutoContinue (debug)";
    case tla_CancelOption_: return "Cancel (option)";
    case tla_CancelProgress_: return "Cancel (progress)";
    default: return "";
  }
}

}  // namespace RZ5KTest::detail
