// The pseudo-terminal transport of the simulated RQ-Bus slave: the slave runs in its own thread on the master end of
// a pseudo-terminal (raw, no echo, its slave end kept open for the transport's whole life), on the machine's
// monotonic clock; the master opens the slave end as its serial port (map it with sim::TestPortMap).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/PtyPair.h"
#include "sim/rqbus/RqbusSlave.h"

namespace RqbusSim {

class PtyTransport {
 public:
  // naming: how SlavePath names the terminal (sim::PtyPair::Naming).
  explicit PtyTransport(SlaveSim& slave, sim::PtyPair::Naming naming = sim::PtyPair::PrivateLink);
  ~PtyTransport();
  PtyTransport(const PtyTransport&) = delete;
  PtyTransport& operator=(const PtyTransport&) = delete;

  // The device the master opens.
  const std::string& SlavePath() const { return pty_.SlavePath(); }
  // The terminal device itself.
  const std::string& DevicePath() const { return pty_.DevicePath(); }
  // Ends the transport's thread (the destructor does it too): nothing more is read or written, and SettledNs covers
  // everything that was written.
  void Stop();
  // The transport's clock (for SlaveSim::SendAt).
  static int64_t NowNs();
  // Everything the slave emitted for this time or earlier has been written to the terminal, and nothing of it can
  // be taken back any more (for SlaveSim::TakeTrace).
  int64_t SettledNs() const { return settledNs_.load(); }

 private:
  struct Scheduled {
    int64_t atNs;
    std::string bytes;
  };
  void Run();
  void Wake();
  // Feeds the slave what the master has sent by now.
  void ReadInput(int master);

  SlaveSim& slave_;
  sim::PtyPair pty_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> settledNs_{0};
  std::mutex mutex_;
  std::vector<Scheduled> schedule_;  // by time, then in order of scheduling
  std::thread thread_;
};

}  // namespace RqbusSim
