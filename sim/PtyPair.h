// A pseudo-terminal pair for tests: the master end is the simulated peer's side of the line, the slave end is
// the "serial port" a serial control opens (register it in a TestPortMap). Both ends are in raw mode; the pair
// keeps the slave open too, so the peer's reads never see a hang-up when the control closes the port.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

class PtyPair {
 public:
  PtyPair();  // throws std::runtime_error when no pseudo-terminal can be made
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int MasterFd() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }

  // Writes bytes as the peer (they arrive at the slave end).
  void Write(std::string_view bytes);
  // Everything the slave end has sent so far (does not wait).
  std::string ReadAvailable();
  // Waits (real time, at most timeoutMs) until n bytes came from the slave end; returns what came.
  std::string ReadExactly(size_t n, int timeoutMs = 2000);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace sim
