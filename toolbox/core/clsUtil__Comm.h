#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Comm {
 public:
  explicit clsUtil__Comm(HelperKey) {}
};

}  // namespace Toolbox37
