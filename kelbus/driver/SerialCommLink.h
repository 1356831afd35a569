// The production comm link: the kit's shared serial control.
#pragma once

#include <memory>

#include "kelbus/driver/CommLink.h"

namespace Toolbox37 {
// The forward declaration is enough here, since the class holds and returns the control only by
// pointer or reference.
class CommControl;
}

namespace Kelbus55 {

class KELBUS55_API SerialCommLink : public CommLink {
 public:
  SerialCommLink();
  // Defined in the .cpp, where CommControl is complete; the unique_ptr could not delete an
  // incomplete type.
  ~SerialCommLink() override;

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

  // The link keeps ownership, so the reference must not be used after the link is gone.
  Toolbox37::CommControl& Control() { return *control_; }

 private:
  std::unique_ptr<Toolbox37::CommControl> control_;
};

}  // namespace Kelbus55
