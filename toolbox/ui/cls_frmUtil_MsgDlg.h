#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_MsgDlg {
 public:
  cls_frmUtil_MsgDlg() = default;
};

}  // namespace Toolbox37
