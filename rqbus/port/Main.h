// Main: one serial port with two line modes. RS-232 sends and receives through the kit's serial control;
// RS-485 (transmitter keyed by RTS) sends through the UART registers of the utility library's serial helpers
// (RTS raised for exactly the time of the transmission) and receives through the control. Every other member
// passes through to the control, except the four fields of the settings text, which are edited one at a time.
// Errors of the control keep its numbers (380, 8000, 8002, 8005, 8012, 8015); the class's own are 10000.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "rqbus/port/Export.h"
#include "rqbus/port/MainDecl.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {
class CommControl;
class Utl;
}  // namespace Toolbox37

namespace PortZ15 {

class PORTZ15_API Main {
 public:
  // Initialises the library's Utl for a component library, creates the control and gives it the defaults:
  // port 1, DTR on, RTS off, no flow control, buffers 8192, text input of all characters, "9600,N,8,1".
  Main();
  ~Main();  // closes an open port
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  // 0 or 1; any other value raises 10000 "Illegal LineMode!" and keeps the mode.
  ccoc_LineMode LineMode() const { return lineMode_; }
  void LineMode(ccoc_LineMode value);
  // Stored only.
  bool UseUARTBuffer() const { return useUartBuffer_; }
  void UseUARTBuffer(bool value) { useUartBuffer_ = value; }
  // Shows every setting in an OK-only box titled with the caption, or "PortZ Settings" without one.
  Toolbox37::Variant xShowAllSettings_(const std::optional<std::string>& MsgBoxCaption_I = std::nullopt);
  // RS-232: handed to the control's output unchanged. RS-485: sent as text on the port last written through
  // CommPort (0 until then: "Illegal COM number!"); returns when the last bit has left.
  void OutputData(const Toolbox37::Variant& value);
  // Bytes waiting; writing any value empties the receive buffer.
  int16_t InBufferCount();
  void InBufferCount(int16_t value);
  // The control's input; never raises (Empty on an error).
  Toolbox37::Variant InputData();
  int32_t OutBufferCount();
  // True: up to 10 attempts with their errors ignored, then 10000 "Unable to open COM port!" when still closed.
  bool PortOpen() const;
  void PortOpen(bool value);
  // Let also records the number as the RS-485 port number. Values above 32767 overflow (6).
  int32_t CommPort() const;
  void CommPort(int32_t value);
  // Fields 0 to 3 of the settings text.
  ccod_Baudrate BaudRate() const;
  void BaudRate(ccod_Baudrate value);
  // 0..4 = "N", "O", "E", "S", "M"; another number raises 10000 "No exchange value to change to!".
  ccoe_ParityMode Parity() const;
  void Parity(ccoe_ParityMode value);
  ccof_Databits Databits() const;
  void Databits(ccof_Databits value);
  ccog_Stopbits StopBits() const;
  void StopBits(ccog_Stopbits value);
  bool DTREnable() const;
  void DTREnable(bool value);
  ccoa_FlowControl Handshaking() const;
  void Handshaking(ccoa_FlowControl value);
  int32_t InBufferSize() const;
  void InBufferSize(int32_t value);
  int32_t InputLen() const;
  void InputLen(int32_t value);
  ccob_InputMode InputMode() const;
  void InputMode(ccob_InputMode value);
  int32_t OutBufferSize() const;
  void OutBufferSize(int32_t value);
  bool RTSEnable() const;
  void RTSEnable(bool value);
  bool CDHolding();
  bool CTSHolding();
  bool DSRHolding();
  // The control's event code while OnComm runs, 0 otherwise.
  int16_t CommEvent() const { return commEvent_; }
  int32_t RThreshold() const;
  void RThreshold(int32_t value);

  // Raised whenever the control raises its comm event.
  Toolbox37::Event<> OnComm;

  // --- Linux addition ---
  // Blocks until bytes wait or TimeoutMs_I has passed on the kit's clock; true when bytes wait. 8012 when closed.
  bool WaitInput(double TimeoutMs_I);

 private:
  std::unique_ptr<Toolbox37::Utl> utl_;
  std::unique_ptr<Toolbox37::CommControl> control_;
  ccoc_LineMode lineMode_ = ccoc_RS232_;
  int32_t rs485PortNo_ = 0;
  bool useUartBuffer_ = false;
  int16_t commEvent_ = 0;
};

}  // namespace PortZ15
