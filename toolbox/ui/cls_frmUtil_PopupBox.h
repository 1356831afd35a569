#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_PopupBox {
 public:
  cls_frmUtil_PopupBox() = default;
};

}  // namespace Toolbox37
