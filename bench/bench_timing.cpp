// Checksum throughput and the accuracy of microsecond waits on the real clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil_PrecisionTimer.h"
#include "toolbox/core/clsUtil__Math.h"
#include "toolbox/core/clsUtil__Timer.h"

namespace {

using namespace Toolbox37;

// A client's library object: constructing it sets the library-wide performance-counter flag, so
// PrecisionDelay runs on the counter.
Utl& Library() {
  static Utl utl;
  static const bool initialized = (utl.Initialize_ComLibrary(), true);
  (void)initialized;
  return utl;
}

std::vector<uint8_t> RandomBytes(size_t n) {
  std::mt19937 rng(7);
  std::vector<uint8_t> b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// Throughput of one checksum member over state.range(0) random bytes.
template <class Member>
void Throughput(benchmark::State& state, Member member) {
  auto data = RandomBytes(static_cast<size_t>(state.range(0)));
  const clsUtil__Math& math = *Library().Math();
  auto n = static_cast<int32_t>(data.size());
  for (auto _ : state) benchmark::DoNotOptimize((math.*member)(data, n));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}

void BM_CRC16Fast(benchmark::State& state) { Throughput(state, &clsUtil__Math::CRC16Fast); }
BENCHMARK(BM_CRC16Fast)->Arg(257)->Arg(64 * 1024);

void BM_CRC8(benchmark::State& state) { Throughput(state, &clsUtil__Math::CRC8); }
BENCHMARK(BM_CRC8)->Arg(2)->Arg(64 * 1024);

// Requested against actual duration of PrecisionDelay, measured with the stopwatch: the counters
// give the median and the worst overshoot in microseconds, the label whether the median meets the goal.
void BM_PrecisionDelayOvershoot(benchmark::State& state) {
  auto& timer = *Library().Tmr();
  const auto requested = static_cast<float>(state.range(0));
  clsUtil_PrecisionTimer watch;
  std::vector<double> overshoot;
  for (auto _ : state) {
    watch.Start();
    timer.PrecisionDelay(requested);
    overshoot.push_back(watch.Elapsed().ToDouble() - requested);
  }
  std::sort(overshoot.begin(), overshoot.end());
  state.counters["requested_us"] = requested;
  state.counters["median_overshoot_us"] = overshoot[overshoot.size() / 2];
  state.counters["worst_overshoot_us"] = overshoot.back();
  state.counters["least_overshoot_us"] = overshoot.front();
  // The goal: a median overshoot below 5 us.
  state.SetLabel(overshoot[overshoot.size() / 2] < 5.0 ? "median within the 5 us goal"
                                                       : "median above the 5 us goal");
}
BENCHMARK(BM_PrecisionDelayOvershoot)->Arg(100)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrecisionDelayOvershoot)->Arg(1000)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrecisionDelayOvershoot)->Arg(50000)->Iterations(40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
