// The operations the wire cycles are built from: discard input, pause before SYNC, send a block, receive a block
// within time-outs, and the pause after a token cycle. The driver's line implements them on the serial control and
// the UART registers; tests script them.
#pragma once

#include <array>
#include <cstdint>

#include "kelbus/driver/Export.h"
#include "kelbus/driver/clsDriver.h"

namespace Kelbus55::detail {

// The receive working buffer: the longest legal block is 257 bytes (a 255-byte message and its CRC16).
inline constexpr int32_t kRxBufferSize = 258;
using RxBuffer = std::array<uint8_t, kRxBufferSize>;

// Send modes: 2 sends two SYNC bytes before the block, any other mode the block alone.
inline constexpr int32_t kSendPlain = 1;
inline constexpr int32_t kSendWithSync = 2;
// A send or cycle that went through.
inline constexpr cdrd_TransmError kTransmOk = static_cast<cdrd_TransmError>(0);

// Receive status: all bytes, the first byte came but not all ("recv"), no byte at all ("wait").
enum ReceiveStatus : int32_t { RecvComplete = 0, RecvIncomplete = 1, RecvNoByte = 2 };

class KELBUS55_API LineAccess {
 public:
  virtual ~LineAccess();
  // Discards the input buffer.
  virtual void FlushInput() = 0;
  // The pause Tss before a cycle's SYNC.
  virtual void WaitStartSync() = 0;
  // Sends count bytes (mode 2: SYNC first); 0, or cdrd_CommDeviceFault_ when the line could not send.
  virtual cdrd_TransmError SendBytes(int32_t mode, const uint8_t* bytes, int32_t count) = 0;
  // Receives n bytes into buffer: first-byte time-out `first` CP, rest time-out `rest` CP (0: the default
  // (n - 1) x Tby + n). Sets received (not on status 2) and returns the status.
  virtual ReceiveStatus ReceiveBytes(int32_t n, RxBuffer& buffer, int32_t& received, int32_t first, int32_t rest) = 0;
  // The pause Tfr after a token cycle: started, then finished (counted from its start).
  virtual void StartFreePause() = 0;
  virtual void FinishFreePause() = 0;
};

}  // namespace Kelbus55::detail
