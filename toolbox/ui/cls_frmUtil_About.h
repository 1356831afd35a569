#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_About {
 public:
  cls_frmUtil_About() = default;
};

}  // namespace Toolbox37
