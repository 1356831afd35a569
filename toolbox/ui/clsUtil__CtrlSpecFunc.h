#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__CtrlSpecFunc {
 public:
  explicit clsUtil__CtrlSpecFunc(HelperKey) {}
};

}  // namespace Toolbox37
