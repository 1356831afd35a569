/*
 * Serial port work falls here into three groups. The checks on a caller's control borrow it: keep
 * notes its state and closes it, tryInFrame opens it on the tried port, and Restore puts
 * everything back, whatever the outcome. Port searches either open each number through the hidden
 * window's control, which collects failure texts in notOpened_, or read the system's port list.
 * The divisor, UART and RS-485 routines talk to the UART registers directly through In and Out,
 * relative to the base of COM1 to COM4.
 */
#include "toolbox/core/clsUtil__Comm.h"

#include <algorithm>
#include <climits>
#include <functional>

#include "toolbox/core/CommControl.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/PortList.h"
#include "toolbox/core/PortMap.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/clsUtil__Array.h"

namespace Toolbox37 {

namespace detail {
CommControl& ComMain() {
  HiddenMain& frm = LibState::Get().EnsureFrmMain();
  if (!frm.comMain) frm.comMain = std::make_shared<CommControl>();
  return *frm.comMain;
}
}  // namespace detail

namespace {

constexpr const char* kLibSource = "Vrk_Toolbox37";
// While this line-control bit is set, offsets 0 and 1 of the UART address the divisor latch
// instead of the data and interrupt-enable registers.
constexpr uint8_t kLcrDlab = 0x80;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kLsrThre = 0x20;
// Two bits together, 0x20 + 0x40: holding register empty and shift register empty, so the last
// stop bit has left the UART.
constexpr uint8_t kLsrIdle = 0x60;

CommControl& Control(CommControl* c) {
  if (!c) RaisePlatform(errObjectNotSet, kLibSource);
  return *c;
}

// What the control test frame keeps of the caller's control.
struct Kept {
  std::string Settings;
  int16_t Port;
  bool Open;
};

// Reads the state before closing, since Open must record what the caller had. The control must be
// closed because tryInFrame sets another port number next.
Kept keep(CommControl& c) {
  Kept k{c.Settings(), c.CommPort(), c.PortOpen()};
  if (k.Open) c.PortOpen(false);
  return k;
}

// Steps 4 to 6 of the frame: port, settings, open, register work, close.
void tryInFrame(CommControl& c, int32_t port, const std::string& settings, const std::function<void()>& work) {
  // Without this check the cast below would wrap, and port 65537 would be tried as port 1.
  if (port < INT16_MIN || port > INT16_MAX) RaisePlatform(errOverflow, kLibSource);
  c.CommPort(static_cast<int16_t>(port));
  c.Settings(settings);
  c.PortOpen(true);
  // When work throws, the close below is skipped; the callers' Restore then closes the port. A
  // plain return inside work still reaches the close.
  work();
  c.PortOpen(false);
}

// Step 7: the kept settings, port and state back. A failure inside the frame can leave the port open on the
// tried port; it is closed first so that the port number can be set back.
void Restore(CommControl& c, const Kept& k) {
  if (c.PortOpen()) c.PortOpen(false);
  c.Settings(k.Settings);
  c.CommPort(k.Port);
  // Reopens the port only if the caller had it open; by now the settings and port number are the
  // caller's again.
  if (c.PortOpen() != k.Open) c.PortOpen(k.Open);
}

// Swaps the first field and keeps the rest: "9600,N,8,1" with 19200 gives "19200,N,8,1". A text
// without a comma is replaced as a whole.
std::string withBaud(const std::string& kept, int32_t baud) {
  const size_t comma = kept.find(',');
  return std::to_string(baud) + (comma == std::string::npos ? "" : kept.substr(comma));
}

// Runs inside the frame, so its error for a port outside 1 to 4 lands in the caller's catch block
// and the control is still restored.
uint16_t uartBaseOr(int32_t port, const char* error) {
  if (port < 1 || port > 4) Raise(LibError, "", error);
  return portio::UartBase(port);
}

uint8_t In(uint16_t port) { return DlPortReadPortUchar(port); }
void Out(uint16_t port, uint8_t v) { DlPortWritePortUchar(port, v); }

// Gives at least one field: an empty text yields one empty field, and a trailing comma yields an
// empty last one.
std::vector<std::string> splitFields(const std::string& s) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t comma = s.find(',', start);
    f.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return f;
    start = comma + 1;
  }
}

}  // namespace

