#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_TextDialog {
 public:
  cls_frmUtil_TextDialog() = default;
};

}  // namespace Toolbox37
