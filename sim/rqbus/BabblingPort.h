// A port link whose peer never stops talking: from the moment the port opens, it delivers the bytes of a pattern,
// over and over, one every character period on the kit's clock (which may be shorter than the link's baud rate
// says: a peer on a faster line). What the master sends goes nowhere. Waits jump a virtual clock to the next
// byte. As a safety for tests that would otherwise never end, the peer falls silent after `silentAfterNs` of
// talking and says so (`FellSilent`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rqbus/frame/PortLink.h"

namespace RqbusSim {

class BabblingPort : public RQBDrv25::PortLink {
 public:
  BabblingPort(std::string pattern, int64_t charNs, int64_t silentAfterNs = 600'000'000'000LL);

  int32_t CommPort() const override { return port_; }
  void CommPort(int32_t value) override { port_ = value; }
  int32_t BaudRate() const override { return baud_; }
  void BaudRate(int32_t value) override { baud_ = value; }
  int32_t LineMode() const override { return lineMode_; }
  void LineMode(int32_t value) override { lineMode_ = value; }
  bool PortOpen() const override { return open_; }
  void PortOpen(bool value) override;
  void OutputData(const std::string& bytes) override;
  std::string InputData() override;
  void InBufferCount(int16_t) override { InputData(); }
  bool WaitInput(double timeoutMs) override;

  // Bytes delivered so far, and whether the safety stop ended the talk.
  int64_t Delivered() const { return delivered_; }
  bool FellSilent() const { return fellSilent_; }
  const std::string& Sent() const { return sent_; }
  // The clock's time at each OutputData, in order.
  const std::vector<int64_t>& OutputTimes() const { return outputTimes_; }

 private:
  std::string pattern_;
  int64_t charNs_;
  int64_t silentAfterNs_;
  int64_t startNs_ = 0;
  int64_t nextNs_ = 0;  // arrival of the next byte
  int64_t delivered_ = 0;
  bool fellSilent_ = false;
  bool open_ = false;
  int32_t port_ = 1;
  int32_t baud_ = 9600;
  int32_t lineMode_ = 0;
  std::string sent_;
  std::vector<int64_t> outputTimes_;
};

// Kinds of endless talk toward master 240 (slave 5): noise without a frame start, a frame to the master that never
// ends, complete frames to another station, reject tokens from the slave.
struct Babble {
  const char* name;
  std::string bytes;
};
std::vector<Babble> EndlessTalk();

}  // namespace RqbusSim
