// Fuzz harness of the older RQ-Bus master's receiver: the first byte is the address listened for, the rest is cut
// into chunks (the first byte of each piece gives its length) that arrive one per read of the port, on a virtual
// clock; receives run until every chunk was read. The receiver must never fail, and a frame it accepts must be a
// frame type 2 to 5 whose data came from the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

#include "rqbus/master221/clsShrRQBusDriver_V221.h"
#include "toolbox/core/TimeSource.h"

namespace {

class ChunkPort : public RQBDrv25::PortLink {
 public:
  int32_t CommPort() const override { return 1; }
  void CommPort(int32_t) override {}
  int32_t BaudRate() const override { return 115200; }
  void BaudRate(int32_t) override {}
  int32_t LineMode() const override { return 0; }
  void LineMode(int32_t) override {}
  bool PortOpen() const override { return true; }
  void PortOpen(bool) override {}
  void OutputData(const std::string&) override {}
  std::string InputData() override {
    if (chunks.empty()) return {};
    std::string c = std::move(chunks.front());
    chunks.pop_front();
    return c;
  }
  void InBufferCount(int16_t) override { chunks.clear(); }
  // No more input: the wait passes at once on the virtual clock.
  bool WaitInput(double timeoutMs) override {
    if (chunks.empty()) Toolbox37::Clock().SleepNs(static_cast<int64_t>(timeoutMs * 1e6));
    return !chunks.empty();
  }
  std::deque<std::string> chunks;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000));
  static auto port = std::make_shared<ChunkPort>();
  static RQBusM221::clsShrRQBusDriver_V221 driver(port);
  static const bool ready = (driver.Baudrate_(RQBusM221::n115200_), true);
  (void)ready;
  if (size == 0) return 0;
  const int32_t toAddress = data[0];
  size_t at = 1;
  while (at < size) {
    const size_t n = std::min<size_t>(size - at - 1, data[at] % 64);
    port->chunks.emplace_back(reinterpret_cast<const char*>(data + at + 1), n);
    at += n + 1;
  }
  while (!port->chunks.empty()) {
    int32_t type = -1, from = -1;
    std::string received;
    driver.Receive_(toAddress, type, from, received, 1);
    const int32_t error = driver.LastTransmError_();
    if (error < RQBusM221::rqte_OK_ || error > RQBusM221::rqte_HighestErrorNumber_) std::abort();
    if (error == RQBusM221::rqte_OK_ && (type < 2 || type > 5 || from < 0 || from > 255 || received.size() >= size))
      std::abort();
  }
  return 0;
}
