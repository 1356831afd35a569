// What the NI-488.2 routines of `ni488` hand to: a bus behind the layer. The default backend has no interface
// (every board is absent), so a machine without an attached bus reports no board; when Linux-GPIB's library loads
// (gpib/LinuxGpib.h), its backend takes that place. Tests attach a simulated bus.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gpib/Export.h"

namespace GpibBridge15::ni488 {

// The status word, error code and count one routine leaves behind, and with a failure the text that says what
// failed where the error code alone does not (the library's file, the board number, the system's reason).
struct Outcome {
  Outcome() = default;
  Outcome(int status, int error, long count, std::string failureText = {})
      : ibsta(status), iberr(error), ibcntl(count), text(std::move(failureText)) {}

  int ibsta = 0;
  int iberr = 0;
  long ibcntl = 0;
  std::string text;
};

class GPIBBRIDGE15_API Backend {
 public:
  virtual ~Backend() = default;
  virtual Outcome Online(int board, bool online) = 0;
  virtual Outcome Listen(int board, int pad, int sad, bool& listening) = 0;
  virtual Outcome InterfaceClear(int board) = 0;
  // results.size() is the limit.
  virtual Outcome FindListeners(int board, std::span<const int16_t> pads, std::span<int16_t> results) = 0;
  virtual Outcome SendData(int board, int16_t address, std::string_view data, bool newlineWithEoi) = 0;
  virtual Outcome ReceiveData(int board, int16_t address, std::span<char> buffer, bool stopAtEoi) = 0;
  virtual Outcome DeviceClear(int board, int16_t address) = 0;
  virtual Outcome RemoteWithLockout(int board, std::span<const int16_t> addresses) = 0;
  virtual Outcome GoToLocal(int board, std::span<const int16_t> addresses) = 0;
  virtual Outcome SerialPoll(int board, int16_t address, uint8_t& statusByte) = 0;
  virtual int RegisterThread() = 0;
  virtual int UnregisterThread() = 0;
};

namespace detail {
// Attaches a backend (nullptr: the default one). The caller keeps it alive while attached.
GPIBBRIDGE15_API void SetBackend(Backend* backend);
// Makes a backend the default (nullptr: the one without an interface); kept alive by the caller.
GPIBBRIDGE15_API void SetDefaultBackend(Backend* backend);
// What the backend without an interface says of every board: with a text (the driver library did not load) every
// call fails with EDVR and that text; "" gives its plain ENEB, no board.
GPIBBRIDGE15_API void SetNoInterfaceText(std::string text);
}  // namespace detail

}  // namespace GpibBridge15::ni488
