// A bus link whose device can be unplugged, as an operator pulls the adapter or the controller's line goes: output
// fails with the serial control's device error (57) and the port does not open again until the device is back.
// The unplugging can also wait for a number of outputs (a line that drops in the middle of a run).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kelbus/driver/CommLink.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest::testsupport {

class UnpluggableLink : public Kelbus55::CommLink {
 public:
  explicit UnpluggableLink(std::shared_ptr<Kelbus55::CommLink> inner) : inner_(std::move(inner)) {}
  void CommPort(int16_t port) override { inner_->CommPort(port); }
  int16_t CommPort() const override { return inner_->CommPort(); }
  void PortOpen(bool open) override {
    if (open && unplugged) Toolbox37::Raise(Toolbox37::comPortInvalid, "PortOpen", "no such device");
    ++(open ? opens : closes);
    inner_->PortOpen(open);
  }
  bool PortOpen() const override { return inner_->PortOpen(); }
  void Settings(const std::string& settings) override { inner_->Settings(settings); }
  std::string Settings() const override { return inner_->Settings(); }
  void InputLen(int16_t length) override { inner_->InputLen(length); }
  void InputMode(int32_t mode) override { inner_->InputMode(mode); }
  void ParityReplace(const std::string& text) override { inner_->ParityReplace(text); }
  int16_t InBufferCount() override { return inner_->InBufferCount(); }
  void InBufferCount(int16_t count) override { inner_->InBufferCount(count); }
  std::vector<uint8_t> Input() override { return inner_->Input(); }
  void Output(const std::vector<uint8_t>& bytes) override {
    if (outputsUntilUnplugged > 0 && --outputsUntilUnplugged == 0) unplugged = true;
    if (unplugged) Toolbox37::RaisePlatform(Toolbox37::errDeviceIO, "Output");
    ++outputs;
    inner_->Output(bytes);
  }
  void WaitInput(int32_t count, int64_t deadlineNs) override { inner_->WaitInput(count, deadlineNs); }

  bool unplugged = false;
  // Above 0: the device goes away at that output from now (counted down by every output).
  int outputsUntilUnplugged = 0;
  int opens = 0;
  int closes = 0;
  int outputs = 0;

 private:
  std::shared_ptr<Kelbus55::CommLink> inner_;
};

}  // namespace RZ5KTest::testsupport