// Opens the port at the new rate with no further work and turns the error number into the result.
// A port number beyond 16 bits also raises inside the frame and counts as ccod_OtherCommError_. A
// null control raises before anything is changed.
ccod_BaudrateError clsUtil__Comm::BaudrateValid(CommControl* MSCommControl_I, int32_t PortNumber_I,
                                                int32_t Baudrate_I) {
  CommControl& c = Control(MSCommControl_I);
  const Kept k = keep(c);
  ccod_BaudrateError result = ccod_BaudrateOK_;
  try {
    tryInFrame(c, PortNumber_I, withBaud(k.Settings, Baudrate_I), [] {});
  } catch (const Error& e) {
    if (e.Number() == comInvalidPropertyValue) {
      result = ccod_InvalidBaudrateValue_;
    } else if (e.Number() == comSetCommStateFailed) {
      result = ccod_BaudrateNotSupportedByHardware_;
    } else {
      result = ccod_OtherCommError_;
    }
  }
  Restore(c, k);
  return result;
}

// Uses two frames in a row: BaudrateValid opens, closes and restores first, then a second opening
// lets the registers be read while the rate is in force.
int32_t clsUtil__Comm::GetUART16cX50Divisor(CommControl* MSCommControl_I, int32_t PortNumber_I, int32_t Baudrate_I) {
  if (BaudrateValid(MSCommControl_I, PortNumber_I, Baudrate_I) != ccod_BaudrateOK_) return -1;
  CommControl& c = Control(MSCommControl_I);
  const Kept k = keep(c);
  int32_t result = -1;
  try {
    tryInFrame(c, PortNumber_I, withBaud(k.Settings, Baudrate_I), [&] {
      const uint16_t base = uartBaseOr(PortNumber_I, "SW Error 165458");
      // Switches offsets 0 and 1 to the divisor latch; the other line-control bits are kept by the
      // read-modify-write.
      Out(base + 3, In(base + 3) | kLcrDlab);
      const int32_t high = In(base + 1);  // the high byte is read first
      // High byte 1 and low byte 128 give 1 * 256 + 128 = 384.
      const int32_t divisor = high * 256 + In(base + 0);
      // The latch bit must go off again, or later data reads and writes would hit the divisor.
      Out(base + 3, In(base + 3) & 0x7F);
      result = divisor;
    });
  } catch (const Error&) {
    // Needed although result starts at -1: closing the port can fail after the divisor was already
    // stored.
    result = -1;
  }
  Restore(c, k);
  return result;
}

// Clears and sets two line-control bits in turn and reads each change back; one that does not
// stick ends the test with false. The returns leave only the lambda, so the port is still closed.
// A port that cannot be opened raises an error here instead of giving false.
bool clsUtil__Comm::Is16X50SerialPort(CommControl* MSCommControl_I, int32_t PortNumber_I) {
  CommControl& c = Control(MSCommControl_I);
  const Kept k = keep(c);
  bool result = false;
  try {
    tryInFrame(c, PortNumber_I, "19200,N,8,1", [&] {
      const uint16_t lcr = uartBaseOr(PortNumber_I, "SW Error: 124042") + 3;
      Out(lcr, In(lcr) & ~0x04);
      if (In(lcr) & 0x04) return;
      Out(lcr, In(lcr) | 0x04);
      if (!(In(lcr) & 0x04)) return;
      Out(lcr, In(lcr) & ~0x08);
      if (In(lcr) & 0x08) return;
      Out(lcr, In(lcr) | 0x08);
      if (!(In(lcr) & 0x08)) return;
      result = true;
    });
  } catch (const Error& e) {
    // The caller's control is put back before the error is raised.
    Restore(c, k);
    Raise(LibError, "", "Unexpected error in 'Is16X50SerialPort': " + e.Description());
  }
  Restore(c, k);
  return result;
}

