// The address texts of SICL sessions: an interface name (letters and underscores) followed by the board number,
// and for a device a comma and its address 0 to 31 ("gpib0", "gpib2,7").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gpib/Export.h"

namespace GpibBridge15::sicl {

struct Address {
  std::string interfaceName;
  int board = 0;
  int device = -1;  // -1: the interface itself
};

inline constexpr int kMaxBoard = 99999;
inline constexpr int kMaxDevice = 31;

GPIBBRIDGE15_API std::optional<Address> ParseAddress(std::string_view text);

}  // namespace GpibBridge15::sicl
