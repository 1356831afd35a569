/*
 * Routes each byte read or write of an I/O port to whatever serves that address at that moment.
 * The two DlPort functions at the end check the address, then try a bound backend, then raise an
 * error for an unserved UART register, and only then turn to raw processor access. Bindings and
 * the raw-access setting live in one registry for the process, while the rights obtained from the
 * kernel are remembered per thread. The notice about refused raw access uses the same decision and
 * is shown at most once.
 */
#include "toolbox/core/PortIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define TOOLBOX37_HAVE_RAW_PORT_IO 1
#endif

#include "toolbox/core/Error.h"
#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil__Hex.h"

namespace Toolbox37 {
namespace portio {

PortIoBackend::~PortIoBackend() = default;

namespace {

struct BindingEntry {
  int Id;
  uint16_t First;
  uint16_t Last;
  int Tier;  // 1 explicit, 0 serial view
  std::shared_ptr<PortIoBackend> Backend;
};

struct Registry {
  std::vector<BindingEntry> Entries;
  int NextId = 0;
  int RawRequested = -1;  // -1 not decided yet (environment read on first use)
  std::string RawRefusal;
};

Registry& Reg() {
  static Registry r;
  return r;
}

constexpr uint16_t kUartBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// Ranges may overlap. The higher tier wins, and within a tier the higher id, which is the later
// binding; once that is unbound, the earlier one serves the address again. The pointer is borrowed
// from the registry entry, so it must not outlive the binding.
PortIoBackend* Find(uint16_t port) {
  const BindingEntry* best = nullptr;
  for (const auto& e : Reg().Entries) {
    if (port < e.First || port > e.Last) continue;
    if (!best || e.Tier > best->Tier || (e.Tier == best->Tier && e.Id > best->Id)) best = &e;
  }
  return best ? best->Backend.get() : nullptr;
}

int addBinding(uint16_t first, uint16_t last, int tier, std::shared_ptr<PortIoBackend> backend) {
  Registry& r = Reg();
  // Ids start at 1 and are not reused, which leaves 0 free to mean "no binding".
  const int id = ++r.NextId;
  r.Entries.push_back({id, first, last, tier, std::move(backend)});
  return id;
}

std::string Hex(uint16_t v) { return Toolbox37::detail::Internal<clsUtil__Hex>().HEX32DEC_Dec2Hex(v, 0); }

// The check comes before narrowing to 16 bits: otherwise -1 would turn into port 65535 and 65536
// into port 0.
uint16_t checkAddress(int32_t port, const char* source) {
  if (port < 0 || port > 0xFFFF) RaisePlatform(errInvalidProcedureCall, source);
  return static_cast<uint16_t>(port);
}

[[noreturn]] void raiseUnboundUart(uint16_t port, const char* source) {
  Raise(errDeviceUnavailable, source,
        PlatformErrorText(errDeviceUnavailable) + ": no serial port is open at I/O address &H" + Hex(port));
}

#ifdef TOOLBOX37_HAVE_RAW_PORT_IO
// Ports granted to this thread (ioperm is per thread); 0 unknown, 1 granted, 2 refused.
thread_local std::vector<uint8_t> tGranted;

// Asks the kernel at most once per port and thread, and remembers a refusal as well as a grant. A
// thread that was refused keeps that answer even if the privilege is gained later. The table of
// 65536 bytes is allocated only in threads that get this far.
bool rawAvailable(uint16_t port) {
  if (tGranted.empty()) tGranted.assign(65536, 0);
  uint8_t& g = tGranted[port];
  if (g == 0) {
    if (ioperm(port, 1, 1) == 0) {
      g = 1;
    } else {
      g = 2;
      Reg().RawRefusal = std::strerror(errno);
    }
  }
  return g == 1;
}
#endif

// Also records why access failed, for RawAccessRefusal. When raw access was not requested it
// returns before touching the kernel or the recorded reason.
bool useRaw(uint16_t port) {
  if (!RawAccessRequested()) return false;
#ifdef TOOLBOX37_HAVE_RAW_PORT_IO
  return rawAvailable(port);
#else
  (void)port;
  Reg().RawRefusal = "raw port access needs an x86 processor";
  return false;
#endif
}

}  // namespace

uint16_t UartBase(int comPort) { return comPort >= 1 && comPort <= 4 ? kUartBases[comPort - 1] : 0; }

bool IsUartAddress(uint16_t port) {
  // Both ends count: for base 0x3F8 the range is 0x3F8 to 0x3FF.
  for (uint16_t b : kUartBases)
    if (port >= b && port <= b + 7) return true;
  return false;
}

int Bind(uint16_t first, uint16_t last, std::shared_ptr<PortIoBackend> backend) {
  return addBinding(first, last, 1, std::move(backend));
}

void Unbind(int id) {
  auto& v = Reg().Entries;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->Id == id) {
      // Erasing invalidates the iterator, so the loop has to end here. An id that is not found, 0
      // included, changes nothing.
      v.erase(it);
      return;
    }
}

void RequestRawAccess(bool on) { Reg().RawRequested = on ? 1 : 0; }

// The environment is read only while nothing has been decided, so an earlier RequestRawAccess call
// takes precedence and later changes of the variable have no effect. Only the exact value "1"
// turns access on.
bool RawAccessRequested() {
  Registry& r = Reg();
  if (r.RawRequested < 0) {
    const char* env = std::getenv("TOOLBOX37_RAW_PORT_IO");
    r.RawRequested = env && std::strcmp(env, "1") == 0 ? 1 : 0;
  }
  return r.RawRequested == 1;
}

std::string RawAccessRefusal() { return Reg().RawRefusal; }

namespace {

detail::RawAccessProbe& Probe() {
  static detail::RawAccessProbe probe;
  return probe;
}

// Line breaks between paragraphs only: the message box wraps a paragraph to its own width.
const char* const kRawAccessNotice =
    "Direct access to the I/O ports is not available!\n"
    "\n"
    "The system refused it: %1.\n"
    "\n"
    "The parallel-port helpers reach the port registers directly. This is granted by the capability "
    "CAP_SYS_RAWIO together with the environment variable TOOLBOX37_RAW_PORT_IO=1: grant the capability to "
    "the program file with 'setcap cap_sys_rawio+ep <program>' rather than running it as root.\n"
    "\n"
    "Until then every parallel port reads as not present.";

}  // namespace

// An installed probe replaces the kernel's answer but not the request: without a request the
// result is empty and the probe is not called.
std::optional<std::string> RawAccessRefused() {
  if (!RawAccessRequested()) return std::nullopt;
  if (Probe()) return Probe()();
  if (useRaw(kRawProbePort)) return std::nullopt;
  return RawAccessRefusal();
}

bool NoticeRawAccessRefused() {
  static bool shown = false;
  if (shown) return false;
  const std::optional<std::string> refusal = RawAccessRefused();
  if (!refusal) return false;
  // Set before the box opens, so a call made while it is still up does not show a second one. When
  // nothing was refused the flag stays false, and a later refusal can still be announced.
  shown = true;
  std::string text = kRawAccessNotice;
  text.replace(text.find("%1"), 2, refusal->empty() ? std::string("no reason given") : *refusal);
  Toolbox37::detail::RequestBip(1, 0);
  hooks::MsgBox(text, hooks::mbOKOnly | hooks::mbExclamation, "Driver Installation Notice");
  return true;
}

namespace detail {
RawAccessProbe SetRawAccessProbe(RawAccessProbe probe) { return std::exchange(Probe(), std::move(probe)); }

// COM2 binds 0x2F8 to 0x2FF. For a number outside 1 to 4 nothing is bound and the result is 0,
// which Unbind ignores.
int BindSerialView(int comPort, std::shared_ptr<PortIoBackend> view) {
  const uint16_t base = UartBase(comPort);
  if (base == 0) return 0;
  return addBinding(base, static_cast<uint16_t>(base + 7), 0, std::move(view));
}
}  // namespace detail

}  // namespace portio

