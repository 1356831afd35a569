// A port link in memory: input handed out in the chunks a test queues (one chunk per read), output recorded.
#pragma once

#include <deque>
#include <string>

#include "rqbus/frame/PortLink.h"

namespace testsupport {

class FakePort : public RQBDrv25::PortLink {
 public:
  int32_t CommPort() const override { return port; }
  void CommPort(int32_t value) override { port = value; }
  int32_t BaudRate() const override { return baud; }
  void BaudRate(int32_t value) override { baud = value; }
  int32_t LineMode() const override { return lineMode; }
  void LineMode(int32_t value) override { lineMode = value; }
  bool PortOpen() const override { return open; }
  void PortOpen(bool value) override { open = value; }
  void OutputData(const std::string& bytes) override { sent += bytes; }
  // Moves out the oldest chunk; an empty queue gives an empty string. One chunk per call lets a
  // test choose exactly where a frame is split between two polls.
  std::string InputData() override {
    if (chunks.empty()) return {};
    std::string c = std::move(chunks.front());
    chunks.pop_front();
    return c;
  }
  // The count is ignored and the whole queue dropped. The counter shows a clear even when nothing
  // was queued.
  void InBufferCount(int16_t) override {
    chunks.clear();
    ++clears;
  }
  // Answers at once whatever the time-out, so a waiting loop gets no delay from it.
  bool WaitInput(double) override { return !chunks.empty(); }

  void Queue(std::string bytes) { chunks.push_back(std::move(bytes)); }

  std::deque<std::string> chunks;
  std::string sent;
  int32_t port = 1, baud = 19200, lineMode = 0;
  bool open = true;
  int clears = 0;
};

}  // namespace testsupport
