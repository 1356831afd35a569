#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__DateAndTime {
 public:
  explicit clsUtil__DateAndTime(HelperKey) {}
};

}  // namespace Toolbox37
