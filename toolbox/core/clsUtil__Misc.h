#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Misc {
 public:
  explicit clsUtil__Misc(HelperKey) {}
};

}  // namespace Toolbox37
