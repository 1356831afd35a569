#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Sound {
 public:
  explicit clsUtil__Sound(HelperKey) {}
};

}  // namespace Toolbox37
