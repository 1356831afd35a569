// What the RQ-Bus libraries need of their serial port: the line parameters, opening, the bytes out and in, and a
// wait for input that blocks instead of spinning. Bytes travel as the characters of a std::string, one per byte.
// The production link is the PortZ15 port (Main's default); tests and the simulated RQ-Bus slave's in-process
// transport put their own in its place.
#pragma once

#include <cstdint>
#include <string>

#include "rqbus/frame/Export.h"

namespace RQBDrv25 {

class RQBDRV25_API PortLink {
 public:
  virtual ~PortLink();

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
};

}  // namespace RQBDrv25
