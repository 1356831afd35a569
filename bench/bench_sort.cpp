// The case-ignoring quicksort of the utility library on 100,000 texts: all distinct, all equal, all equal but for
// case, and a few values repeated many times. Lists of equal texts take no longer than distinct ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Array.h"

namespace {

using namespace Toolbox37;
using Texts = std::vector<std::string>;

constexpr size_t kCount = 100000;

Texts Distinct() {
  Texts texts;
  for (size_t i = 0; i < kCount; ++i) texts.push_back("Text " + std::to_string(i));
  std::shuffle(texts.begin(), texts.end(), std::mt19937(7));
  return texts;
}

Texts Equal() { return Texts(kCount, "Text"); }

Texts AlternatingCase() {
  Texts texts;
  for (size_t i = 0; i < kCount; ++i) texts.push_back(i % 2 ? "AB" : "ab");
  return texts;
}

Texts FewValues() {
  Texts texts;
  std::mt19937 rng(7);
  for (size_t i = 0; i < kCount; ++i) texts.push_back("Value " + std::to_string(rng() % 10));
  return texts;
}

void Sort(benchmark::State& state, Texts (*make)()) {
  static Utl utl;
  const Texts given = make();
  for (auto _ : state) {
    state.PauseTiming();
    Texts texts = given;
    state.ResumeTiming();
    utl.Arr()->QuickSort_String(texts, 0, static_cast<int32_t>(texts.size()) - 1);
    benchmark::DoNotOptimize(texts.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

BENCHMARK_CAPTURE(Sort, Distinct, Distinct)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sort, Equal, Equal)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sort, AlternatingCase, AlternatingCase)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sort, TenValues, FewValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
