// Wall time of the relay board's power steps (low-power relays and the whole high-power relay test of a healthy
// standard unit, well over 100 s of nominal time) judged by the real test language on the virtual clock with the
// simulated controller and kit.
#include <benchmark/benchmark.h>

#include "tester/common/TesterTime.h"
#include "tester/sequences/RelayboardPowerSteps.h"
#include "tester/sequences/tests/JudgedPowerRun.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;

void BM_HealthyPowerSteps(benchmark::State& state) {
  for (auto _ : state) {
    JudgedPowerRun run;
    run.Open();
    const double start = Timer();
    int32_t result = -1;
    TestLowPowerRelaysAndKlixon(result);
    TestHighPowerRelays(1, [](const std::string&, float, int32_t& code, int32_t& r) { code = 0, r = 0; }, result);
    state.counters["nominal_s"] = Timer() - start;
    run.Close();
    if (result != 0 || !run.Failed().empty() || run.Items().size() != 38)
      state.SkipWithError("the healthy run failed an item");
  }
}
BENCHMARK(BM_HealthyPowerSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
