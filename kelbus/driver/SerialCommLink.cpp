#include "kelbus/driver/SerialCommLink.h"

#include "toolbox/core/Error.h"

namespace Kelbus55 {

CommLink::~CommLink() = default;

SerialCommLink::SerialCommLink() = default;
SerialCommLink::~SerialCommLink() = default;

void SerialCommLink::CommPort(int16_t port) { port_ = port; }
int16_t SerialCommLink::CommPort() const { return port_; }
void SerialCommLink::PortOpen(bool) { Toolbox37::RaisePlatform(Toolbox37::errCommInvalidPortNumber, "SerialCommLink"); }
bool SerialCommLink::PortOpen() const { return false; }
void SerialCommLink::Settings(const std::string& settings) { settings_ = settings; }
std::string SerialCommLink::Settings() const { return settings_; }
void SerialCommLink::InputLen(int16_t) {}
void SerialCommLink::InputMode(int32_t) {}
void SerialCommLink::ParityReplace(const std::string&) {}
int16_t SerialCommLink::InBufferCount() { Toolbox37::RaisePlatform(Toolbox37::errCommDeviceNotOpen, "SerialCommLink"); }
void SerialCommLink::InBufferCount(int16_t) { Toolbox37::RaisePlatform(Toolbox37::errCommDeviceNotOpen, "SerialCommLink"); }
std::vector<uint8_t> SerialCommLink::Input() { Toolbox37::RaisePlatform(Toolbox37::errCommDeviceNotOpen, "SerialCommLink"); }
void SerialCommLink::Output(const std::vector<uint8_t>&) { Toolbox37::RaisePlatform(Toolbox37::errCommDeviceNotOpen, "SerialCommLink"); }
void SerialCommLink::WaitInput(int32_t, int64_t) {}

}  // namespace Kelbus55
