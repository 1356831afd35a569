/*
 * Hands bytes and line settings from the frame driver to the wrapped port object: text goes out as
 * a Variant, and received data comes back as a string by way of BytesOf.
 */
#include "rqbus/master221/detail/PortV30XLink.h"

#include "rqbus/port/detail/ControlPort.h"

namespace RQBusM221::detail {

void PortV30XLink::OutputData(const std::string& bytes) { port_->OutputData_(Toolbox37::Variant(bytes)); }

std::string PortV30XLink::InputData() { return PortZ15::detail::BytesOf(port_->InputData_()); }

void PortV30XLink::ApplyLineSettings(const LineSettings& settings) {
  // The settings carry plain values, so the casts only change their type; no range is checked
  // here.
  clsShrPortZ_V30X& p = *port_;
  p.Databits_(static_cast<yrcom_Databits>(settings.databits));
  p.Parity_(static_cast<yrcom_ParityMode>(settings.parity));
  p.Stopbits_(static_cast<yrcom_Stopbits>(settings.stopbits));
  p.InputLen_(settings.inputLen);
  p.InputMode_(static_cast<yrcom_InputMode>(settings.inputMode));
  p.Handshaking_(static_cast<yrcom_FlowControl>(settings.handshaking));
  p.DTREnable_(settings.dtrEnable);
  p.RTSEnable_(settings.rtsEnable);
  p.UseUARTBuffer_(settings.useUartBuffer);
}

}  // namespace RQBusM221::detail
