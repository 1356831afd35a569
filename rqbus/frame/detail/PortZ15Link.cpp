/*
 * Passes PortLink calls on to one PortZ15 port that the link creates and owns. Settings are not
 * cached here, so a getter gives what the port reports at that moment. Line settings are cast to
 * the port's enumerations, output bytes are wrapped in a Variant, and received data are turned
 * back into a string.
 */
#include "rqbus/frame/detail/PortZ15Link.h"

#include "rqbus/port/detail/ControlPort.h"

namespace RQBDrv25::detail {

PortZ15Link::PortZ15Link() : port_(std::make_unique<PortZ15::Main>()) {}

int32_t PortZ15Link::CommPort() const { return port_->CommPort(); }
void PortZ15Link::CommPort(int32_t value) { port_->CommPort(value); }
int32_t PortZ15Link::BaudRate() const { return port_->BaudRate(); }
// The cast checks nothing: a number without an enumerator reaches the port unchanged.
void PortZ15Link::BaudRate(int32_t value) { port_->BaudRate(static_cast<PortZ15::ccod_Baudrate>(value)); }
int32_t PortZ15Link::LineMode() const { return port_->LineMode(); }
void PortZ15Link::LineMode(int32_t value) { port_->LineMode(static_cast<PortZ15::ccoc_LineMode>(value)); }
bool PortZ15Link::PortOpen() const { return port_->PortOpen(); }
void PortZ15Link::PortOpen(bool value) { port_->PortOpen(value); }
void PortZ15Link::OutputData(const std::string& bytes) { port_->OutputData(Toolbox37::Variant(bytes)); }

std::string PortZ15Link::InputData() { return PortZ15::detail::BytesOf(port_->InputData()); }

void PortZ15Link::InBufferCount(int16_t value) { port_->InBufferCount(value); }
bool PortZ15Link::WaitInput(double timeoutMs) { return port_->WaitInput(timeoutMs); }

}  // namespace RQBDrv25::detail
