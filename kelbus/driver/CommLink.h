// What the bus driver needs of a serial communications control: the control's properties as the line access uses
// them, and a wait for input that blocks on the device instead of spinning. The production link is the shared
// serial control; tests plug in the simulated controller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelbus/driver/Export.h"

namespace Kelbus55 {

class KELBUS55_API CommLink {
 public:
  virtual ~CommLink();

  virtual void CommPort(int16_t port) = 0;
  virtual int16_t CommPort() const = 0;
  virtual void PortOpen(bool open) = 0;
  virtual bool PortOpen() const = 0;
  // "19200,N,8,2"; applied at once while the port is open (after the bytes already written have left).
  virtual void Settings(const std::string& settings) = 0;
  virtual std::string Settings() const = 0;
  virtual void InputLen(int16_t length) = 0;
  // 1: binary.
  virtual void InputMode(int32_t mode) = 0;
  virtual void ParityReplace(const std::string& text) = 0;
  // Bytes waiting; setting 0 discards them.
  virtual int16_t InBufferCount() = 0;
  virtual void InBufferCount(int16_t count) = 0;
  // Every waiting byte.
  virtual std::vector<uint8_t> Input() = 0;
  virtual void Output(const std::vector<uint8_t>& bytes) = 0;
  // Blocks until count bytes wait or the time source has reached deadlineNs (Clock().NowNs()); may return earlier.
  virtual void WaitInput(int32_t count, int64_t deadlineNs) = 0;
};

}  // namespace Kelbus55
