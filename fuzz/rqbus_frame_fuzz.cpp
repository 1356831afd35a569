// Fuzz harness of the RQ-Bus frame receiver: the input is cut into chunks (the first byte of each piece gives its
// length) that arrive one per Status call; every frame found is read whole and released. The receiver must never
// fail, and a buffer without a start marker must stay small.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/ChunkPort.h"
#include "rqbus/frame/Main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto port = std::make_shared<fuzzsupport::ChunkPort>(19200);
  static RQBDrv25::Main driver(port);
  auto& receive = *driver.Receive();
  receive.ClearAll();
  port->Cut(data, size);
  std::string fed;
  while (!port->chunks.empty()) {
    fed += port->chunks.front();
    const bool sawStart = fed.find(std::string{27, 2}) != std::string::npos;
    while (receive.Status() == RQBDrv25::creb_DataAvailable_) {
      volatile int32_t sink = receive.FrameType() + receive.ToAddress() + receive.FromAddress() + receive.Error();
      for (int32_t i = 0; i < receive.Count(); ++i) sink = sink + receive.Data(i);
      (void)sink;
      receive.Next_();
    }
    if (!sawStart && receive.BufferedBytes() > 2) std::abort();
  }
  return 0;
}
