// The production port link of the older master's frame driver: its own port class on the kit's serial control.
#pragma once

#include <memory>

#include "rqbus/frame/PortLink.h"
#include "rqbus/master221/clsShrPortZ_V30X.h"

namespace RQBusM221::detail {

// Adapter that forwards each PortLink call to the one port object it owns, so the frame driver
// depends on the interface alone and tests can put another port in its place.
class PortV30XLink : public RQBDrv25::PortLink {
 public:
  // The port object exists from construction on, which is why the forwarding methods use port_
  // without testing it.
  PortV30XLink() : port_(std::make_unique<clsShrPortZ_V30X>()) {}

  int32_t CommPort() const override { return port_->CommPort_(); }
  void CommPort(int32_t value) override { port_->CommPort_(value); }
  int32_t BaudRate() const override { return port_->Baudrate_(); }
  // The interface passes plain integers; the cast to the port's enumeration does not check the
  // value, and the same holds for LineMode.
  void BaudRate(int32_t value) override { port_->Baudrate_(static_cast<yrcom_Baudrate>(value)); }
  int32_t LineMode() const override { return port_->LineMode_(); }
  void LineMode(int32_t value) override { port_->LineMode_(static_cast<yrcom_LineMode>(value)); }
  bool PortOpen() const override { return port_->PortOpen_(); }
  void PortOpen(bool value) override { port_->PortOpen_(value); }
  void OutputData(const std::string& bytes) override;
  std::string InputData() override;
  void InBufferCount(int16_t value) override { port_->InBufferCount_(value); }
  bool WaitInput(double timeoutMs) override { return port_->WaitInput(timeoutMs); }
  void ApplyLineSettings(const LineSettings& settings) override;

 private:
  std::unique_ptr<clsShrPortZ_V30X> port_;
};

}  // namespace RQBusM221::detail
