#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Timer {
 public:
  explicit clsUtil__Timer(HelperKey) {}
};

}  // namespace Toolbox37
