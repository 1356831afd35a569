#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Form {
 public:
  explicit clsUtil__Form(HelperKey) {}
};

}  // namespace Toolbox37
