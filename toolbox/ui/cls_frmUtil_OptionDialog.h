#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_OptionDialog {
 public:
  cls_frmUtil_OptionDialog() = default;
};

}  // namespace Toolbox37
