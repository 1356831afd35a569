#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_ProgressBar {
 public:
  cls_frmUtil_ProgressBar() = default;
};

}  // namespace Toolbox37
