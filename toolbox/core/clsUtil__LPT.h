#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__LPT {
 public:
  explicit clsUtil__LPT(HelperKey) {}
};

}  // namespace Toolbox37
