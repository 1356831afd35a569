#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_QuasiModal {
 public:
  cls_frmUtil_QuasiModal() = default;
};

}  // namespace Toolbox37
