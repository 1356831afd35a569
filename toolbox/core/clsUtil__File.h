#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__File {
 public:
  explicit clsUtil__File(HelperKey) {}
};

}  // namespace Toolbox37
