// The kernel calls on a serial device that the serial control, the UART register view and the port helpers
// share. Everything that needs the kernel's own terminal structures (termios2 with free baud rates, serial
// information, RS-485 mode, line status) lives behind these functions; each returns 0 or an errno value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/Export.h"

namespace Toolbox37::tty {

// Line parameters of a port in raw mode.
struct LineParams {
  int32_t Baud = 9600;
  char Parity = 'N';         // N, O, E, M, S
  int DataBits = 8;          // 5 to 8 (4 is refused with EINVAL)
  int StopHalfBits = 2;      // 2 = one stop bit, 3 = one and a half (5 data bits only), 4 = two
  int Handshaking = 0;       // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
  bool MarkParityErrors = false;  // check parity and mark bad bytes as 0xFF 0x00 byte (doubled 0xFF for a real one)
};

// Raw mode plus the parameters; drain waits until earlier output has left. The speed is asked for with a
// standard constant where one exists, else as a free rate. actualBaud receives the speed read back.
TOOLBOX37_API int ApplyLine(int fd, const LineParams& p, bool drain, int32_t* actualBaud = nullptr);

// Framing only (data bits, parity, stop bits), everything else kept; used where a UART's line control
// register is written. Parity as in LineParams; twoStop: two stop bits (one and a half with 5 data bits).
TOOLBOX37_API int SetFraming(int fd, int dataBits, char parity, bool twoStop, bool drain);
TOOLBOX37_API int GetFraming(int fd, int* dataBits, char* parity, bool* twoStop);
TOOLBOX37_API int GetSpeed(int fd, int32_t* baud);

// Modem lines (own bit values).
enum ModemLine : int { mlDTR = 1, mlRTS = 2, mlCTS = 4, mlDSR = 8, mlCD = 16, mlRI = 32 };
TOOLBOX37_API int GetModemLines(int fd, int* lines);
TOOLBOX37_API int SetModemLine(int fd, int line, bool on);

// Exclusive use against other openers that are not privileged (TIOCEXCL), and its end (TIOCNXCL). The mark
// belongs to the device, not to the descriptor: it stays after a close while the device is open elsewhere (a
// pseudo-terminal whose other end is open), so it is taken off before the descriptor is closed.
TOOLBOX37_API int SetExclusive(int fd, bool on = true);
// Whether the descriptor is the terminal side of a pseudo-terminal. Its device lives as long as its other end is
// open, so an exclusive mark on it would outlive a process that ends without taking it off (a crash, kill -9).
TOOLBOX37_API bool IsPseudoTerminal(int fd);
// Asks the driver to deliver received bytes without its latency timer (refusal is normal on many ports).
TOOLBOX37_API int SetLowLatency(int fd);
// Transmitter empty as the driver reports it (buffer and shift register), ENOTTY where not supported.
TOOLBOX37_API int TransmitterEmpty(int fd, bool* empty);
TOOLBOX37_API int OutQueue(int fd, int* count);
TOOLBOX37_API int Drain(int fd);
TOOLBOX37_API int Flush(int fd, bool input, bool output);
// Writes all n bytes to the non-blocking descriptor; while the device takes none (flow control, a full
// buffer) it waits on the descriptor, up to deadlineNs on the clock of TimeSource.h (ETIMEDOUT then).
TOOLBOX37_API int WriteAll(int fd, const uint8_t* data, size_t n, int64_t deadlineNs);
TOOLBOX37_API int SetBreak(int fd, bool on);

// The driver's serial information: UART type (0 = unknown) and the clock's baud base.
TOOLBOX37_API int GetSerialInfo(int fd, int* type, int* baudBase);

// Kernel RS-485 mode: the driver raises RTS while it sends. saved receives the former setting for Restore.
TOOLBOX37_API int EnableKernelRs485(int fd, std::vector<uint8_t>* saved);
TOOLBOX37_API int RestoreKernelRs485(int fd, const std::vector<uint8_t>& saved);

}  // namespace Toolbox37::tty
