#include "kelbus/driver/PortRegisters.h"

#include "toolbox/core/Error.h"

namespace Kelbus55::detail {

// Until the port-I/O layer is in place no register can be reached.
uint8_t ReadPortRegister(int32_t) { Toolbox37::RaisePlatform(Toolbox37::errCantLoadDll, "DlPortReadPortUchar"); }
void WritePortRegister(int32_t, uint8_t) { Toolbox37::RaisePlatform(Toolbox37::errCantLoadDll, "DlPortWritePortUchar"); }

}  // namespace Kelbus55::detail