// Sets the number outside the try block, so a rejected number reaches the caller as an error,
// while a port that merely fails to open gives false and a text in notOpened_. The public callers
// clear that list first.
bool clsUtil__Comm::TryOpenComPort(int32_t n) {
  if (n > portmap::MaxSerialPort) Raise(LibError, "", "Port number must be in the range COM 1 to COM 16!");
  CommControl& c = detail::ComMain();
  if (n < INT16_MIN) RaisePlatform(errOverflow, kLibSource);
  c.CommPort(static_cast<int16_t>(n));  // the control's own error for a number it rejects
  bool result = false;
  try {
    c.PortOpen(true);
    result = c.PortOpen();
  } catch (const Error& e) {
    result = false;
    // A port without a device in the map is left out; the map's own fault, the same for every port, is said once.
    if (!portmap::SerialDevice(static_cast<int>(n)).empty() &&
        std::find(notOpened_.begin(), notOpened_.end(), e.Description()) == notOpened_.end())
      notOpened_.push_back(e.Description());
  }
  // The shared control is closed for the next number. An error while closing does not change the
  // result already found.
  try {
    if (c.PortOpen()) c.PortOpen(false);
  } catch (const Error&) {
  }
  return result;
}

bool clsUtil__Comm::ComPortAvailable(int32_t PortNo_I) {
  notOpened_.clear();
  return TryOpenComPort(PortNo_I);
}

std::shared_ptr<Collection> clsUtil__Comm::ComPortsAvailable(std::optional<int16_t> NumberOfPortsToFind_I,
                                                             std::optional<int16_t> MaxPortNumberToCheck_I) {
  // Zero or a negative count means no limit.
  const int16_t find = NumberOfPortsToFind_I.value_or(0);
  const int16_t max = MaxPortNumberToCheck_I.value_or(16);
  auto ports = std::make_shared<Collection>();
  notOpened_.clear();
  // A maximum above the highest serial port raises in TryOpenComPort once the loop passes that
  // port, unless enough ports were found before.
  for (int32_t n = 1; n <= max; ++n) {
    if (TryOpenComPort(n)) ports->Add(Variant(n));
    if (find > 0 && ports->Count() == find) break;
  }
  return ports;
}

std::string clsUtil__Comm::SettingField(const std::string& settings, int32_t index) {
  const auto f = splitFields(settings);
  if (index < 0 || index >= static_cast<int32_t>(f.size())) RaisePlatform(errSubscriptOutOfRange, kLibSource);
  return f[static_cast<size_t>(index)];
}

// Splits, replaces one field and joins again, so the other fields keep their exact text, empty
// ones included.
std::string clsUtil__Comm::ReplaceSettingField(const std::string& settings, int32_t index, const std::string& value) {
  auto f = splitFields(settings);
  if (index < 0 || index >= static_cast<int32_t>(f.size())) RaisePlatform(errSubscriptOutOfRange, kLibSource);
  f[static_cast<size_t>(index)] = value;
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
  return out;
}

void clsUtil__Comm::ComSetting(CommControl* ComControl_I, ccoc_ComParameters ComParameter_I, const Variant& value) {
  CommControl& c = Control(ComControl_I);
  // The enumeration value is the field index. A missing field raises before the control is
  // written.
  c.Settings(ReplaceSettingField(c.Settings(), ComParameter_I, value.ToString()));
}

Variant clsUtil__Comm::ComSetting(CommControl* ComControl_I, ccoc_ComParameters ComParameter_I) {
  return Variant(SettingField(Control(ComControl_I).Settings(), ComParameter_I));
}

int16_t clsUtil__Comm::COMStdIOBaseAddr(int32_t COMNumber_I) {
  const uint16_t base = portio::UartBase(COMNumber_I);
  if (base == 0) Raise(LibError, "COMStdBaseAddr", "Illegal COM number!");
  // The result type is signed; TxRS485 casts back to uint16_t and so recovers the same address.
  return static_cast<int16_t>(base);
}

