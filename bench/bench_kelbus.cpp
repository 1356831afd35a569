// Kelbus cycles against the simulated slaves over a pseudo-terminal at 19200 baud with the default settings: one
// command of 10 bytes and one token fetching a reply of 10 bytes per iteration. Reported: cycles per second, the
// ratio of the measured time of the pair to the protocol's own minimum (its mandated pauses plus the character
// times of every byte sent and received), and the processor time per cycle of the driver's thread and of the
// whole process (the simulator's thread included).
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/Main.h"
#include "sim/TestPortMap.h"
#include "sim/kelbus/PtyTransport.h"
#include "toolbox/core/Hooks.h"

namespace {

using namespace Kelbus55;

double CpuSeconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The protocol's minimum of a command of n bytes and a token with a reply of m bytes, in microseconds, from the
// settings the driver was given (every time in character periods of 521 us at 19200 baud; Tfr 520.83333 us).
// With received = false the character times of the bytes the slave sends are left out: a pseudo-terminal carries
// them in microseconds, so that is the least a cycle over it can take.
double MinimumPairUs(const clsDriver& d, int n, int m, bool received = true) {
  auto s = [&](cdrb_SettingID id) { return static_cast<double>(d.Setting(id)); };
  const double r = received ? 1.0 : 0.0;
  const double sync = s(cdrb_Tstartsyncmin_) + 2 * (1 + s(cdrb_Tdelaymin_));
  // Command: Tss, SYNC, call block, answer block, Tst, message and CRC16, acknowledge.
  const double command = sync + 3 + 2 * r + s(cdrb_Tstartmin_) + (n + 2) + 1 * r;
  // Token: Tss, SYNC, call block, answer block, Tst + acknowledge, message and CRC16, Tst + acknowledge,
  // bus-free byte; then Tfr.
  const double token =
      sync + 3 + 2 * r + (s(cdrb_Tstartmin_) + 1) + (m + 2) * r + (s(cdrb_Tstartmin_) + 1) + 1 * r;
  return (command + token) * 521.0 + s(cdrb_Tfreemin_) * 520.83333;
}

void BM_KelbusCommandAndTokenOverPty(benchmark::State& state) {
  Toolbox37::hooks::SetMsgBoxHandler([](const Toolbox37::hooks::MsgBoxRequest& r) {
    return Toolbox37::hooks::DefaultAnswer(r.Style);
  });
  detail::SetFixedReceiveTimerTicks(380000);
  sim::TestPortMap ports;
  KelbusSim::BusSim slaves;
  slaves.AddSlave(1);
  slaves.OnCommand([](KelbusSim::BusSim& sim, int32_t slave, const std::vector<uint8_t>& m) {
    sim.QueueReply(slave, m);
  });
  KelbusSim::PtyTransport pty(slaves);
  ports.Serial(1, pty.SlavePath());

  Main main;
  clsDriver& d = *main.Driver();
  d.QuerySetting.Connect([&d](cdrb_SettingID id, const std::string&, Toolbox37::Variant& v) {
    v = d.Info(cdra_Misc_DefaultSettings_, id);
  });
  d.Initialize();
  d.LineMode(cdri_RS232_);
  d.BaudRate(19200);
  d.ComPort(1);
  d.SlaveAddress(1);
  d.Open_(true);

  const int n = 10;
  std::vector<uint8_t> tx(n + 2, 0x5A), rx(258);
  int32_t received = 0;
  int64_t failures = 0;
  const double thread0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double wall0 = CpuSeconds(CLOCK_MONOTONIC);
  for (auto _ : state) {
    if (d.TransmCommand(tx, n) != 0) ++failures;
    if (d.TransmToken(rx, received) != 0) ++failures;
  }
  const double wall = CpuSeconds(CLOCK_MONOTONIC) - wall0;
  const double pairs = static_cast<double>(state.iterations());
  const double cycles = 2.0 * pairs;
  const double threadCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
  const double processCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
  d.Open_(false);
  detail::SetFixedReceiveTimerTicks(0);

  const double pairUs = wall / pairs * 1e6;
  state.counters["cycles_per_s"] = cycles / wall;
  state.counters["pair_us"] = pairUs;
  state.counters["minimum_pair_us"] = MinimumPairUs(d, n, n);
  state.counters["ratio_to_minimum"] = pairUs / MinimumPairUs(d, n, n);
  state.counters["ratio_to_pty_minimum"] = pairUs / MinimumPairUs(d, n, n, false);
  state.counters["failed_cycles"] = static_cast<double>(failures);
  state.counters["driver_cpu_us_per_cycle"] = threadCpu / cycles * 1e6;
  state.counters["process_cpu_us_per_cycle"] = processCpu / cycles * 1e6;
}
BENCHMARK(BM_KelbusCommandAndTokenOverPty)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
