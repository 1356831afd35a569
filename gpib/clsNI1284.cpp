/*
 * Runs a GPIB board through the NI-488.2 routines and keeps a record of what the last one did. The
 * bus members follow one pattern: beginCall prepares the thread, a driver routine runs, and
 * traceCall copies the thread's status into the trace, words a failure and calls the owner back.
 * Info_ later answers from that trace without touching the bus. FindDevices_ makes several such
 * calls in a row and fills the device list that the DeviceList members read. The board number in
 * boardAddress_ goes into each routine and is locked while the board is open.
 */
#include "gpib/clsNI1284.h"

#include <algorithm>

#include "gpib/Error.h"
#include "gpib/Hooks.h"
#include "gpib/detail/TextTrim.h"
#include "gpib/ni488/Ni488.h"

namespace GpibBridge15 {
namespace {

constexpr const char* kUnknownDevice = ">>> Unknown GPIB-device <<<";
constexpr const char* kIdnQuery = "*IDN?";
constexpr long kReceiveBufferSize = 4096;
constexpr long kIdnBufferSize = 64;
// Addresses the bus scan asks for (0 to 30), and the room for its results.
constexpr int kScanAddresses = 31;
// One more than the limit given to FindLstn, so a NOADDR remains at the end even when all 31
// places before it are filled.
constexpr int kScanResults = 32;
// Set on the code of a failed call so that code 0 (EDVR) still differs from success: 0 becomes
// 0x80 and 6 becomes 0x86. Info_ takes it off again with kErrorUnmark, 0x86 giving 6.
constexpr int32_t kErrorMark = 0x80;
constexpr int32_t kErrorUnmark = 0xFF7F;

// The driver's status variables are registered once per thread, before its first routine.
thread_local bool threadRegistered = false;

// Being noreturn, it also ends the switch cases below that have no break.
[[noreturn]] void abnormalTermination() { throw Error(kLibError, "", "Abnormal termination!"); }

void ensureThreadRegistered() {
  if (threadRegistered) return;
  switch (ni488::RegisterGpibGlobalsForThread()) {
    case ni488::kRegistered:
      break;
    case ni488::kAlreadyRegistered:
      ni488::UnregisterGpibGlobalsForThread();
      ni488::RegisterGpibGlobalsForThread();
      break;
    case ni488::kNotMultiThreaded:
      hooks::MsgBox("Operating System is not multi-threaded. Quitting the Program!", hooks::kBoxCritical);
      ni488::UnregisterGpibGlobalsForThread();
      abnormalTermination();
    case ni488::kRegistrationFailed:
      hooks::MsgBox("Unable to register GPIB thread globals. Quitting the Program!", hooks::kBoxCritical);
      ni488::UnregisterGpibGlobalsForThread();
      abnormalTermination();
    default:
      hooks::MsgBox("Unknown Error for Registering GPIB Globals!!! Quitting the Program!", hooks::kBoxCritical);
      abnormalTermination();
  }
  // Reached only when no case has thrown, so a thread whose registration failed tries again at its
  // next call.
  threadRegistered = true;
}

// Upper-case hexadecimal digits of a 16-bit value, no leading zeros.
std::string hex16(int16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Unsigned, so that the shift brings in zeros and the loop ends: -1 gives "FFFF". The loop body
  // runs before the test, so 0 gives "0" and not an empty text.
  auto v = static_cast<uint16_t>(value);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[v & 0xF]);
    v = static_cast<uint16_t>(v >> 4);
  } while (v != 0);
  return text;
}

