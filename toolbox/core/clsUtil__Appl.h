#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Appl {
 public:
  explicit clsUtil__Appl(HelperKey) {}
};

}  // namespace Toolbox37
