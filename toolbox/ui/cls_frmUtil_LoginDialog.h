#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_LoginDialog {
 public:
  cls_frmUtil_LoginDialog() = default;
};

}  // namespace Toolbox37
