// clsShrRQBusDriver_V221: the older master's frame driver. It writes and reads the RQ-Bus wire format (preamble
// 255 255, ESC STX, stuffed type, destination, source, data and CRC-16 high and low, ESC EOT) with frame data as
// text, passes over frames for other stations itself and reports line faults as the error code of the last receive.
// It owns its port (a clsShrPortZ_V30X on the kit's serial control unless another port link is given).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "rqbus/frame/PortLink.h"
#include "rqbus/master221/Enums.h"
#include "rqbus/master221/Export.h"

namespace RQBusM221 {

class RQBUSM221_API clsShrRQBusDriver_V221 {
 public:
  // Creates its own port; ReceiveTimeout_ 30.
  clsShrRQBusDriver_V221();
  // Linux addition: the same on another port link (the simulated RQ-Bus slave's in-process transport, test doubles).
  explicit clsShrRQBusDriver_V221(std::shared_ptr<RQBDrv25::PortLink> port);
  // Closes the port, errors ignored.
  ~clsShrRQBusDriver_V221();
  clsShrRQBusDriver_V221(const clsShrRQBusDriver_V221&) = delete;
  clsShrRQBusDriver_V221& operator=(const clsShrRQBusDriver_V221&) = delete;

  // "clsShrRQBusDriver_V20X", as the library has always reported it.
  std::string ModuleID_() const { return "clsShrRQBusDriver_V20X"; }
  // The result of the last Receive_.
  conRQBusTransmErrors LastTransmError_() const { return lastTransmError_; }
  // Waits for one frame to ToAddress_I: tokens and frames to other stations are passed over. The wait ends
  // 10 / baud rate x ReceiveTimeout_ + AddRecvTimeoutInmSec_I / 1000 seconds after the last character arrived.
  // Line faults end as LastTransmError_ 1 to 4, never raised. Characters behind the end marker are discarded.
  // Division by zero (11) while no baud rate was written.
  void Receive_(int32_t ToAddress_I, int32_t& FrameType_O, int32_t& FromAddress_O, std::string& RecvData_O,
                int32_t AddRecvTimeoutInmSec_I = 0);
  // Builds and sends one frame; the data go out for frame types 3 and 4 only. Overflow (6) for a type or an
  // address outside 0 to 255.
  void Send_(int32_t FrameType_I, int32_t ToAddress_I, int32_t FromAddress_I, const std::string& SendData_I);
  // Let closes an open port first; true opens it (10 attempts, then 10000 "Unable to open COM port!") and sets
  // 8 data bits, no parity, 1 stop bit, all characters per read, text input, no flow control, DTR on, RTS off and
  // the UART-buffer flag off. Baud rate and port number stay as they are.
  bool Open_() const;
  void Open_(bool value);
  yrcom_LineMode LineMode_() const;
  void LineMode_(yrcom_LineMode value);
  int32_t ComPort_() const;
  void ComPort_(int32_t value);
  // Let sets the port's rate and remembers it for the receive time-out.
  int32_t Baudrate_() const;
  void Baudrate_(yrcom_Baudrate value);
  // Character periods of the receive time-out.
  int32_t ReceiveTimeout_() const { return receiveTimeout_; }
  void ReceiveTimeout_(int32_t value) { receiveTimeout_ = value; }

 private:
  friend class clsShrRQBusHandler_V221;
  static constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

  // Receive_ that ends by limitNs on the kit's clock at the latest: the wait still moves with every character,
  // but never past the limit (a transaction's own deadline; a peer that never stops talking cannot hold it).
  void receive(int32_t toAddress, int32_t& frameType, int32_t& fromAddress, std::string& data,
               int32_t addTimeoutMs, int64_t limitNs);
  conRQBusTransmErrors Finish(conRQBusTransmErrors error);

  std::shared_ptr<RQBDrv25::PortLink> port_;
  int32_t baud_ = 0;
  int32_t receiveTimeout_ = 30;
  conRQBusTransmErrors lastTransmError_ = rqte_OK_;
};

}  // namespace RQBusM221
