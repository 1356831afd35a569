#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Math {
 public:
  explicit clsUtil__Math(HelperKey) {}
};

}  // namespace Toolbox37
