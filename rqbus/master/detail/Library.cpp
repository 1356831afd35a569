/*
 * Keeps the point-to-point flag in a function-local static, created false on first use.
 */
#include "rqbus/master/detail/Library.h"

namespace RQBusM45::detail {

bool& PointToPointFlag() {
  static bool flag = false;
  return flag;
}

}  // namespace RQBusM45::detail
