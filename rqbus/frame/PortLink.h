// What the RQ-Bus libraries need of their serial port: the line parameters, opening, the bytes out and in, and a
// wait for input that blocks instead of spinning. Bytes travel as the characters of a std::string, one per byte.
// The production link is the PortZ15 port (Main's default); tests and the simulated RQ-Bus slave's in-process
// transport put their own in its place. Header-only: a library that carries its own port (the older all-in-one
// master) implements it without linking RQBDrv25.
#pragma once

#include <cstdint>
#include <string>

#include "rqbus/frame/Export.h"

namespace RQBDrv25 {

class RQBDRV25_API PortLink {
 public:
  virtual ~PortLink() = default;

  virtual int32_t CommPort() const = 0;
  virtual void CommPort(int32_t value) = 0;
  virtual int32_t BaudRate() const = 0;
  virtual void BaudRate(int32_t value) = 0;
  // 0 RS-232, 1 RS-485 keyed by RTS; another value raises 10000 "Illegal LineMode!".
  virtual int32_t LineMode() const = 0;
  virtual void LineMode(int32_t value) = 0;
  virtual bool PortOpen() const = 0;
  // True opens (10000 "Unable to open COM port!" when the port stays closed); false closes.
  virtual void PortOpen(bool value) = 0;
  virtual void OutputData(const std::string& bytes) = 0;
  // Every byte waiting (empty when none, also on a read error).
  virtual std::string InputData() = 0;
  // Writing empties the receive buffer.
  virtual void InBufferCount(int16_t value) = 0;
  // Blocks until bytes wait or timeoutMs has passed on the kit's clock; true when bytes wait.
  virtual bool WaitInput(double timeoutMs) = 0;

  // The rest of the line, for a master that sets it whole after opening (data bits, parity 0 none to 4 mark, stop
  // bits, characters per read 0 = all, input mode 0 text / 1 binary, flow control 0 none, DTR, RTS, the UART-buffer
  // flag). A link without these settings keeps the default, which sets nothing.
  struct LineSettings {
    int32_t databits = 8;
    int32_t parity = 0;
    int32_t stopbits = 1;
    int32_t inputLen = 0;
    int32_t inputMode = 0;
    int32_t handshaking = 0;
    bool dtrEnable = true;
    bool rtsEnable = false;
    bool useUartBuffer = false;
  };
  virtual void ApplyLineSettings(const LineSettings&) {}
};

}  // namespace RQBDrv25
