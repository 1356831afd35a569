#include "toolbox/core/clsUtil__Array.h"

#include <cmath>
#include <random>
#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"

namespace Toolbox37 {
namespace {

// The pseudo-random numbers of the pivot choice: one process-wide generator, never seeded by the library,
// so every run of a program sees the same sequence.
double nextRandom() {
  static std::minstd_rand generator;
  return static_cast<double>(generator() - std::minstd_rand::min()) /
         (static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min()) + 1.0);
}

}  // namespace

void clsUtil__Array::BubleSort(Variant& Array_IO) {
  if (NumberOfElements(Array_IO) == 0) return;
  auto& items = Array_IO.ToArray().Items;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t i = 1; i < items.size(); ++i) {
      if (CompareVariants(items[i - 1], items[i]) == 1) {
        std::swap(items[i - 1], items[i]);
        swapped = true;
      }
    }
  }
}

int32_t clsUtil__Array::NumberOfElements(const Variant& Array_I) {
  if (!Array_I.IsArray()) Raise(LibError, "NumberOfElements", "No array!");
  return static_cast<int32_t>(Array_I.ToArray().Items.size());
}

void clsUtil__Array::BubleSort_String(std::vector<std::string>& Array_IO) {
  std::vector<std::string> keys;
  keys.reserve(Array_IO.size());
  for (const auto& s : Array_IO) keys.push_back(cp1252::Upper(s));
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t i = 1; i < Array_IO.size(); ++i) {
      if (keys[i - 1] > keys[i]) {
        std::swap(keys[i - 1], keys[i]);
        std::swap(Array_IO[i - 1], Array_IO[i]);
        swapped = true;
      }
    }
  }
}

void clsUtil__Array::QuickSort_String(std::vector<std::string>& Array_IO, int32_t Low_I, int32_t High_I) {
  if (Array_IO.empty() || Low_I >= High_I) return;
  if (Low_I < 0 || static_cast<size_t>(High_I) >= Array_IO.size())
    RaisePlatform(errSubscriptOutOfRange, "QuickSort_String");
  auto upper = [&Array_IO](int32_t i) { return cp1252::Upper(Array_IO[static_cast<size_t>(i)]); };
  auto swap = [&Array_IO](int32_t a, int32_t b) {
    std::swap(Array_IO[static_cast<size_t>(a)], Array_IO[static_cast<size_t>(b)]);
  };
  if (High_I - Low_I == 1) {
    if (upper(Low_I) > upper(High_I)) swap(Low_I, High_I);
    return;
  }
  auto r = static_cast<int32_t>(std::nearbyint((High_I - Low_I) * nextRandom() + Low_I));
  swap(r, High_I);
  const std::string pivot = upper(High_I);
  int32_t i = Low_I, j = High_I;
  do {
    while (i < j && upper(i) <= pivot) ++i;
    while (j > i && upper(j) >= pivot) --j;
    if (i < j) swap(i, j);
  } while (i < j);
  swap(i, High_I);
  if (i - Low_I < High_I - i) {
    QuickSort_String(Array_IO, Low_I, i - 1);
    QuickSort_String(Array_IO, i + 1, High_I);
  } else {
    QuickSort_String(Array_IO, i + 1, High_I);
    QuickSort_String(Array_IO, Low_I, i - 1);
  }
}

}  // namespace Toolbox37
