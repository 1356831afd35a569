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

// Each pass draws a random pivot and splits the range in three: the texts below the pivot, the texts equal to it
// (case ignored), gathered in the middle and left where they are, and the texts above it. The smaller outer part
// is sorted by a call, the larger one by the next pass, so the calls nest at most about log2 n deep, and a list of
// many equal texts takes one pass per distinct text instead of one per element.
void clsUtil__Array::QuickSort_String(std::vector<std::string>& Array_IO, int32_t Low_I, int32_t High_I) {
  if (Array_IO.empty() || Low_I >= High_I) return;
  if (Low_I < 0 || static_cast<size_t>(High_I) >= Array_IO.size())
    RaisePlatform(errSubscriptOutOfRange, "QuickSort_String");
  auto at = [&Array_IO](int64_t i) -> std::string& { return Array_IO[static_cast<size_t>(i)]; };
  int64_t low = Low_I, high = High_I;
  while (low < high) {
    if (high - low == 1) {
      if (cp1252::CompareIgnoreCase(at(low), at(high)) > 0) std::swap(at(low), at(high));
      return;
    }
    const auto r = static_cast<int64_t>(std::nearbyint(static_cast<double>(high - low) * nextRandom() + static_cast<double>(low)));
    std::swap(at(r), at(high));
    const std::string pivot = at(high);
    // low..less-1 below the pivot, less..i-1 equal to it, more+1..high above it; i..more not yet looked at.
    int64_t less = low, i = low, more = high;
    while (i <= more) {
      const int order = cp1252::CompareIgnoreCase(at(i), pivot);
      if (order < 0) std::swap(at(less++), at(i++));
      else if (order > 0) std::swap(at(i), at(more--));
      else ++i;
    }
    if (less - low < high - more) {
      QuickSort_String(Array_IO, static_cast<int32_t>(low), static_cast<int32_t>(less - 1));
      low = more + 1;
    } else {
      QuickSort_String(Array_IO, static_cast<int32_t>(more + 1), static_cast<int32_t>(high));
      high = less - 1;
    }
  }
}

}  // namespace Toolbox37
