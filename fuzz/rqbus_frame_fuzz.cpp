// Fuzz harness of the RQ-Bus frame receiver: the input is cut into chunks (the first byte of each piece gives its
// length) that arrive one per Status call; every frame found is read whole and released. The receiver must never
// fail, and a buffer without a start marker must stay small.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

#include "rqbus/frame/Main.h"

namespace {

class ChunkPort : public RQBDrv25::PortLink {
 public:
  int32_t CommPort() const override { return 1; }
  void CommPort(int32_t) override {}
  int32_t BaudRate() const override { return 19200; }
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
  bool WaitInput(double) override { return !chunks.empty(); }
  std::deque<std::string> chunks;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto port = std::make_shared<ChunkPort>();
  static RQBDrv25::Main driver(port);
  auto& receive = *driver.Receive();
  receive.ClearAll();
  size_t at = 0;
  while (at < size) {
    const size_t n = std::min<size_t>(size - at - 1, data[at] % 64);
    port->chunks.emplace_back(reinterpret_cast<const char*>(data + at + 1), n);
    at += n + 1;
  }
  std::string fed;
  while (!port->chunks.empty()) {
    fed += port->chunks.front();
    const bool sawStart = fed.find(std::string{27, 2}) != std::string::npos;
    while (receive.Status() == RQBDrv25::creb_DataAvailable_) {
      volatile int32_t sink = receive.FrameType() + receive.ToAddress() + receive.FromAddress() + receive.Error();
      for (int32_t i = 0; i < receive.Count(); ++i) sink = sink + receive.Data(i);
      (void)sink;
      receive.Next_();
    }
    if (!sawStart && receive.BufferedBytes() > 2) std::abort();
  }
  return 0;
}
