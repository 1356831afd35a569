// kelbus-sim: simulated Kelbus slaves on a pseudo-terminal, for trying the tester by hand. Prints the device path
// (point the tester's port map at it) and, with --trace, one line per decoded cycle. Runs until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sim/kelbus/KelbusBusSim.h"
#include "sim/kelbus/KelbusSimPty.h"

namespace {

// The handler only sets this flag, which is all a signal handler may safely do here; the main loop
// ends on it and the destructors then run normally.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage() {
  std::fprintf(stderr,
               "usage: kelbus-sim [--address S]... [--crc-scheme 0|1] [--master M] [--trace]\n"
               "  --address S     a slave address to answer (0..127, default 1; may be given more than once)\n"
               "  --crc-scheme N  CRC8 scheme of call and answer blocks (default 0)\n"
               "  --master M      the master's bus address (default 126)\n"
               "  --trace         print every decoded cycle\n");
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  // Two hex digits, a space and the terminating zero. The bytes 0x0A 0xFF give "0A FF" once the
  // last space is removed.
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X ", v);
    s += b;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> addresses;
  int scheme = 0, master = 126;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Reads the argument after the option and moves i past it, so the main loop does not take the
    // value for an option. A missing value, trailing characters as in "12x", or a number outside
    // lo to hi ends the program with status 2.
    auto value = [&](int lo, int hi) {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < lo || v > hi) {
        Usage();
        std::exit(2);
      }
      return static_cast<int>(v);
    };
    if (a == "--address") {
      addresses.push_back(value(0, 127));
    } else if (a == "--crc-scheme") {
      scheme = value(0, 1);
    } else if (a == "--master") {
      master = value(0, 127);
    } else if (a == "--trace") {
      trace = true;
    } else {
      Usage();
      return a == "--help" ? 0 : 2;
    }
  }
  if (addresses.empty()) addresses.push_back(1);

  KelbusSim::BusSim sim(scheme, master);
  for (int s : addresses) sim.AddSlave(s);
  // Declared after the simulator and so destroyed before it: the transport's thread has ended by
  // the time the simulator goes.
  KelbusSim::PtyTransport pty(sim);
  std::printf("%s\n", pty.SlavePath().c_str());
  // Output to a pipe or file is buffered, so without the flush a script waiting for the path might
  // not get it.
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!trace) continue;
    // Taking the trace on each round prints a cycle once; one still in progress follows in a later
    // round. A signal during the sleep still lets this round print before the loop ends.
    for (const KelbusSim::Cycle& c : sim.TakeTrace()) {
      std::printf("%s slave %d: master [%s] slave [%s]\n", c.kind == KelbusSim::Cycle::Command ? "command" : "token",
                  c.slave, Hex(c.fromMaster).c_str(), Hex(c.toMaster).c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
