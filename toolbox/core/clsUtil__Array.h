// Counting and sorting of one-dimensional arrays, in place and ascending.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Array {
 public:
  explicit clsUtil__Array(HelperKey) {}

  // Bubble sort with the platform's comparison of variant values (texts by character code).
  void BubleSort(Variant& Array_IO);
  // Upper bound - lower bound + 1 (0 without elements); error 10000 "No array!" for anything else.
  int32_t NumberOfElements(const Variant& Array_I);
  // Bubble sort ignoring case; texts equal after upper-casing keep their order.
  void BubleSort_String(std::vector<std::string>& Array_IO);
  // Quicksort ignoring case of the elements Low_I..High_I (0-based indices), random pivot.
  void QuickSort_String(std::vector<std::string>& Array_IO, int32_t Low_I, int32_t High_I);
};

}  // namespace Toolbox37
