// cls_Setup: the line parameters of the master, each acting on the frame driver's Comm, and the library-wide
// point-to-point flag. It checks nothing itself: the port's errors pass unchanged.
#pragma once

#include <cstdint>
#include <memory>

#include "rqbus/master/Enums.h"
#include "rqbus/master/Export.h"

namespace RQBDrv25 {
class Main;
}

namespace RQBusM45 {

class Main;

class RQBUSM45_API cls_Setup {
 public:
  int32_t Port() const;
  void Port(int32_t value);
  cmsb_Baudrate BaudRate() const;
  void BaudRate(cmsb_Baudrate value);
  cmsa_LineMode LineMode() const;
  void LineMode(const cmsa_LineMode& value);
  // One flag for the whole library: every message object of the process sees it.
  bool PointToPoint() const;
  void PointToPoint(bool value);
  // Opens or closes the port only when the value differs from the port's state.
  bool Open_() const;
  void Open_(bool value);

 private:
  friend class Main;
  // Hands over the frame driver and sets line mode RS-485, 19200 baud, multi-drop and port 1 (the port stays closed).
  void SetDriver(std::shared_ptr<RQBDrv25::Main> driver);
  RQBDrv25::Main& Driver() const;

  std::shared_ptr<RQBDrv25::Main> driver_;
};

}  // namespace RQBusM45
