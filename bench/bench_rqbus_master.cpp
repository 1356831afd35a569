// CPU time the RQ-Bus master spends while Execute waits for a silent slave: point-to-point at 1200 baud, so each
// operation waits out the whole reply limit (5 x 291.7 ms = 1.46 s) on a pseudo-terminal. The counter gives the
// caller thread's CPU seconds per second of waiting; the label whether it meets the goal of at most 30 %.
#include <benchmark/benchmark.h>

#include <ctime>

#include "rqbus/master/Main.h"
#include "sim/TestPortMap.h"
#include "sim/rqbus/RqbusPty.h"

namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_ExecuteWaitingCpuShare(benchmark::State& state) {
  RqbusSim::SlaveSim slave;  // no slave address: nothing ever answers
  RqbusSim::PtyTransport transport(slave);
  sim::TestPortMap map;
  map.Serial(2, transport.SlavePath());
  RQBusM45::Main master;
  auto& setup = *master.Setup();
  auto& msg = *master.Message();
  setup.Port(2);
  setup.BaudRate(RQBusM45::cmsb_1200_);
  setup.LineMode(RQBusM45::cmsa_RS232_);
  setup.PointToPoint(true);
  setup.Open_(true);
  msg.ToAddress(5);
  msg.DataProtocol(RQBusM45::cmeg_None_);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpuSeconds(), w0 = WallSeconds();
    msg.Execute(RQBusM45::cmea_CommandAndReply_);
    cpu += ThreadCpuSeconds() - c0;
    wall += WallSeconds() - w0;
  }
  setup.Open_(false);
  const double share = wall > 0 ? cpu / wall : 0;
  state.counters["cpu_per_wait_s"] = share;
  state.SetLabel(share <= 0.30 ? "goal met (<= 30 %)" : "goal missed (> 30 %)");
}
BENCHMARK(BM_ExecuteWaitingCpuShare)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
