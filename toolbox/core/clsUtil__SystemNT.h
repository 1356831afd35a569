#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__SystemNT {
 public:
  explicit clsUtil__SystemNT(HelperKey) {}
};

}  // namespace Toolbox37
