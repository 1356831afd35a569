// The SICL routines the two SICL adapters call, as a layer of our own. Sessions are small positive numbers
// (0 is "no session"); the address text names an interface ("gpib0") or a device on it ("gpib0,7"). Every routine
// returns 0 when done, otherwise an error number, which `igeterrno` also gives on the calling thread until the next
// routine. Failures never throw. The bus work goes to the attached backend (SiclBackend.h).
#pragma once

#include <cstdint>

#include "gpib/Export.h"

namespace GpibBridge15::sicl {

using INST = int32_t;

// Error numbers and their texts (`igeterrstr`).
enum ErrorCode : int {
  kSiclNoError = 0,
  kSiclBadAddress = 1,
  kSiclNoInterface = 2,
  kSiclInvalidSession = 3,
  kSiclTimeout = 4,
  kSiclNoListeners = 5,
  kSiclBadParameter = 6,
  kSiclNoResources = 7,
  kSiclNotSupported = 8,
  kSiclIoError = 9,
  kSiclNoLibrary = 10,  // the driver library did not load
  kSiclOsError = 11,    // the operating system refused (the text gives its reason)
};

// Why a read ended (`iread`'s reason).
enum ReadReason : int {
  kReasonCount = 1,  // the buffer is full
  kReasonEnd = 4,    // END came with the last byte
};

// Returns the new session, or 0 with the thread's error set.
GPIBBRIDGE15_API INST iopen(const char* address);
GPIBBRIDGE15_API int itimeout(INST id, long milliseconds);
// Interface session: interface clear; device session: device clear.
GPIBBRIDGE15_API int iclear(INST id);
// Remote enable line of an interface session: 0 off, nonzero on.
GPIBBRIDGE15_API int igpibrenctl(INST id, int enable);
GPIBBRIDGE15_API int iclose(INST id);
// endIndicator = 1 sends END with the last byte; *actual gets the bytes written.
GPIBBRIDGE15_API int iwrite(INST id, const char* buffer, unsigned long length, int endIndicator,
                            unsigned long* actual);
// Reads at most length bytes and leaves the rest of buffer as it was; reason and actual may be null.
GPIBBRIDGE15_API int iread(INST id, char* buffer, unsigned long length, int* reason, unsigned long* actual);
GPIBBRIDGE15_API int ireadstb(INST id, unsigned char* statusByte);
GPIBBRIDGE15_API int iremote(INST id);
GPIBBRIDGE15_API int ilocal(INST id);
// The error number of the calling thread's last routine (0 after a routine that succeeded).
GPIBBRIDGE15_API int igeterrno();
// The text of an error number (at most 60 characters); for the error of the calling thread's last routine, the
// text that says what failed where the backend gave one (the library's file, the board number, the system's
// reason), which may be longer.
GPIBBRIDGE15_API const char* igeterrstr(int errorNumber);

}  // namespace GpibBridge15::sicl
