// Counting and sorting arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/clsUtil__Array.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::Raises;

namespace {

clsUtil__Array& Arr() { return detail::Internal<clsUtil__Array>(); }

using Texts = std::vector<std::string>;

// Turns each item into text so that one EXPECT_EQ can compare a whole result. The lower bound is
// dropped here, so a test that cares about it has to check it separately.
Texts Strings(const Variant& v) {
  Texts out;
  for (const auto& item : v.ToArray().Items) out.push_back(item.ToString());
  return out;
}

}  // namespace

TEST(Array, NumberOfElements) {
  EXPECT_EQ(Arr().NumberOfElements(Variant::FromStrings({"a", "b", "c", "d", "e"}, 1)), 5);
  EXPECT_EQ(Arr().NumberOfElements(Variant(VariantArray{})), 0);
  // The count follows the number of items, not the highest index: two bytes starting at -3 end at
  // -2, and -2 - (-3) + 1 = 2.
  EXPECT_EQ(Arr().NumberOfElements(Variant::FromBytes({1, 2}, -3)), 2);
  // A text is refused like a number or an empty Variant; it does not count as an array of
  // characters.
  for (const Variant& v : {Variant(5), Variant("abc"), Variant()})
    EXPECT_TRUE(Raises([&] { Arr().NumberOfElements(v); }, 10000, "NumberOfElements", "No array!"));
}

TEST(Array, BubleSortComparesVariants) {
  VariantArray numbers;
  numbers.LowerBound = 1;
  // The items have mixed numeric types on purpose: only a comparison by value puts 1.5 between -7
  // and the int16_t 2.
  numbers.Items = {Variant(3), Variant(1.5), Variant(int16_t{2}), Variant(-7)};
  Variant v(numbers);
  Arr().BubleSort(v);
  EXPECT_EQ(v.ToArray().LowerBound, 1);
  std::vector<double> sorted;
  for (const auto& item : v.ToArray().Items) sorted.push_back(item.ToDouble());
  EXPECT_EQ(sorted, (std::vector<double>{-7, 1.5, 2, 3}));

  Variant texts = Variant::FromStrings({"b", "a", "B", "\xE6", "Z"});
  Arr().BubleSort(texts);
  // Codes compare as unsigned bytes: B 0x42, Z 0x5A, a 0x61, b 0x62, then 0xE6. As a signed char,
  // 0xE6 would be negative and come first.
  EXPECT_EQ(Strings(texts), (Texts{"B", "Z", "a", "b", "\xE6"}));  // character codes

  Variant empty{VariantArray{}};
  Arr().BubleSort(empty);
  EXPECT_EQ(Arr().NumberOfElements(empty), 0);
  Variant notArray(5);
  // The source is NumberOfElements although BubleSort was called: the error keeps the name of the
  // method that found the fault.
  EXPECT_TRUE(Raises([&] { Arr().BubleSort(notArray); }, 10000, "NumberOfElements", "No array!"));
}

TEST(Array, BubleSortStringIgnoresCaseAndIsStable) {
  Texts a = {"b", "a", "B"};
  Arr().BubleSort_String(a);
  // "b" and "B" compare equal, so they keep their input order while "a" moves ahead of both.
  EXPECT_EQ(a, (Texts{"a", "b", "B"}));
  a = {"B", "b", "\xC6", "\xE6", "A"};  // AE ligature: upper and lower case are one letter
  Arr().BubleSort_String(a);
  EXPECT_EQ(a, (Texts{"A", "B", "b", "\xC6", "\xE6"}));
  Texts none;
  Arr().BubleSort_String(none);
  EXPECT_TRUE(none.empty());
}

