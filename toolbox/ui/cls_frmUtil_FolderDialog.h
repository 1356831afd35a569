#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_FolderDialog {
 public:
  cls_frmUtil_FolderDialog() = default;
};

}  // namespace Toolbox37
