#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Font {
 public:
  explicit clsUtil__Font(HelperKey) {}
};

}  // namespace Toolbox37
