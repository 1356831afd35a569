#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__MarineSpecFunc {
 public:
  explicit clsUtil__MarineSpecFunc(HelperKey) {}
};

}  // namespace Toolbox37
