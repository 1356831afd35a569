/*
 * Forwards the line settings to the Comm of the driver handed over by SetDriver and keeps no copy,
 * so a getter reports what the port holds at that moment. SetDriver must come first, since Driver
 * raises while no driver is set. The point-to-point flag is the exception: it lives in the library
 * and needs no driver.
 */
#include "rqbus/master/cls_Setup.h"

#include "rqbus/frame/Main.h"
#include "rqbus/master/detail/Library.h"
#include "toolbox/core/Error.h"

namespace RQBusM45 {

RQBDrv25::Main& cls_Setup::Driver() const {
  if (!driver_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_Setup");
  return *driver_;
}

void cls_Setup::SetDriver(std::shared_ptr<RQBDrv25::Main> driver) {
  driver_ = std::move(driver);
  auto& comm = *Driver().Comm();
  comm.LineMode(RQBDrv25::cdra_RS485_TxRTS_);
  comm.BaudRate(RQBDrv25::cdrb_19200_);
  // The flag is shared, so this returns every message object to multi-drop, not only the new
  // one's.
  detail::PointToPointFlag() = false;
  comm.Port(1);
}

int32_t cls_Setup::Port() const { return Driver().Comm()->Port(); }
void cls_Setup::Port(int32_t value) { Driver().Comm()->Port(value); }
cmsb_Baudrate cls_Setup::BaudRate() const { return static_cast<cmsb_Baudrate>(Driver().Comm()->BaudRate()); }
void cls_Setup::BaudRate(cmsb_Baudrate value) {
  Driver().Comm()->BaudRate(static_cast<RQBDrv25::cdrb_Baudrate>(value));
}
cmsa_LineMode cls_Setup::LineMode() const { return static_cast<cmsa_LineMode>(Driver().Comm()->LineMode()); }
void cls_Setup::LineMode(const cmsa_LineMode& value) {
  Driver().Comm()->LineMode(static_cast<RQBDrv25::cdra_LineMode>(value));
}
bool cls_Setup::PointToPoint() const { return detail::PointToPointFlag(); }
void cls_Setup::PointToPoint(bool value) { detail::PointToPointFlag() = value; }
bool cls_Setup::Open_() const { return Driver().Comm()->Open_(); }
void cls_Setup::Open_(bool value) {
  if (value != Driver().Comm()->Open_()) Driver().Comm()->Open_(value);
}

}  // namespace RQBusM45
