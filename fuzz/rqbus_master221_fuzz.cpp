// Fuzz harness of the older RQ-Bus master's receiver: the first byte is the address listened for, the rest is cut
// into chunks (the first byte of each piece gives its length) that arrive one per read of the port, on a virtual
// clock; receives run until every chunk was read. The receiver must never fail, and a frame it accepts must be a
// frame type 2 to 5 whose data came from the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/ChunkPort.h"
#include "rqbus/master221/clsShrRQBusDriver_V221.h"
#include "toolbox/core/TimeSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000));
  static auto port = std::make_shared<fuzzsupport::ChunkPort>(115200);
  static RQBusM221::clsShrRQBusDriver_V221 driver(port);
  static const bool ready = (driver.Baudrate_(RQBusM221::n115200_), true);
  (void)ready;
  if (size == 0) return 0;
  const int32_t toAddress = data[0];
  port->Cut(data + 1, size - 1);
  while (!port->chunks.empty()) {
    int32_t type = -1, from = -1;
    std::string received;
    driver.Receive_(toAddress, type, from, received, 1);
    const int32_t error = driver.LastTransmError_();
    if (error < RQBusM221::rqte_OK_ || error > RQBusM221::rqte_HighestErrorNumber_) std::abort();
    if (error == RQBusM221::rqte_OK_ && (type < 2 || type > 5 || from < 0 || from > 255 || received.size() >= size))
      std::abort();
  }
  return 0;
}
