#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Screen {
 public:
  explicit clsUtil__Screen(HelperKey) {}
};

}  // namespace Toolbox37
