// The NI-488.2 board-level routines the NI adapter calls, as a layer of our own: every routine hands the bus
// work to the attached backend (see Ni488Backend.h) and leaves the calling thread's status word, error code and
// count behind (`ThreadIbsta`, `ThreadIberr`, `ThreadIbcntl`). Failures never throw; the ERR bit of the status
// word marks them, and the error code is valid only then.
#pragma once

#include <cstdint>

#include "gpib/Export.h"

namespace GpibBridge15::ni488 {

// A 16-bit bus address: primary address in the low byte, secondary address in the high byte.
using Addr4882_t = int16_t;

inline constexpr Addr4882_t NOADDR = -1;  // ends an address list
inline constexpr int NO_SAD = 0;          // no secondary address
inline constexpr int NLend = 1;           // Send: linefeed with EOI after the data
inline constexpr int STOPend = 0x100;     // Receive: stop at EOI

// Status word bits.
enum StatusBit : int {
  ERR = 0x8000,
  TIMO = 0x4000,
  END = 0x2000,
  SRQI = 0x1000,
  RQS = 0x0800,
  SPOLL = 0x0400,
  EVENT = 0x0200,
  CMPL = 0x0100,
  LOK = 0x0080,
  REM = 0x0040,
  CIC = 0x0020,
  ATN = 0x0010,
  TACS = 0x0008,
  LACS = 0x0004,
  DTAS = 0x0002,
  DCAS = 0x0001,
};

// Error codes (valid when ERR is set).
enum ErrorCode : int {
  EDVR = 0,
  ECIC = 1,
  ENOL = 2,
  EADR = 3,
  EARG = 4,
  ESAC = 5,
  EABO = 6,
  ENEB = 7,
  EDMA = 8,
  EOIP = 10,
  ECAP = 11,
  EFSO = 12,
  EBUS = 14,
  ESTB = 15,
  ESRQ = 16,
  ETAB = 20,
};

// Results of the thread registration.
enum RegistrationResult : int {
  kRegistered = 0,
  kAlreadyRegistered = 1,
  kNotMultiThreaded = 2,
  kRegistrationFailed = 3,
};

// v = 1 takes the board online, 0 offline. Returns the status word.
GPIBBRIDGE15_API int ibonl(int board, int v);
// *listen becomes nonzero when a listener answers at pad/sad. Returns the status word.
GPIBBRIDGE15_API int ibln(int board, int pad, int sad, int16_t* listen);
GPIBBRIDGE15_API void SendIFC(int board);
// pads ends with NOADDR; up to limit listeners go to results; the count is the number found.
GPIBBRIDGE15_API void FindLstn(int board, const Addr4882_t* pads, Addr4882_t* results, int limit);
GPIBBRIDGE15_API void Send(int board, Addr4882_t address, const void* buffer, long count, int eotMode);
// Copies at most count bytes into buffer and leaves the rest of it as it was; the count is the bytes received.
GPIBBRIDGE15_API void Receive(int board, Addr4882_t address, void* buffer, long count, int termination);
GPIBBRIDGE15_API void DevClear(int board, Addr4882_t address);
// list ends with NOADDR.
GPIBBRIDGE15_API void SetRWLS(int board, const Addr4882_t* list);
GPIBBRIDGE15_API void EnableLocal(int board, const Addr4882_t* list);
GPIBBRIDGE15_API void ReadStatusByte(int board, Addr4882_t address, int16_t* result);
GPIBBRIDGE15_API int RegisterGpibGlobalsForThread();
GPIBBRIDGE15_API int UnregisterGpibGlobalsForThread();

GPIBBRIDGE15_API int ThreadIbsta();
GPIBBRIDGE15_API int ThreadIberr();
GPIBBRIDGE15_API long ThreadIbcntl();
// What the calling thread's last routine failed on, in words: the driver library that did not load, the board
// that does not exist, the system's reason why a board does not open; "" after a routine that succeeded.
GPIBBRIDGE15_API const char* ThreadErrorText();

}  // namespace GpibBridge15::ni488
