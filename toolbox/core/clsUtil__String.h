#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__String {
 public:
  explicit clsUtil__String(HelperKey) {}
};

}  // namespace Toolbox37
