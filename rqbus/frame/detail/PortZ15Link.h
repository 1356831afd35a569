// The production port link: a PortZ15 port (its comm event is received and ignored).
#pragma once

#include <memory>

#include "rqbus/frame/PortLink.h"
#include "rqbus/port/Main.h"

namespace RQBDrv25::detail {

class PortZ15Link : public PortLink {
 public:
  PortZ15Link();

  int32_t CommPort() const override;
  void CommPort(int32_t value) override;
  int32_t BaudRate() const override;
  void BaudRate(int32_t value) override;
  int32_t LineMode() const override;
  void LineMode(int32_t value) override;
  bool PortOpen() const override;
  void PortOpen(bool value) override;
  void OutputData(const std::string& bytes) override;
  std::string InputData() override;
  void InBufferCount(int16_t value) override;
  bool WaitInput(double timeoutMs) override;

 private:
  std::unique_ptr<PortZ15::Main> port_;
};

}  // namespace RQBDrv25::detail
