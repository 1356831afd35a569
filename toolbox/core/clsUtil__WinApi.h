#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__WinApi {
 public:
  explicit clsUtil__WinApi(HelperKey) {}
};

}  // namespace Toolbox37
