/*
 * Forwards the comm-link calls to one serial control that the link creates and owns. The work done
 * here is conversion: the input mode is narrowed to 16 bits, received data becomes a byte vector,
 * and an absolute deadline becomes a remaining time.
 */
#include "kelbus/driver/SerialCommLink.h"

#include "toolbox/core/CommControl.h"
#include "toolbox/core/TimeSource.h"

namespace Kelbus55 {

CommLink::~CommLink() = default;

SerialCommLink::SerialCommLink() : control_(std::make_unique<Toolbox37::CommControl>()) {}
SerialCommLink::~SerialCommLink() = default;

void SerialCommLink::CommPort(int16_t port) { control_->CommPort(port); }
int16_t SerialCommLink::CommPort() const { return control_->CommPort(); }
void SerialCommLink::PortOpen(bool open) { control_->PortOpen(open); }
bool SerialCommLink::PortOpen() const { return control_->PortOpen(); }
void SerialCommLink::Settings(const std::string& settings) { control_->Settings(settings); }
std::string SerialCommLink::Settings() const { return control_->Settings(); }
void SerialCommLink::InputLen(int16_t length) { control_->InputLen(length); }
void SerialCommLink::InputMode(int32_t mode) { control_->InputMode(static_cast<int16_t>(mode)); }
void SerialCommLink::ParityReplace(const std::string& text) { control_->ParityReplace(text); }
int16_t SerialCommLink::InBufferCount() { return control_->InBufferCount(); }
void SerialCommLink::InBufferCount(int16_t count) { control_->InBufferCount(count); }
std::vector<uint8_t> SerialCommLink::Input() { return control_->Input().ToBytes(); }
void SerialCommLink::Output(const std::vector<uint8_t>& bytes) { control_->Output(bytes); }

// The deadline is a point in time of the toolbox clock, while the control is given a duration.
// With a deadline of 5,000,000 and a clock at 3,000,000 it gets 2,000,000 ns; a deadline already
// passed gives a negative number.
void SerialCommLink::WaitInput(int32_t count, int64_t deadlineNs) {
  control_->WaitInput(count, deadlineNs - Toolbox37::Clock().NowNs());
}

}  // namespace Kelbus55
