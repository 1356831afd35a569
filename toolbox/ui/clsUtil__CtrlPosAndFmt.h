#pragma once

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__CtrlPosAndFmt {
 public:
  explicit clsUtil__CtrlPosAndFmt(HelperKey) {}
};

}  // namespace Toolbox37
