#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Conv {
 public:
  explicit clsUtil__Conv(HelperKey) {}
};

}  // namespace Toolbox37
