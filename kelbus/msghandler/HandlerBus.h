// What a message exchange needs of the bus: the port state, the two addresses of the MessageSystem header and the
// command and token cycles. The handler runs on its bus driver through this; tests put a scripted bus in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kelbus/msghandler/Export.h"
#include "kelbus/msghandler/clsHandler.h"

namespace Kelbus55 {
class clsDriver;
}

namespace Telh55::detail {

class TELH55_API HandlerBus {
 public:
  virtual ~HandlerBus();
  virtual bool Open() = 0;
  virtual int32_t SlaveAddress() = 0;
  virtual int32_t MasterAddress() = 0;
  // The driver's TransmCommand and TransmToken; the driver's codes 0 to 22 are the handler's codes of the same
  // numbers (cmhb_ErrKelbus_...).
  virtual cmhb_TransmErrors TransmCommand(std::vector<uint8_t>& tx, int32_t n) = 0;
  virtual cmhb_TransmErrors TransmToken(std::vector<uint8_t>& rx, int32_t& n) = 0;
};

// The bus of a bus driver (none: never open).
TELH55_API std::shared_ptr<HandlerBus> DriverBus(std::shared_ptr<Kelbus55::clsDriver> driver);

}  // namespace Telh55::detail
