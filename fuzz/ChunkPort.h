// The port link of the RQ-Bus receiver harnesses: the fuzz input cut into chunks (the first byte of each piece gives
// its length) that arrive one per read; nothing goes out. A wait without input passes at once on the kit's clock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "rqbus/frame/PortLink.h"
#include "toolbox/core/TimeSource.h"

namespace fuzzsupport {

class ChunkPort : public RQBDrv25::PortLink {
 public:
  explicit ChunkPort(int32_t baud) : baud_(baud) {}
  int32_t CommPort() const override { return 1; }
  void CommPort(int32_t) override {}
  int32_t BaudRate() const override { return baud_; }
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
  bool WaitInput(double timeoutMs) override {
    if (chunks.empty()) Toolbox37::Clock().SleepNs(static_cast<int64_t>(timeoutMs * 1e6));
    return !chunks.empty();
  }

  // Queues data[0, size) as chunks.
  void Cut(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
      const size_t n = std::min<size_t>(size - at - 1, data[at] % 64);
      chunks.emplace_back(reinterpret_cast<const char*>(data + at + 1), n);
      at += n + 1;
    }
  }

  std::deque<std::string> chunks;

 private:
  int32_t baud_;
};

}  // namespace fuzzsupport
