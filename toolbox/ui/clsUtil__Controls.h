#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Controls {
 public:
  explicit clsUtil__Controls(HelperKey) {}
};

}  // namespace Toolbox37