TEST(Array, QuickSortString) {
  Texts a = {"pear", "Apple", "banana"};
  Arr().QuickSort_String(a, 0, 2);
  EXPECT_EQ(a, (Texts{"Apple", "banana", "pear"}));
  a = {"d", "c", "b", "a"};
  Arr().QuickSort_String(a, 1, 2);  // only the range given
  // Positions 1 and 2 swap, while "d" and "a" stay put although they are out of order with their
  // neighbours.
  EXPECT_EQ(a, (Texts{"d", "b", "c", "a"}));
  Arr().QuickSort_String(a, 2, 2);
  EXPECT_EQ(a, (Texts{"d", "b", "c", "a"}));
  // A lower bound above the upper one is an empty range, not an error. Sorting a whole empty list
  // relies on this, since it passes 0 and -1.
  Arr().QuickSort_String(a, 3, 0);
  EXPECT_EQ(a, (Texts{"d", "b", "c", "a"}));
  // Both bounds are inclusive, so with four texts 3 is the last valid index and 4 must raise.
  EXPECT_TRUE(Raises([&] { Arr().QuickSort_String(a, 0, 4); }, errSubscriptOutOfRange));
  EXPECT_TRUE(Raises([&] { Arr().QuickSort_String(a, -1, 2); }, errSubscriptOutOfRange));
}

TEST(Array, QuickSortStringMatchesACaseIgnoringSort) {
  // The fixed seed repeats the same lists on each run, so a failing round can be reproduced.
  std::mt19937 gen(7);
  // Short texts from few letters make duplicates, case variants and empty texts frequent. The
  // highest letter index, 5, leaves out the terminating null of the alphabet.
  std::uniform_int_distribution<int> length(0, 4), letter(0, 5), size(0, 60);
  const char alphabet[] = "aAbBz\xE6";
  for (int round = 0; round < 300; ++round) {
    Texts a(static_cast<size_t>(size(gen)));
    for (auto& s : a)
      for (int k = length(gen); k > 0; --k) s += alphabet[letter(gen)];
    // This order is by byte, so it need not be sorted once case is ignored: "AB" comes before "aa"
    // here but after it when folded.
    if (round % 10 == 0) std::sort(a.begin(), a.end());  // presorted input too
    Texts expected = a;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& x, const std::string& y) { return cp1252::Upper(x) < cp1252::Upper(y); });
    Arr().QuickSort_String(a, 0, static_cast<int32_t>(a.size()) - 1);
    ASSERT_EQ(a.size(), expected.size());
    for (size_t i = 0; i < a.size(); ++i) {
      // Equal after upper-casing may end in either order: compare the folded texts, and the multiset.
      EXPECT_EQ(cp1252::Upper(a[i]), cp1252::Upper(expected[i])) << "round " << round << " at " << i;
    }
    // Sorting both lists by byte shows whether the same texts survived. The folded comparison
    // above would miss a list holding "a" twice instead of "a" and "A".
    std::sort(a.begin(), a.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(a, expected);
  }
}

// Long lists of texts equal ignoring case: each sort runs in a process of its own, so a sort that nests too deep
// ends that process (a failed test) instead of the test run. The child reports 0 for a sorted result holding the
// same texts.
TEST(Array, QuickSortStringOfManyEqualTextsStaysShallow) {
  // In this style the child starts the test program anew and runs this test up to its EXPECT_EXIT,
  // so the cases must be built identically each time.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Large enough that a sort splitting off one text per level would nest about 100000 calls deep.
  constexpr size_t kCount = 100000;
  struct Case {
    const char* what;
    Texts texts;
  } cases[] = {{"equal", Texts(kCount, "x")}, {"alternating case", {}}, {"few distinct among equal", {}}};
  for (size_t i = 0; i < kCount; ++i) cases[1].texts.push_back(i % 2 ? "AB" : "ab");
  // Puts 100 single digits among 99900 copies of "Same"; for example, i = 1000 gives "6", since
  // 1000 % 7 = 6.
  for (size_t i = 0; i < kCount; ++i) cases[2].texts.push_back(i % 1000 == 0 ? std::to_string(i % 7) : "Same");
  for (const Case& c : cases) {
    // The order is checked before std::sort rearranges the result for the comparison with the
    // given texts; the other way round, the check would no longer test QuickSort_String.
    EXPECT_EXIT(
        {
          Texts a = c.texts;
          Arr().QuickSort_String(a, 0, static_cast<int32_t>(a.size()) - 1);
          bool sorted = true;
          for (size_t i = 1; i < a.size(); ++i) sorted = sorted && cp1252::CompareIgnoreCase(a[i - 1], a[i]) <= 0;
          Texts given = c.texts;
          std::sort(a.begin(), a.end());
          std::sort(given.begin(), given.end());
          std::_Exit(sorted && a == given ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
  }
}