// Resets the hourglass pointer on every way out of the scan.
struct BusyScope {
  BusyScope() { hooks::BusyCursor(true); }
  ~BusyScope() { hooks::BusyCursor(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

clsNI1284::clsNI1284() = default;

void clsNI1284::beginCall() {
  failureReason_.clear();
  ensureThreadRegistered();
}

int32_t clsNI1284::traceCall(int16_t address, std::string function, std::string message) {
  // The status is copied before anything else, since the next driver routine on this thread would
  // overwrite it.
  ibsta_ = ni488::ThreadIbsta();
  iberr_ = ni488::ThreadIberr();
  ibcntl_ = ni488::ThreadIbcntl();
  trace_.startEntry(address, std::move(function), std::move(message));
  trace_.status = ibsta_;
  // The driver's error code counts only while the ERR bit is set; otherwise the trace gets 0,
  // whatever iberr_ holds.
  trace_.error = (ibsta_ & ni488::ERR) != 0 ? (iberr_ | kErrorMark) : 0;
  if (trace_.error != 0) {
    // The layer's words where it has them (which library, which board, the system's reason), else the code's.
    const std::string text = ni488::ThreadErrorText();
    failureReason_ = text.empty() ? GetIBerrDescription(static_cast<int16_t>(iberr_)) : text;
  }
  // Called last, so the owner finds the trace and the failure reason complete. The callback runs
  // inside the bus call, before the member returns to its caller.
  notifyOwner();
  return trace_.error;
}

// Expects the code without the error mark. Codes with no entry, such as 9 and 13, get the general
// text.
std::string clsNI1284::GetIBerrDescription(int16_t ErrCode_I) const {
  switch (ErrCode_I) {
    case 0: return "EDVR - System error";
    case 1: return "ECIC - Function requires GPIB board to be CIC";
    case 2: return "ENOL - No listeners on the GPIB";
    case 3: return "EADR - Interface board not addressed correctly";
    case 4: return "EARG - Invalid argument to function call";
    case 5: return "ESAC - Function requires GPIB board to be SAC";
    case 6: return "EABO - I/O operation aborted ( timeout )";
    case 7: return "ENEB - Non-existent GPIB board";
    case 8: return "EDMA - DMA Error";
    case 10: return "EOIP - I/O operation started before previous operation completed";
    case 11: return "ECAP - No capability for intended operation";
    case 12: return "EFSO - File system operation error";
    case 14: return "EBUS - Command error during device call / GPIB bus error";
    case 15: return "ESTB - Serial poll status byte lost / queue overflow";
    case 16: return "ESRQ - SRQ remains asserted";
    case 20: return "ETAB - The return buffer is full / table problem";
    case 21: return "???";
    default: return "Unknown GPIB error";
  }
}

std::string clsNI1284::GetIBstaDescription(int32_t StatMask_I) const {
  // Ordered from the highest bit down: entry i belongs to bit 15 - i, so the order must not
  // change.
  static constexpr const char* kBitTexts[16] = {
      "EERR - Error detected",         "TIMO - Timeout",
      "EEND - EOI or EOS detected",    "SRQI - SRQ detected by CIC",
      "RQS - Device requesting service", "SPOLL - Board has been serially polled",
      "eevent - An event has occured", "CMPL - I/O completed",
      "LOK - Local lockout state",     "RREM - Remote state",
      "CIC - Controller-in-Charge",    "AATN - Attention asserted",
      "TACS - Talker active",          "LACS - Listener active",
      "DTAS - Device trigger state",   "DCAS - Device clear state"};
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // For 0x8100 the bits at i = 0 and i = 7 match, giving the EERR and CMPL texts on two lines. A
    // mask of 0 gives an empty text.
    if ((StatMask_I & (0x8000 >> i)) == 0) continue;
    if (!text.empty()) text += "\r\n";
    text += kBitTexts[i];
  }
  return text;
}

void clsNI1284::BoardAddress_(int16_t Adr_I) {
  // The number is passed to every routine, so a change while open would make the later close go to
  // another board.
  if (boardOpen_) {
    throw Error(kLibError, "clsNIB1284 - BoardAddress_", "Can't change address when GPIB-board is active");
  }
  boardAddress_ = Adr_I;
}

std::string clsNI1284::DeviceListDescriptor_(int16_t DevListNo_I) const {
  // The limit is the size of the list, not the number of devices found; a place past the count
  // gives the filler entry, whose address is -1.
  if (DevListNo_I < 0 || DevListNo_I >= kDeviceListSize) RaisePlatform(errSubscriptOutOfRange);
  return deviceList_[static_cast<std::size_t>(DevListNo_I)].descriptor;
}

int16_t clsNI1284::DeviceListAddress_(int16_t DevListNo_I) const {
  if (DevListNo_I < 0 || DevListNo_I >= kDeviceListSize) RaisePlatform(errSubscriptOutOfRange);
  return deviceList_[static_cast<std::size_t>(DevListNo_I)].address;
}

int16_t clsNI1284::listenFlag(int16_t address) {
  beginCall();
  int16_t listen = 0;
  ni488::ibln(boardAddress_, address, ni488::NO_SAD, &listen);
  // A failed call gives 0 just like a silent address; only the trace's error value tells the two
  // apart.
  if (traceCall(address, "ibln") != 0) return 0;
  return listen;
}

bool clsNI1284::DevicePresent_(int16_t DevAdr_I) { return listenFlag(DevAdr_I) != 0; }

int16_t clsNI1284::IBDeviceAvailable_(int16_t DevAdr_I) { return listenFlag(DevAdr_I); }

InfoValue clsNI1284::Info_(int16_t Subject_I) const {
  switch (Subject_I) {
    case IBTaskNo_: return trace_.taskNo;
    case IBAddress_: return trace_.address;
    case IBFunction_: return trace_.function;
    case IBMessage_: return trace_.message;
    case IBError_: return trace_.error & kErrorUnmark;
    case IBErrorDescription_: return GetIBerrDescription(static_cast<int16_t>(trace_.error & kErrorUnmark));
    case IBStatus_: return trace_.status;
    case IBStatusDescription_: return GetIBstaDescription(trace_.status);
    case SoftwareVersion_: return kSoftwareVersion;
    case IBFailureReason_: return failureReason_;
    default: throw Error(kLibError, "clsNIB1284 - Info_", "Unknown subject!");
  }
}

bool clsNI1284::FindDevices_() {
  BusyScope busy;
  beginCall();
  std::array<ni488::Addr4882_t, kScanAddresses + 1> addresses{};
  for (int i = 0; i < kScanAddresses; ++i) addresses[static_cast<std::size_t>(i)] = static_cast<int16_t>(i);
  addresses[kScanAddresses] = ni488::NOADDR;
  std::array<ni488::Addr4882_t, kScanResults> results;
  results.fill(ni488::NOADDR);
  ni488::FindLstn(boardAddress_, addresses.data(), results.data(), kScanAddresses);
  // The device list has not been touched yet, so a failed search keeps the result of the former
  // scan.
  if (traceCall(-1, "FindLstn") != 0) return true;

  // At most the limit given, and the list ends at its first NOADDR, whatever count the driver reports.
  const long found = std::clamp<long>(ibcntl_, 0, kScanAddresses);
  deviceListCount_ = 0;
  deviceList_.fill(DeviceEntry{-1, "True"});
  for (long j = 0; j < found; ++j) {
    const int16_t entry = results[static_cast<std::size_t>(j)];
    if (entry == ni488::NOADDR) break;
    if (entry == boardAddress_) continue;
    // The 5 is the length of the query text and must change along with it.
    ni488::Send(boardAddress_, entry, kIdnQuery, 5, ni488::NLend);
    if (traceCall(entry, "Send", "Command: *IDN?") != 0) return true;
    // Filled with blanks because the reply's length is not taken from the driver: what the device
    // leaves unwritten is trimmed off below.
    std::string reply(static_cast<std::size_t>(kIdnBufferSize), ' ');
    ni488::Receive(boardAddress_, entry, reply.data(), kIdnBufferSize, ni488::STOPend);
    // A device that fails here ends the scan; those entered before it stay in the list and in the
    // count.
    if (traceCall(entry, "Receive", "Response to: *IDN?") != 0) return true;
    reply = detail::trimBlanks(reply);
    if (reply.empty()) reply = kUnknownDevice;
    // The low byte is the primary address; a secondary address in the high byte is dropped.
    deviceList_[static_cast<std::size_t>(deviceListCount_)] = DeviceEntry{static_cast<int16_t>(entry & 0xFF), reply};
    ++deviceListCount_;
  }
  return false;
}

void clsNI1284::BoardOpen_(bool Open_I) {
  beginCall();
  if (Open_I) {
    ni488::ibonl(boardAddress_, 1);
    int32_t error = traceCall(-1, "ilonl%", "\"True\"");
    if (error == 0) {
      ni488::SendIFC(boardAddress_);
      error = traceCall(-1, "SendIFC");
    }
    // The board counts as open only if going online and the interface clear both succeeded;
    // SendIFC is not tried after a failed ibonl.
    boardOpen_ = error == 0;
  } else {
    ni488::ibonl(boardAddress_, 0);
    traceCall(-1, "ilonl%", "\"False\"");
    // Cleared even if the driver reports an error, so the board address can be set again
    // afterwards.
    boardOpen_ = false;
  }
}

void clsNI1284::IBSend_(int16_t DeviceAdr_I, const std::string& GPIBMessage_I) {
  beginCall();
  // NLend makes the driver add a newline and send EOI with it, so the message needs no terminator
  // of its own.
  ni488::Send(boardAddress_, DeviceAdr_I, GPIBMessage_I.data(), static_cast<long>(GPIBMessage_I.size()), ni488::NLend);
  traceCall(DeviceAdr_I, "Send", GPIBMessage_I);
}

void clsNI1284::IBDeviceRemote_(int16_t DeviceAdr_I, bool oEnable_I) {
  beginCall();
  // The routines take a list of addresses that ends at NOADDR; here it holds a single device.
  const std::array<ni488::Addr4882_t, 2> list{DeviceAdr_I, ni488::NOADDR};
  if (oEnable_I) {
    ni488::SetRWLS(boardAddress_, list.data());
    traceCall(DeviceAdr_I, "SetRWLS", "\"True\"");
  } else {
    ni488::EnableLocal(boardAddress_, list.data());
    traceCall(DeviceAdr_I, "EnableLocal", "\"True\"");
  }
}

std::string clsNI1284::IBReceive_(int16_t DeviceAdr_I) {
  beginCall();
  std::string buffer(static_cast<std::size_t>(kReceiveBufferSize), ' ');
  ni488::Receive(boardAddress_, DeviceAdr_I, buffer.data(), kReceiveBufferSize, ni488::STOPend);
  // Trimming makes no driver call, so the status that traceCall copies next is still that of
  // Receive. Blanks that the device itself sent at the end are lost too, and a read that brought
  // nothing gives an empty text.
  std::string result = detail::trimTrailingBlanks(buffer);
  traceCall(boardAddress_, "Receive", result);
  return result;
}

int16_t clsNI1284::IBDeviceStatus_(int16_t DeviceAdr_I) {
  beginCall();
  int16_t status = 0;
  ni488::ReadStatusByte(boardAddress_, DeviceAdr_I, &status);
  // The status byte goes into the trace as hexadecimal text: 80 is recorded as "h50".
  traceCall(boardAddress_, "ReadStatusByte", "h" + hex16(status));
  return status;
}

void clsNI1284::IBDeviceClear_(int16_t DeviceAdr_I) {
  beginCall();
  ni488::DevClear(boardAddress_, DeviceAdr_I);
  traceCall(boardAddress_, "DevClear");
}

}  // namespace GpibBridge15
