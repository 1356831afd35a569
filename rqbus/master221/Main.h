// Main: the top object of the older all-in-one RQ-Bus master. It creates the message handler and passes the
// handler's AfterMsgExecute on. A host sets the line through Handler()->Driver() (ComPort_, Baudrate_, LineMode_,
// ReceiveTimeout_, then Open_) and the addresses and data through Handler().
#pragma once

#include <memory>

#include "rqbus/master221/Enums.h"
#include "rqbus/master221/Export.h"
#include "rqbus/master221/clsRQBusSettings.h"
#include "rqbus/master221/clsShrPortZ_V30X.h"
#include "rqbus/master221/clsShrRQBusDriver_V221.h"
#include "rqbus/master221/clsShrRQBusHandler_V221.h"
#include "toolbox/core/Event.h"

namespace RQBusM221 {

class RQBUSM221_API Main {
 public:
  // Creates the handler, then initialises the library's Utl for a component library.
  Main();
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  std::shared_ptr<clsShrRQBusHandler_V221> Handler() const { return handler_; }
  // The event follows the handler set here.
  void Handler(std::shared_ptr<clsShrRQBusHandler_V221> value);

  // Raised whenever the handler raises its own.
  Toolbox37::Event<conTelhMsgTypes&, conTelhMsgStatus&, conTelhMsgErrors&> AfterMsgExecute;

 private:
  std::shared_ptr<clsShrRQBusHandler_V221> handler_;
  uint64_t connection_ = 0;
};

}  // namespace RQBusM221
