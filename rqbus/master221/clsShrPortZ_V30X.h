// clsShrPortZ_V30X: the older master's own serial port with two line modes, on the kit's serial control. RS-232
// sends and receives through the control; RS-485 (transmitter keyed by RTS) sends through the UART registers of the
// utility library's serial helpers and receives through the control. Every other member passes through to the
// control, except the four fields of the settings text, which are edited one at a time. Every member name ends in
// "_". Errors of the control keep its numbers (380, 8000, 8002, 8005, 8012, 8015); the class's own are 10000.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "rqbus/master221/Enums.h"
#include "rqbus/master221/Export.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {
class CommControl;
}

namespace RQBusM221 {

class RQBUSM221_API clsShrPortZ_V30X {
 public:
  // Creates the control with port 1, DTR on, RTS off, no flow control, receive buffer 1024, transmit buffer 512,
  // text input of all characters, "9600,N,8,1". The utility library is not initialised here.
  clsShrPortZ_V30X();
  ~clsShrPortZ_V30X();  // closes an open port
  clsShrPortZ_V30X(const clsShrPortZ_V30X&) = delete;
  clsShrPortZ_V30X& operator=(const clsShrPortZ_V30X&) = delete;

  std::string ModuleID_() const { return "clsShrPortZ_V30X"; }
  // 0 or 1; any other value raises 10000 "Illegal LineMode!" and keeps the mode.
  yrcom_LineMode LineMode_() const { return lineMode_; }
  void LineMode_(yrcom_LineMode value);
  // Stored only.
  bool UseUARTBuffer_() const { return useUartBuffer_; }
  void UseUARTBuffer_(bool value) { useUartBuffer_ = value; }
  // Shows every setting in an OK-only box titled with the caption, or "PortZ Settings" without one.
  Toolbox37::Variant xShowAllSettings_(const std::optional<std::string>& MsgBoxCaption_I = std::nullopt);
  // RS-232: handed to the control's output unchanged. RS-485: sent as text on the port last written through
  // CommPort_ (0 until then: "Illegal COM number!"); returns when the last bit has left.
  void OutputData_(const Toolbox37::Variant& value);
  // Bytes waiting; writing any value empties the receive buffer.
  int16_t InBufferCount_();
  void InBufferCount_(int16_t value);
  // The control's input; never raises (Empty on an error).
  Toolbox37::Variant InputData_();
  int32_t OutBufferCount_();
  // True: up to 10 attempts with their errors ignored, then 10000 "Unable to open COM port!" when still closed.
  bool PortOpen_() const;
  void PortOpen_(bool value);
  // Let also records the number as the RS-485 port number. Values above 32767 overflow (6).
  int32_t CommPort_() const;
  void CommPort_(int32_t value);
  // Fields 0 to 3 of the settings text.
  yrcom_Baudrate Baudrate_() const;
  void Baudrate_(yrcom_Baudrate value);
  // 0..4 = "N", "O", "E", "S", "M"; another number raises 10000 "No exchange value to change to!".
  yrcom_ParityMode Parity_() const;
  void Parity_(yrcom_ParityMode value);
  yrcom_Databits Databits_() const;
  void Databits_(yrcom_Databits value);
  yrcom_Stopbits Stopbits_() const;
  void Stopbits_(yrcom_Stopbits value);
  bool DTREnable_() const;
  void DTREnable_(bool value);
  yrcom_FlowControl Handshaking_() const;
  void Handshaking_(yrcom_FlowControl value);
  int32_t InBufferSize_() const;
  void InBufferSize_(int32_t value);
  int32_t InputLen_() const;
  void InputLen_(int32_t value);
  yrcom_InputMode InputMode_() const;
  void InputMode_(yrcom_InputMode value);
  int32_t OutBufferSize_() const;
  void OutBufferSize_(int32_t value);
  bool RTSEnable_() const;
  void RTSEnable_(bool value);
  bool CDHolding_();
  bool CTSHolding_();
  bool DSRHolding_();
  // The control's event code while OnComm runs, 0 otherwise.
  int16_t CommEvent_() const { return commEvent_; }
  int32_t RThreshold_() const;
  void RThreshold_(int32_t value);

  // Raised whenever the control raises its comm event.
  Toolbox37::Event<> OnComm;

  // --- Linux addition ---
  // Blocks until bytes wait or TimeoutMs_I has passed on the kit's clock; true when bytes wait. 8012 when closed.
  bool WaitInput(double TimeoutMs_I);

 private:
  std::unique_ptr<Toolbox37::CommControl> control_;
  yrcom_LineMode lineMode_ = RS232_;
  int32_t rs485PortNo_ = 0;
  bool useUartBuffer_ = false;
  int16_t commEvent_ = 0;
};

}  // namespace RQBusM221
