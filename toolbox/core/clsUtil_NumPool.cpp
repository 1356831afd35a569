/*
 * Folds each number into running totals, so the values themselves are not kept.
 */
#include "toolbox/core/clsUtil_NumPool.h"

#include "toolbox/core/Error.h"

namespace Toolbox37 {

void clsUtil_NumPool::AddValue(const Variant& Value_I) {
  const double v = Value_I.ToDouble();
  sum_ = v + sum_;
  // Two separate tests, because the first value must replace both start values: after a single 5,
  // minimum and maximum are both 5.
  if (v > maximum_) maximum_ = v;
  if (v < minimum_) minimum_ = v;
  ++count_;
}

void clsUtil_NumPool::Clear() {
  sum_ = 0;
  count_ = 0;
  minimum_ = StartMinimum;
  maximum_ = StartMaximum;
}

Variant clsUtil_NumPool::Average() const {
  if (count_ == 0) RaisePlatform(errOverflow, "Average");  // 0 / 0
  return Variant(sum_ / count_);
}

}  // namespace Toolbox37
