// kelbus-sim: a simulated controller on a pseudo-terminal, for trying the tester by hand. It runs the whole
// simulated controller: the Kelbus slave (link layer), the message system and the controller model with the
// identity of a controller model 1 to 5. The first line of its output is the device path (point the tester's port
// map at it); with --trace it then prints one line per decoded cycle. It runs until interrupted (SIGINT, SIGTERM)
// and keeps only the latest entries of its traces and logs, so it can answer the tester's polls for days.
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "sim/OptionNumber.h"
#include "sim/controller/ControllerModel.h"
#include "sim/controller/MessageLayer.h"
#include "sim/kelbus/BusSim.h"
#include "sim/kelbus/PtyTransport.h"
#include "sim/testkit/TestKit.h"
#include "toolbox/core/clsUtil__Hex.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: kelbus-sim [--model N] [--testkit controller|relayboard [--kit NAME=VALUE]...] [--address S]\n"
               "                  [--crc-scheme 0|1] [--master M] [--resync-ms T] [--trace]\n"
               "  --model N       the controller model whose identity the controller shows (1..5, default 2)\n"
               "  --testkit F     plug the controller into the test kit's fixture: the controller test plugs or the\n"
               "                  relay board (a healthy controller with a tester-friendly identity)\n"
               "  --kit K=V       set a knob of the relay board's power side (repeatable), for example\n"
               "                  supply=100,60,100  current.heater=100,100,125  relay.condensor=welded\n"
               "                  pole-welded=heater:2  open-delay.phase-1=9  phase-relay-delay=8,8  zero-leak=60\n"
               "                  open=condensor:1  weak=heater:2  fuse-blown=2  unit=vfd  site=bench-new\n"
               "  --address S     the controller's bus address (0..127, default 1)\n"
               "  --crc-scheme N  CRC8 scheme of call and answer blocks (0 or 1, default 0)\n"
               "  --master M      the master's bus address (0..127, default 126)\n"
               "  --resync-ms T   a cycle left waiting for the master longer than T ms is given up (1..60000,\n"
               "                  default 100)\n"
               "  --trace         print every decoded cycle\n"
               "Prints the pseudo-terminal's path on the first line and runs until interrupted.\n");
}

// "00 0F FF": the bytes in hexadecimal, separated by blanks.
std::string Hex(const std::vector<uint8_t>& bytes) {
  auto& hex = Toolbox37::detail::Internal<Toolbox37::clsUtil__Hex>();
  std::string s;
  for (uint8_t v : bytes) s += (s.empty() ? "" : " ") + hex.Byte2Hex(v);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int model = 2, address = 1, scheme = 0, master = 126, resyncMs = 0;
  bool trace = false;
  std::optional<TestKit::Fixture> fixture;
  TestKit::Knobs knobs;
  bool knobsSet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A number is decimal digits only: no blanks, no sign, not empty.
    auto value = [&](int lo, int hi) {
      const std::optional<long> v = sim::OptionNumber(i + 1 < argc ? argv[++i] : "", lo, hi);
      if (!v) {
        Usage(stderr);
        std::exit(2);
      }
      return static_cast<int>(*v);
    };
    if (a == "--model") {
      model = value(1, 5);
    } else if (a == "--address") {
      address = value(0, 127);
    } else if (a == "--crc-scheme") {
      scheme = value(0, 1);
    } else if (a == "--master") {
      master = value(0, 127);
    } else if (a == "--resync-ms") {
      resyncMs = value(1, 60000);
    } else if (a == "--testkit") {
      const std::string f = i + 1 < argc ? argv[++i] : "";
      if (f != "controller" && f != "relayboard") {
        Usage(stderr);
        return 2;
      }
      fixture = f == "controller" ? TestKit::Fixture::ControllerPlugs : TestKit::Fixture::RelayBoard;
    } else if (a == "--kit") {
      std::string error = "missing NAME=VALUE";
      if (i + 1 >= argc || !TestKit::SetPowerKnob(knobs.power, argv[++i], error)) {
        std::fprintf(stderr, "kelbus-sim: --kit: %s\n", error.c_str());
        return 2;
      }
      knobsSet = true;
    } else if (a == "--trace") {
      trace = true;
    } else if (a == "--help") {
      Usage(stdout);
      return 0;
    } else {
      Usage(stderr);
      return 2;
    }
  }

  if (knobsSet && fixture != TestKit::Fixture::RelayBoard) {
    std::fprintf(stderr, "kelbus-sim: --kit needs --testkit relayboard\n");
    return 2;
  }

  // Installed before the path is printed: whoever reads the path may stop the simulator at once.
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  KelbusSim::BusSim bus(scheme, master);
  if (resyncMs > 0) bus.ResyncNs(int64_t{resyncMs} * 1'000'000);
  ControllerSim::MessageLayer layer(bus, address);
  ControllerSim::ControllerModel controller;
  controller.Identify(fixture ? TestKit::HealthyIdentity(model) : ControllerSim::PresetIdentity(model));
  if (fixture) TestKit::Kit(*fixture, knobs).Install(controller);
  controller.Attach(layer);
  KelbusSim::PtyTransport pty(bus, sim::PtyPair::Device);  // others open the printed device

  std::printf("%s\n", pty.SlavePath().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "kelbus-sim: controller model %d at bus address %d on %s\n", model, address,
               pty.SlavePath().c_str());

  while (!g_stop) {
    const timespec pause{0, 50'000'000};
    nanosleep(&pause, nullptr);
    // The finished cycles, each once (without --trace they are dropped all the same).
    const std::vector<KelbusSim::Cycle> cycles = bus.TakeTrace();
    if (!trace) continue;
    for (const KelbusSim::Cycle& c : cycles)
      std::printf("%s slave %d: master [%s] slave [%s]\n", c.kind == KelbusSim::Cycle::Command ? "command" : "token",
                  c.slave, Hex(c.fromMaster).c_str(), Hex(c.toMaster).c_str());
    std::fflush(stdout);
  }
  return 0;
}
