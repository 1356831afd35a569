/*
 * Forwards each property straight to the shared port and keeps no copy, so reads show the port's
 * own state.
 */
#include "rqbus/frame/cls_Comm.h"

#include "toolbox/core/Error.h"

namespace RQBDrv25 {

// Every accessor goes through this check, so using the object before SetPort raises an error
// instead of dereferencing null.
PortLink& cls_Comm::Port_() const {
  if (!port_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_Comm");
  return *port_;
}

int32_t cls_Comm::Port() const { return Port_().CommPort(); }
void cls_Comm::Port(int32_t value) { Port_().CommPort(value); }
cdrb_Baudrate cls_Comm::BaudRate() const { return static_cast<cdrb_Baudrate>(Port_().BaudRate()); }
void cls_Comm::BaudRate(cdrb_Baudrate value) { Port_().BaudRate(value); }
cdra_LineMode cls_Comm::LineMode() const { return static_cast<cdra_LineMode>(Port_().LineMode()); }
void cls_Comm::LineMode(cdra_LineMode value) { Port_().LineMode(value); }
bool cls_Comm::Open_() const { return Port_().PortOpen(); }
void cls_Comm::Open_(bool value) { Port_().PortOpen(value); }

}  // namespace RQBDrv25
