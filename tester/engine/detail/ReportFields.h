// The checks of the report data form's fields and the safe form of a device ID inside a report file name. Free of
// widgets, so the fuzz harness builds them alone.
#pragma once

#include <string>
#include <string_view>

namespace RZ5KTest::detail {

// The device ID as the two boxes give it joined: "XXXXXXXX" (any case), or eight characters whose leading numbers
// give a year 90..99 or 0..20 (characters 1-2), a week 1..53 (3-4) and a serial number 1..9999 (5-8).
// Surrounding spaces are removed first.
bool IsValidDeviceID(std::string_view joined);
// Eleven characters after removing the surrounding spaces (the check digit is not verified).
bool IsValidContainerID(std::string_view joined);
// At least two characters after removing the surrounding spaces, and not holding "<required>".
bool IsValidDealerName(std::string_view text);

// A device ID as it may stand in a report file name: "/", "\" and control characters become "_" (valid IDs are
// unchanged), so the name cannot leave its folder.
std::string ReportNamePart(std::string_view deviceId);

}  // namespace RZ5KTest::detail
