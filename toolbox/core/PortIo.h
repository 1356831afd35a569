// The port-I/O layer: byte-wide reads and writes of I/O port addresses, as the serial and parallel port
// helpers and the Kelbus bus driver use them. Reads are never cached and writes happen at once, in call order.
//
// Each address is served by a backend, chosen at every access:
//   - a bound backend (tests bind the emulated 16550 or a simulated parallel adapter; the latest binding of an
//     address wins, and explicit bindings win over the register views below);
//   - the UART register view of the serial control that has COM1-4 open (bases 0x3F8, 0x2F8, 0x3E8, 0x2E8,
//     eight registers each);
//   - raw x86 port access (ioperm + inb/outb) when the process asked for it (RequestRawAccess or the
//     environment variable TOOLBOX37_RAW_PORT_IO=1) and has the right (CAP_SYS_RAWIO); never for the four
//     UART bases, which the kernel's serial driver owns;
//   - otherwise no hardware answers: reads give 0xFF, writes are dropped. A UART base that no serial control
//     has open raises an error instead (an answer of 0xFF would read as "transmitter empty").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

// The two functions of the port-I/O component (Port: I/O address, 0 to 65535).
// Errors: 5 for an address outside 0 to 65535; 68 (device unavailable) for a UART base that no open serial
// control serves; whatever the serving backend raises.
TOOLBOX37_API uint8_t DlPortReadPortUchar(int32_t Port);
TOOLBOX37_API void DlPortWritePortUchar(int32_t Port, uint8_t Value);

namespace portio {

class TOOLBOX37_API PortIoBackend {
 public:
  virtual ~PortIoBackend();
  // port is the absolute I/O address.
  virtual uint8_t Read(uint16_t port) = 0;
  virtual void Write(uint16_t port, uint8_t value) = 0;
};

// The standard UART base of COM1-4 (0 for other numbers).
TOOLBOX37_API uint16_t UartBase(int comPort);
// True when the address lies in the eight registers of one of the four standard UART bases.
TOOLBOX37_API bool IsUartAddress(uint16_t port);

// Binds the addresses first..last (both included) to a backend. Returns an id for Unbind.
TOOLBOX37_API int Bind(uint16_t first, uint16_t last, std::shared_ptr<PortIoBackend> backend);
TOOLBOX37_API void Unbind(int id);

class ScopedBinding {
 public:
  ScopedBinding(uint16_t first, uint16_t last, std::shared_ptr<PortIoBackend> backend)
      : id_(Bind(first, last, std::move(backend))) {}
  ~ScopedBinding() { Unbind(id_); }
  ScopedBinding(const ScopedBinding&) = delete;
  ScopedBinding& operator=(const ScopedBinding&) = delete;

 private:
  int id_;
};

// Raw port access: asked for (true) or not. Access is obtained per address and thread with ioperm on first
// use; a refusal (no privilege, kernel lockdown, not x86) is kept and the address then reads as 0xFF.
TOOLBOX37_API void RequestRawAccess(bool on);
TOOLBOX37_API bool RawAccessRequested();
// The errno text of the last refusal of raw access, empty when none.
TOOLBOX37_API std::string RawAccessRefusal();
// When raw access was asked for: asks the system for the first parallel port's registers (kRawProbePort, as the
// parallel-port helpers would) and gives the refusal's text when it refuses. Nothing when raw access was not asked
// for or is had.
inline constexpr uint16_t kRawProbePort = 0x378;
TOOLBOX37_API std::optional<std::string> RawAccessRefused();
// The notice that direct port access is not available and what grants it, shown once per process in the library's
// message box (the first call that finds raw access refused shows it; later calls show nothing). True when shown.
TOOLBOX37_API bool NoticeRawAccessRefused();

namespace detail {
// The register view of an open serial control (lower priority than explicit bindings).
TOOLBOX37_API int BindSerialView(int comPort, std::shared_ptr<PortIoBackend> view);
// Stands in for the system's answer to RawAccessRefused (tests): the refusal text, or nothing when granted. nullptr
// restores the system's answer. Returns the previous one.
using RawAccessProbe = std::function<std::optional<std::string>()>;
TOOLBOX37_API RawAccessProbe SetRawAccessProbe(RawAccessProbe probe);
}  // namespace detail

}  // namespace portio
}  // namespace Toolbox37
