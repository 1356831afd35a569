// cls_Comm: the line parameters and the opening of the frame driver's port.
#pragma once

#include <memory>

#include "rqbus/frame/Enums.h"
#include "rqbus/frame/Export.h"
#include "rqbus/frame/PortLink.h"

namespace RQBDrv25 {

class Main;

class RQBDRV25_API cls_Comm {
 public:
  int32_t Port() const;
  void Port(int32_t value);
  cdrb_Baudrate BaudRate() const;
  void BaudRate(cdrb_Baudrate value);
  cdra_LineMode LineMode() const;
  void LineMode(cdra_LineMode value);
  // True opens the port (10 attempts, then 10000 "Unable to open COM port!"); false closes it.
  bool Open_() const;
  void Open_(bool value);

 private:
  friend class Main;
  void SetPort(std::shared_ptr<PortLink> port) { port_ = std::move(port); }
  PortLink& Port_() const;

  std::shared_ptr<PortLink> port_;
};

}  // namespace RQBDrv25
