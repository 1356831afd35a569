// A whole healthy controller run (identification, the controller sequence through the test language, the status
// display and the end telegrams) on the simulated controller in the simulated test kit, on the virtual clock.
// Wall time per run is the benchmark's time (goal: under 1 s); the counter "virtual_s" is the run's duration on the
// virtual clock (the bus time of every exchange plus the waits), to set against the nominal run of about 14 s.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "tester/engine/cls_TestLog.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/testsupport/TesterBench.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;

constexpr double kNominalSeconds = 14.0;

void BM_HealthyControllerRun(benchmark::State& state) {
  const auto model = static_cast<int32_t>(state.range(0));
  double virtualSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TesterBenchOptions options;
    options.model = model;
    options.fixture = TestKit::Fixture::ControllerPlugs;
    auto bench = std::make_unique<TesterBench>(options);
    bench->app->factories.Sequence = [](SequenceKind kind) -> std::shared_ptr<ITestSequence> {
      if (kind == seq_Controller_) return std::make_shared<cls_Test_Seq0_Controller>();
      return nullptr;
    };
    bench->UseRunControlModel();
    const int64_t start = bench->sim.clock->Peek();
    state.ResumeTiming();

    bench->ctm.RunTest_(ctt_InUnitTest_Controller_);

    state.PauseTiming();
    virtualSeconds = static_cast<double>(bench->sim.clock->Peek() - start) / 1e9;
    const bool passed = bench->ctm.TestLog_InUnitTest_Controller_Std->Passed_() && bench->op.Transcript().empty();
    bench.reset();
    state.ResumeTiming();
    if (!passed) {
      state.SkipWithError("the healthy run did not pass without prompts");
      break;
    }
  }
  state.counters["virtual_s"] = virtualSeconds;
  state.counters["nominal_s"] = kNominalSeconds;
}
BENCHMARK(BM_HealthyControllerRun)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
