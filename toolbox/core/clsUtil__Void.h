/*
 * Declares a helper for discontinued members, created with a HelperKey like the other helpers.
 */
#pragma once

#include <string>

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

// Discontinued members.
class TOOLBOX37_API clsUtil__Void {
 public:
  explicit clsUtil__Void(HelperKey) {}
  std::string zzzzzUdgåetY30404_ResolvePath(std::string& Path_I);
};

}  // namespace Toolbox37
