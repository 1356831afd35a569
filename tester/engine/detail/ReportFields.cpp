/*
 * Checks the report form's fields on their trimmed text and turns a device ID into a usable file
 * name part.
 */
#include "tester/engine/detail/ReportFields.h"

#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Val.h"

namespace RZ5KTest::detail {

namespace {

bool InRange(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

bool IsValidDeviceID(std::string_view joined) {
  const std::string id = Toolbox37::detail::TrimSpaces(joined);
  // The placeholder must pass before the number checks, since its week would read as 0 and fail.
  if (Toolbox37::cp1252::EqualsIgnoreCase(id, "XXXXXXXX")) return true;
  if (id.size() != 8) return false;
  const std::string_view view(id);
  const double year = Toolbox37::Val(view.substr(0, 2));
  const double week = Toolbox37::Val(view.substr(2, 2));
  const double serial = Toolbox37::Val(view.substr(4, 4));
  // "95120034" gives year 95, week 12 and serial 34 and passes; "21010001" fails because 21 lies
  // between the two year ranges.
  return (InRange(year, 90, 99) || InRange(year, 0, 20)) && InRange(week, 1, 53) && InRange(serial, 1, 9999);
}

bool IsValidContainerID(std::string_view joined) {
  const std::string id = Toolbox37::detail::TrimSpaces(joined);
  return Toolbox37::cp1252::EqualsIgnoreCase(id, "XXXXXXXXXXX") || id.size() == 11;
}

bool IsValidDealerName(std::string_view text) {
  const std::string name = Toolbox37::detail::TrimSpaces(text);
  return name.find("<required>") == std::string::npos && name.size() >= 2;
}

std::string ReportNamePart(std::string_view deviceId) {
  std::string part(deviceId);
  for (char& c : part) {
    // Where char is signed, bytes from 0x80 up would compare as negative and be replaced like
    // control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) c = '_';
  }
  return part;
}

}  // namespace RZ5KTest::detail
