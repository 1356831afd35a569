// What the SICL routines of `sicl` hand to: a bus behind the layer. Every call names its session's target with
// the time-out in force and returns an error number (0 when done). The default backend has no interface, so
// every open fails with "No such interface"; when Linux-GPIB's library loads (gpib/LinuxGpib.h), its backend
// takes that place. Tests attach a simulated bus.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "gpib/Export.h"
#include "gpib/sicl/Sicl.h"
#include "gpib/sicl/SiclAddress.h"

namespace GpibBridge15::sicl {

struct Target {
  const Address* address = nullptr;  // the session's parsed address
  long timeoutMs = 0;                // the session's time-out in force
};

class GPIBBRIDGE15_API Backend {
 public:
  virtual ~Backend() = default;
  virtual ErrorCode Open(const Address& address) = 0;
  virtual ErrorCode Close(const Target& target) = 0;
  virtual ErrorCode Clear(const Target& target) = 0;
  virtual ErrorCode RemoteEnable(const Target& target, bool on) = 0;
  virtual ErrorCode Write(const Target& target, std::string_view data, bool end, unsigned long& actual) = 0;
  virtual ErrorCode Read(const Target& target, std::span<char> buffer, ReadReason& reason,
                         unsigned long& actual) = 0;
  virtual ErrorCode ReadStatusByte(const Target& target, unsigned char& statusByte) = 0;
  virtual ErrorCode Remote(const Target& target) = 0;
  virtual ErrorCode Local(const Target& target) = 0;
};

namespace detail {
// Attaches a backend (nullptr: the default one). The caller keeps it alive while attached; sessions open at a
// change stay in the table and reach the new backend.
GPIBBRIDGE15_API void SetBackend(Backend* backend);
// Makes a backend the default (nullptr: the one without an interface); kept alive by the caller.
GPIBBRIDGE15_API void SetDefaultBackend(Backend* backend);
// What the backend without an interface says of every open ("" for its plain "No such interface"), and the
// error number it gives then.
GPIBBRIDGE15_API void SetNoInterfaceReason(ErrorCode code, std::string text);
// Called by a backend before it returns an error: the text that says what failed, for `igeterrstr`.
GPIBBRIDGE15_API void SetFailureText(std::string text);
}  // namespace detail

}  // namespace GpibBridge15::sicl
