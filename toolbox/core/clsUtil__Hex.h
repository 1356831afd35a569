#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Hex {
 public:
  explicit clsUtil__Hex(HelperKey) {}
};

}  // namespace Toolbox37
