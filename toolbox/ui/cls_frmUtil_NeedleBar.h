#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_NeedleBar {
 public:
  cls_frmUtil_NeedleBar() = default;
};

}  // namespace Toolbox37
