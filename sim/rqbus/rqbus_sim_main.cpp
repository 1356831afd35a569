// rqbus-sim: a simulated RQ-Bus slave on a pseudo-terminal, for trying a master by hand. It answers as a slave
// does: the reply to a data frame without acknowledge is its own data, which a master takes as a reply under every
// data protocol. Multi-drop it goes out when the master polls the slave, and only for the request in hand: a newer
// frame drops a reply not yet sent, so a plain command, which the master does not poll for, gets no reply. Point to
// point nothing tells a request from a plain command (both are the same data frames), so the slave answers every
// one the reply delay (default 20 ms) after it has read it, unless it reads another frame of the master first: then
// that reply is dropped and never sent. A reply that went out is on the line whether the master asked for it or
// not: after a plain command and a pause longer than the delay, it reaches the master's next exchange (README says
// what each master library makes of it). Data frames with acknowledge are acknowledged. The first line of the
// output is the device path (point the port map at it); with --trace one line per frame sent or received follows
// (a dropped reply is not shown). It runs until interrupted (SIGINT, SIGTERM) and keeps only the latest frames of
// its trace.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "sim/OptionNumber.h"
#include "sim/rqbus/RqbusPty.h"
#include "sim/rqbus/RqbusSlave.h"

namespace {

// Point to point: long enough for a master that goes on at once after a plain command to be heard first.
constexpr long kDefaultReplyDelayMs = 20;

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: rqbus-sim [--address S]... [--master M] [--point-to-point] [--reply-delay-ms D] [--trace]\n"
               "  --address S        a slave address (0..255, may be repeated; default 5)\n"
               "  --master M         the master's address (0..255, default 240)\n"
               "  --point-to-point   answer without being polled (after the reply delay)\n"
               "  --reply-delay-ms D point to point: the delay of a reply (default 20); the master's next frame\n"
               "                     within it drops the reply\n"
               "  --trace            print every frame\n"
               "Prints the pseudo-terminal's path on the first line and runs until interrupted.\n");
}

std::string Line(const RqbusSim::TraceEntry& e) {
  char head[96];
  std::snprintf(head, sizeof head, "%s type %u to %u from %u%s%s", e.fromMaster ? "master" : "slave ", e.type, e.to,
                e.from, e.crcOk ? "" : " (bad CRC)", e.complete ? "" : " (short)");
  std::string s = head;
  if (!e.data.empty()) s += " data";
  for (uint8_t b : e.data) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", b);
    s += hex;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> addresses;
  int master = 240;
  long delayMs = kDefaultReplyDelayMs;
  bool pointToPoint = false, trace = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](long lo, long hi) {
      const std::optional<long> v = i + 1 < argc ? sim::OptionNumber(argv[++i], lo, hi) : std::nullopt;
      if (!v) {
        Usage(stderr);
        std::exit(2);
      }
      return *v;
    };
    if (a == "--address") {
      addresses.push_back(static_cast<int>(value(0, 255)));
    } else if (a == "--master") {
      master = static_cast<int>(value(0, 255));
    } else if (a == "--reply-delay-ms") {
      delayMs = value(0, 60000);
    } else if (a == "--point-to-point") {
      pointToPoint = true;
    } else if (a == "--trace") {
      trace = true;
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (addresses.empty()) addresses.push_back(5);

  RqbusSim::SlaveSim slave(static_cast<uint8_t>(master));
  for (int a : addresses) slave.AddSlave(static_cast<uint8_t>(a));
  slave.PointToPoint(pointToPoint);
  slave.ReplyDelayNs(delayMs * 1'000'000);
  slave.KeepFrames(1000);
  slave.OnRequest([](uint8_t, const RqbusSim::Bytes& request) { return std::optional<RqbusSim::Bytes>(request); });
  slave.AnswerRequestInHandOnly(true);

  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  RqbusSim::PtyTransport transport(slave, sim::PtyPair::Device);  // others open the printed device
  std::printf("%s\n", transport.SlavePath().c_str());
  std::fflush(stdout);
  // Only what can no longer be taken back: a dropped reply never shows as sent.
  auto print = [&] {
    for (const auto& e : slave.TakeTrace(transport.SettledNs()))
      if (trace) std::printf("%s\n", Line(e).c_str());
    std::fflush(stdout);
  };
  while (!g_stop) {
    const timespec pause{0, 50'000'000};
    nanosleep(&pause, nullptr);
    print();
  }
  // Everything written until the transport stops, the last reply included.
  transport.Stop();
  print();
  return 0;
}