uint8_t DlPortReadPortUchar(int32_t Port) {
  constexpr const char* kSource = "DlPortReadPortUchar";
  const uint16_t port = portio::checkAddress(Port, kSource);
  // Bindings come before the UART check, so an emulated or opened serial port answers at its
  // standard address instead of raising the error.
  if (auto* b = portio::Find(port)) return b->Read(port);
  if (portio::IsUartAddress(port)) portio::raiseUnboundUart(port, kSource);
#ifdef TOOLBOX37_HAVE_RAW_PORT_IO
  if (portio::useRaw(port)) return inb(port);
#else
  // The result is not needed here: the call records the reason for the refusal.
  portio::useRaw(port);
#endif
  return 0xFF;
}

void DlPortWritePortUchar(int32_t Port, uint8_t Value) {
  constexpr const char* kSource = "DlPortWritePortUchar";
  const uint16_t port = portio::checkAddress(Port, kSource);
  if (auto* b = portio::Find(port)) {
    b->Write(port, Value);
    return;
  }
  if (portio::IsUartAddress(port)) portio::raiseUnboundUart(port, kSource);
#ifdef TOOLBOX37_HAVE_RAW_PORT_IO
  // outb takes the value first and the port second. Without access the byte is dropped silently.
  if (portio::useRaw(port)) outb(Value, port);
#else
  portio::useRaw(port);
#endif
}

}  // namespace Toolbox37
