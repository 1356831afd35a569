// The list of the machine's ports, in place of the platform's port enumeration: one record per port with
// name, monitor, description and type bits (1 write, 2 read, 4 redirected, 8 network attached).
//
// Listed: every serial device the kernel has hardware for (/sys/class/tty/*/device; ttySn only where a UART
// answered at boot), named "COMn:" when the port map maps COMn to it and by its Linux name ("ttyUSB3")
// otherwise; every further COMn of the port map whose device exists (pseudo-terminals, virtual ports); every
// LPTn of the port map whose device exists. Monitor "Local Port", type 3 (write and read); the description is
// the USB product name, else the driver's name, else "Serial port" / "Parallel port".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/Export.h"

namespace Toolbox37::portlist {

struct PortRecord {
  std::string Name;
  std::string Monitor;
  std::string Description;
  int32_t Type = 0;
};

// Fills the list; false when the enumeration failed.
using Enumerator = std::function<bool(std::vector<PortRecord>&)>;

TOOLBOX37_API bool Enumerate(std::vector<PortRecord>& out);
// The machine's own enumeration (what Enumerate uses unless a test installed another).
TOOLBOX37_API bool EnumerateMachine(std::vector<PortRecord>& out);
// Tests: installs an enumerator (nullptr restores the machine's); returns the previous one.
TOOLBOX37_API Enumerator SetEnumerator(Enumerator e);

}  // namespace Toolbox37::portlist
