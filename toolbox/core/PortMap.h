// The port map: which device file stands for serial port COMn (1 to 16) and parallel port LPTn (1 to 3).
//
// Sources, first found wins for each port:
//   1. the map file named by the environment variable TOOLBOX37_SERIAL_PORTS (tests point ports at
//      pseudo-terminals this way); when the variable is set, the user's file is not read, and the named file
//      must exist;
//   2. else "serial-ports.ini" in the user's configuration folder ($XDG_CONFIG_HOME/Toolbox37 when the variable is
//      an absolute path, else ~/.config/Toolbox37), which need not exist;
//   3. the defaults: COM1-4 /dev/ttyS0-3, COM5-12 /dev/ttyUSB0-7, COM13-16 /dev/ttyACM0-3,
//      LPT1-3 /dev/parport0-2.
// File format: section [Ports], keys COM1 ... COM16 and LPT1 ... LPT3 (letter case ignored), value a device
// path; an empty value removes the port. Lines starting with ';' or '#' are comments.
// The map is read at every lookup, so a changed file counts at the next opening. A map file is read only when it
// is a regular file of at most MaxMapFileSize bytes, and without waiting (a FIFO or a device named as the map is
// refused at once); a map file that exists but cannot be read that way, or a missing file the variable names,
// makes every serial port opening fail with 10000 (MapError says why).
#pragma once

#include <cstddef>
#include <string>

#include "toolbox/core/Export.h"

namespace Toolbox37::portmap {

inline constexpr const char* EnvVar = "TOOLBOX37_SERIAL_PORTS";
inline constexpr const char* FileName = "serial-ports.ini";
inline constexpr int MaxSerialPort = 16;
inline constexpr int MaxParallelPort = 3;
// The largest map file read (a map is a few hundred bytes).
inline constexpr size_t MaxMapFileSize = 64 * 1024;

// The device path of COMn, empty when the port is not mapped (or n is outside 1 to 16).
TOOLBOX37_API std::string SerialDevice(int port);
// The device path of LPTn, empty when not mapped (or n is outside 1 to 3).
TOOLBOX37_API std::string ParallelDevice(int port);
// The map file in use (the variable's file or the user's file; it need not exist), in the system's form: the bytes
// of the variable, or of the configuration folder as the environment gives it (a message shows it through
// detail::NativeNameForMessage).
TOOLBOX37_API std::string MapFile();
// Empty, or why the map file cannot be used ("port map <file> (TOOLBOX37_SERIAL_PORTS): <reason>" for the file the
// variable names, "port map <file>: <reason>" for the user's file, the file as a message shows a system name); a
// user's file that does not exist is no error.
TOOLBOX37_API std::string MapError();
// The default device of COMn / LPTn.
TOOLBOX37_API std::string DefaultSerialDevice(int port);
TOOLBOX37_API std::string DefaultParallelDevice(int port);

}  // namespace Toolbox37::portmap
