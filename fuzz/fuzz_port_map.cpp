// The serial port map file on arbitrary bytes: the file named by the map's variable holds the input, and every
// serial and parallel port (and numbers outside their ranges) is looked up in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "toolbox/core/PortMap.h"

namespace portmap = Toolbox37::portmap;

namespace {

const std::string& MapPath() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_port_map.XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    const std::string file = std::string(name) + "/" + portmap::FileName;
    ::setenv(portmap::EnvVar, file.c_str(), 1);
    return file;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Quiet();
  std::ofstream(MapPath(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                      static_cast<std::streamsize>(size));
  if (!portmap::MapError().empty() || portmap::MapFile() != MapPath()) std::abort();
  for (int port = -1; port <= portmap::MaxSerialPort + 1; ++port) {
    const std::string device = portmap::SerialDevice(port);
    if ((port < 1 || port > portmap::MaxSerialPort) && !device.empty()) std::abort();
  }
  for (int port = -1; port <= portmap::MaxParallelPort + 1; ++port) {
    const std::string device = portmap::ParallelDevice(port);
    if ((port < 1 || port > portmap::MaxParallelPort) && !device.empty()) std::abort();
  }
  return 0;
}
