// Start to main window: SubMain with "/NoSplash" on the make run configuration, the bus on the simulated controller
// (its test kit plugged in) over a pseudo-terminal, the receive-timer calibration fixed (its ~2 s at every port
// opening is the driver's own and not measured here). Timed: SubMain until it returns, which is the end of Active_
// plus the first-run check and the dealer-name check (both with nothing to do here). Goal: below 0.5 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "kelbus/driver/DriverState.h"
#include "sim/TestPortMap.h"
#include "sim/kelbus/PtyTransport.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/ShellApp.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frm__Main.h"
#include "tester/shell/modToolbox37__Common.h"
#include "tester/shell/mod__Main.h"
#include "tester/testsupport/RunFolder.h"

namespace {

void BM_SubMainToMainWindow(benchmark::State& state) {
  QTemporaryDir run, runtime;
  RZ5KTest::testsupport::PrepareRunFolder(run.path().toStdString());
  setenv("RZ5KTEST_APP_DIR", run.path().toLocal8Bit().constData(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
  RZ5KTest::SetCommandLine("/NoSplash");
  RZ5KTest::SetProcessEnd([](RZ5KTest::AppExitStatus) { std::abort(); });  // a refused start is a broken bench
  Kelbus55::detail::SetFixedReceiveTimerTicks(1000);

  RZ5KTest::testsupport::RunController sim;
  KelbusSim::PtyTransport pty(sim.bus);
  sim::TestPortMap ports;
  ports.Serial(1, pty.SlavePath());

  for (auto _ : state) {
    RZ5KTest::SubMain();
    state.PauseTiming();
    RZ5KTest::ProgramMainWindow().Active_(false);
    RZ5KTest::ReleaseInstanceLock();
    RZ5KTest::ResetShellMainAppForTest();
    state.ResumeTiming();
  }
  Kelbus55::detail::SetFixedReceiveTimerTicks(0);
}
BENCHMARK(BM_SubMainToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
