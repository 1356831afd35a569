// Running statistics of the numbers added: count, sum, average, minimum, maximum.
#pragma once

#include <cstdint>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_NumPool {
 public:
  // The start values of minimum and maximum: the doubles nearest to +/-1.79769313486231E+308.
  static constexpr double StartMinimum = 1.79769313486231E+308;
  static constexpr double StartMaximum = -1.79769313486231E+308;

  // Converts first (a value that is no number raises type mismatch and changes nothing), then adds.
  void AddValue(const Variant& Value_I);
  void Clear();
  int32_t Count() const { return count_; }
  // Sum / count; with no values the division 0 / 0 raises the platform's overflow error.
  Variant Average() const;
  Variant Minimum() const { return Variant(minimum_); }
  double Sum() const { return sum_; }
  Variant Maximum() const { return Variant(maximum_); }

 private:
  double sum_ = 0;
  int32_t count_ = 0;
  double minimum_ = StartMinimum;
  double maximum_ = StartMaximum;
};

}  // namespace Toolbox37
