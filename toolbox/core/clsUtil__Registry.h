#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Registry {
 public:
  explicit clsUtil__Registry(HelperKey) {}
};

}  // namespace Toolbox37
