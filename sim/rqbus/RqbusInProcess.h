// The in-process transport of the simulated RQ-Bus slave: a port link of the frame driver on the kit's clock. Each
// byte the driver sends reaches the slave when its ten bits have left the line at the link's baud rate; what the
// slave sends arrives at its time. Waits jump a virtual clock to the next arrival or the time-out, so a test on a
// virtual clock runs every exchange exactly and without waiting.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "rqbus/frame/PortLink.h"
#include "sim/rqbus/RqbusSlave.h"

namespace RqbusSim {

class InProcessPort : public RQBDrv25::PortLink {
 public:
  explicit InProcessPort(SlaveSim& slave);
  ~InProcessPort() override;

  int32_t CommPort() const override { return port_; }
  void CommPort(int32_t value) override;
  int32_t BaudRate() const override { return baud_; }
  // The rates of the kit's serial control (380 otherwise).
  void BaudRate(int32_t value) override;
  int32_t LineMode() const override { return lineMode_; }
  void LineMode(int32_t value) override;
  bool PortOpen() const override { return open_; }
  void PortOpen(bool value) override;
  void OutputData(const std::string& bytes) override;
  std::string InputData() override;
  void InBufferCount(int16_t value) override;
  bool WaitInput(double timeoutMs) override;

  // Opening fails ("Unable to open COM port!") while set.
  void RefuseOpen(bool on) { refuseOpen_ = on; }
  // Bytes sent by the driver, in order.
  const std::string& Sent() const { return sent_; }

 private:
  struct Pending {
    int64_t atNs;
    std::string bytes;
  };
  void Deliver();
  void CheckOpen() const;

  SlaveSim& slave_;
  std::deque<Pending> pending_;
  std::string input_;
  std::string sent_;
  int64_t lineFreeNs_ = 0;
  bool open_ = false;
  bool refuseOpen_ = false;
  int32_t port_ = 1;
  int32_t baud_ = 9600;
  int32_t lineMode_ = 0;
};

}  // namespace RqbusSim
