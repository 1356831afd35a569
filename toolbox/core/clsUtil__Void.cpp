/*
 * Keeps a discontinued member callable: it ignores its argument and returns nothing useful.
 */
#include "toolbox/core/clsUtil__Void.h"

namespace Toolbox37 {

std::string clsUtil__Void::zzzzzUdgåetY30404_ResolvePath(std::string& /*Path_I*/) { return std::string(); }

}  // namespace Toolbox37
