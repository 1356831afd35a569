#pragma once

#include <cstdint>
#include <string>

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

// One port of the port list, as clsUtil__Comm::GetPortInfo returns it (created by the library only).
class TOOLBOX37_API cls__PortInfo {
 public:
  explicit cls__PortInfo(HelperKey) {}

  std::string str_PortName;
  std::string str_PortDescription;
  int32_t lng_PortType = 0;
  std::string str_PortTypeDescription;
  std::string str_MonitorName;
};

}  // namespace Toolbox37
