// The in-process transport of the simulated Kelbus slaves: a comm link for the bus driver that hands every byte the
// driver sends to the simulator at the time its frame has left the line (at the rate of the link's settings) and
// lets the simulator's blocks arrive on the kit's clock, so a test on a virtual clock runs every cycle exactly and
// without waiting.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kelbus/driver/CommLink.h"
#include "sim/kelbus/BusSim.h"

namespace KelbusSim {

class InProcessLink : public Kelbus55::CommLink {
 public:
  explicit InProcessLink(BusSim& sim);
  ~InProcessLink() override;

  void CommPort(int16_t port) override;
  int16_t CommPort() const override;
  void PortOpen(bool open) override;
  bool PortOpen() const override;
  void Settings(const std::string& settings) override;
  std::string Settings() const override;
  void InputLen(int16_t length) override;
  void InputMode(int32_t mode) override;
  void ParityReplace(const std::string& text) override;
  int16_t InBufferCount() override;
  void InBufferCount(int16_t count) override;
  std::vector<uint8_t> Input() override;
  void Output(const std::vector<uint8_t>& bytes) override;
  void WaitInput(int32_t count, int64_t deadlineNs) override;

  // Hands a byte sent by other means (an emulated UART) to the simulator, at its time and with its ninth bit.
  void Transmit(uint8_t byte, int64_t timeNs, int ninthBit);
  // The settings texts given to the link, in order.
  const std::vector<std::string>& SettingsHistory() const { return settingsHistory_; }

 private:
  struct Pending {
    int64_t atNs;
    std::vector<uint8_t> bytes;
  };
  void Deliver();
  void CheckOpen() const;

  BusSim& sim_;
  std::deque<Pending> pending_;
  std::vector<uint8_t> input_;
  int64_t feedNs_ = 0;
  int64_t lineFreeNs_ = 0;
  bool open_ = false;
  int16_t port_ = 1;
  std::string settings_ = "9600,N,8,1";
  std::vector<std::string> settingsHistory_;
};

}  // namespace KelbusSim