// Picks the numbers out of the port list and sorts them as numbers, so COM10 comes after COM2. If
// the list cannot be read, the collection is empty.
std::shared_ptr<Collection> clsUtil__Comm::ComPortsInstalled() {
  std::vector<portlist::PortRecord> records;
  VariantArray numbers;
  numbers.ElementType = vbLong;
  if (portlist::Enumerate(records)) {
    for (const auto& r : records) {
      const std::string name = detail::TrimSpaces(r.Name);
      if (name.size() < 3 || !cp1252::EqualsIgnoreCase(std::string_view(name).substr(0, 3), "COM")) continue;
      // The numeric value of the leading digits after "COM" (none: 0).
      int64_t v = 0;
      // "COM12:" gives 12. The bound on v ends the loop before 64 bits can overflow, and the
      // result is then capped at INT32_MAX.
      for (size_t i = 3; i < name.size() && name[i] >= '0' && name[i] <= '9' && v <= INT32_MAX; ++i)
        v = v * 10 + (name[i] - '0');
      numbers.Items.push_back(Variant(static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX))));
    }
  }
  Variant sorted(std::move(numbers));
  detail::Internal<clsUtil__Array>().BubleSort(sorted);
  auto out = std::make_shared<Collection>();
  for (const Variant& n : sorted.ToArray().Items) out->Add(n);
  return out;
}

// The texts add up in bit order: 3 gives "write read " with its trailing space, and 0 gives an
// empty text.
std::string clsUtil__Comm::PortTypeDescription(int32_t type) {
  std::string s;
  if (type & 1) s = "write ";
  if (type & 2) s += "read ";
  if (type & 4) s += "redirected ";
  if (type & 8) s += "network";
  return s;
}

// Unlike ComPortsInstalled this keeps every record in list order, with names untrimmed and ports
// other than COM included.
std::vector<std::shared_ptr<cls__PortInfo>> clsUtil__Comm::GetPortInfo() {
  std::vector<portlist::PortRecord> records;
  std::vector<std::shared_ptr<cls__PortInfo>> out;
  if (!portlist::Enumerate(records)) return out;
  for (const auto& r : records) {
    auto info = std::make_shared<cls__PortInfo>(detail::InternalAccess::Key());
    info->str_PortName = r.Name;
    info->str_PortDescription = r.Description;
    info->str_MonitorName = r.Monitor;
    info->lng_PortType = r.Type;
    info->str_PortTypeDescription = PortTypeDescription(r.Type);
    out.push_back(std::move(info));
  }
  return out;
}

void clsUtil__Comm::TxRS485(int32_t ComPort_I, const std::string& TxData_I) {
  const auto base = static_cast<uint16_t>(COMStdIOBaseAddr(ComPort_I));
  const uint16_t thr = base, mcr = base + 4, lsr = base + 5;
  auto fail = [&]() {
    // RTS is dropped before the error is raised, so a failed transmission does not keep the line
    // occupied.
    Out(mcr, In(mcr) & ~kMcrRts);
    Raise(LibError, "TxRS485", "Uart transmitter error!");
  };
  // Polls LSR until the mask is set; a transmitter that never gets there counts as a transmitter error.
  auto waitFor = [&](uint8_t mask) {
    // The deadline is set anew on each call, so the limit applies to a single byte and not to the
    // whole text.
    const int64_t deadline = Clock().NowNs() + kTxWaitNs;
    while ((In(lsr) & mask) != mask) {
      if (Clock().NowNs() >= deadline) fail();
    }
  };
  if ((In(lsr) & kLsrIdle) != kLsrIdle) fail();
  Out(mcr, In(mcr) | kMcrRts);
  for (char ch : TxData_I) {
    Out(thr, static_cast<uint8_t>(ch));
    // The next byte would overwrite this one if it were written before the holding register is
    // empty.
    waitFor(kLsrThre);
  }
  // An empty holding register only means the last byte has moved to the shift register. Dropping
  // RTS at that point would cut it off on the line.
  waitFor(kLsrIdle);
  Out(mcr, In(mcr) & ~kMcrRts);
}

}  // namespace Toolbox37
