// The pseudo-terminal transport of the simulated Kelbus slaves: the simulator runs in its own thread on the
// master end of a pseudo-terminal, on real time, and writes each of its blocks with one write; the bus driver opens
// the slave end as its serial port. A pseudo-terminal carries no parity, so the simulator finds SYNC from the
// protocol alone.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "sim/PtyPair.h"
#include "sim/kelbus/BusSim.h"

namespace KelbusSim {

class PtyTransport {
 public:
  // naming: how SlavePath names the terminal (sim::PtyPair::Naming).
  explicit PtyTransport(BusSim& sim, sim::PtyPair::Naming naming = sim::PtyPair::PrivateLink);
  ~PtyTransport();
  PtyTransport(const PtyTransport&) = delete;
  PtyTransport& operator=(const PtyTransport&) = delete;

  // The device the driver opens.
  const std::string& SlavePath() const { return pty_.SlavePath(); }
  // The terminal device itself.
  const std::string& DevicePath() const { return pty_.DevicePath(); }

 private:
  void Run();

  BusSim& sim_;
  sim::PtyPair pty_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace KelbusSim
