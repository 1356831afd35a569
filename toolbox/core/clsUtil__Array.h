#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Array {
 public:
  explicit clsUtil__Array(HelperKey) {}
};

}  // namespace Toolbox37
