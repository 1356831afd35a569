// A pseudo-terminal pair for tests: the master end is the simulated peer's side of the line, the slave end is
// the "serial port" a serial control opens (register it in a TestPortMap). Both ends are in raw mode; the pair
// keeps the slave open too, so the peer's reads never see a hang-up when the control closes the port.
//
// The kernel hands a freed terminal number to the next pair that asks, in any process: a path /dev/pts/N kept
// after its pair is gone names another test's terminal. So by default the pair names its slave end by a link of
// its own (in a private temporary folder) that goes before the terminal does: a port map entry that outlives the
// pair names nothing, and opening it fails as for an unplugged adapter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sim {

class PtyPair {
 public:
  // PrivateLink: SlavePath is the pair's own link to the device; Device: SlavePath is the device itself (for a
  // program that prints its terminal for others to open).
  enum Naming { PrivateLink, Device };
  // Throws std::runtime_error when no pseudo-terminal can be made.
  explicit PtyPair(Naming naming = PrivateLink);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int MasterFd() const { return master_; }
  // The path a serial control opens (see Naming).
  const std::string& SlavePath() const { return slavePath_; }
  // The terminal device (/dev/pts/N).
  const std::string& DevicePath() const { return devicePath_; }

  // The peer goes away as an unplugged adapter does: its end closes, so the slave end hangs up (reads, writes and
  // settings fail with EIO). The pair's name stays taken until the pair goes.
  void Hangup();

  // Another program's terminal that gets a number an ended terminal had (what the kernel does with a freed
  // number): heldFd is a descriptor of the old terminal's slave end that keeps its number taken. Fills the lower
  // free numbers, closes heldFd and at once makes a pair, which gets the lowest free number. nullptr (heldFd
  // closed all the same) when another process took the number in between.
  static std::unique_ptr<PtyPair> TakingTheNumberOf(int heldFd, const std::string& devicePath, Naming naming = Device);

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
  std::string devicePath_;
  std::string linkFolder_;  // the private folder of the link; empty without one
};

}  // namespace sim
