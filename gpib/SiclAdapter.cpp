/*
 * Drives instruments over SICL sessions held in a table indexed by device address, which
 * BoardOpen_ fills and empties. Device members look up their session first, outside their try
 * block, so a bad address reaches the caller as an error. Within the block, check turns a failed
 * status into an exception, and the catch stores the reason and, except in the presence test,
 * traces the call and notifies the owner. Two thread-local texts carry the SICL wording alongside
 * the exception.
 */
#include "gpib/SiclAdapter.h"

#include <limits>

#include "gpib/Error.h"
#include "gpib/detail/TextTrim.h"
#include "gpib/sicl/Sicl.h"

namespace GpibBridge15 {
namespace {

// Width of the error text field of a raised SICL error.
constexpr std::size_t kErrorTextWidth = 60;

// The description of the SICL error being handled on this thread ("" while none is).
thread_local std::string currentErrorText;
// The whole text of the SICL error last raised on this thread (the raised description is cut to its field).
thread_local std::string raisedErrorText;

// Makes a caught SICL error the current one for as long as its handling runs.
class HandlingScope {
 public:
  // The text lives as long as the catch block, so an owner called back from traceCall can fetch it
  // through Info_, while a later query gets an empty text.
  explicit HandlingScope(const Error& error) { currentErrorText = error.Description(); }
  ~HandlingScope() { currentErrorText.clear(); }
  HandlingScope(const HandlingScope&) = delete;
  HandlingScope& operator=(const HandlingScope&) = delete;
};

// Raises the thread's SICL error when status shows a failure; a failure without an error number passes.
void check(int status) {
  if (status == 0) return;
  const int number = sicl::igeterrno();
  if (number == 0) return;
  std::string text = sicl::igeterrstr(number);
  // Saved before the resize, which pads a short text with blanks to 60 characters and cuts a
  // longer one; reasonOf recovers the full wording from here.
  raisedErrorText = text;
  text.resize(kErrorTextWidth, ' ');
  throw Error(number, kLibraryName, text);
}

// Why a caught error happened, in words: the whole SICL text when check raised it, else its description.
std::string reasonOf(const Error& e) {
  const std::string shown = detail::trimTrailingBlanks(e.Description());
  // The trimmed description being the start of the saved text marks an error raised by check.
  // Other errors, such as the overflow from openSession, normally don't match and keep their own
  // description.
  if (!shown.empty() && raisedErrorText.rfind(shown, 0) == 0) return raisedErrorText;
  return e.Description();
}

template <typename T>
T openSession(const std::string& address) {
  const sicl::INST session = sicl::iopen(address.c_str());
  if (session == 0) check(-1);
  // A session number must fit the adapter's type: 40000 passes for 32-bit sessions but raises
  // overflow (6) for 16-bit ones.
  if (session < std::numeric_limits<T>::min() || session > std::numeric_limits<T>::max()) {
    RaisePlatform(errOverflow);
  }
  return static_cast<T>(session);
}

}  // namespace

template <typename SessionT, int LastDevice>
std::string SiclAdapter<SessionT, LastDevice>::boardAddressText() const {
  return ifSiclName_ + std::to_string(boardAddress_);
}

template <typename SessionT, int LastDevice>
void SiclAdapter<SessionT, LastDevice>::traceCall(int16_t address, std::string function, std::string message,
                                                  int32_t error) {
  trace_.startEntry(address, std::move(function), std::move(message));
  // The error must be recorded before the callback, because notifyOwner passes on the stored
  // value.
  trace_.error = error;
  notifyOwner();
}

template <typename SessionT, int LastDevice>
void SiclAdapter<SessionT, LastDevice>::noteFailure(const Error& e) {
  failureReason_ = boardOpen_ || openFailure_.empty() ? reasonOf(e) : "The GPIB board did not open: " + openFailure_;
}

template <typename SessionT, int LastDevice>
void SiclAdapter<SessionT, LastDevice>::BoardAddress_(int32_t Adr_I) {
  // The address goes into the session names at opening, so it is fixed while those sessions are in
  // use.
  if (boardOpen_) {
    throw Error(kLibError, "clsA82350 - BoardAddress_", "Can't change address when GPIB-board is active");
  }
  boardAddress_ = Adr_I;
}

template <typename SessionT, int LastDevice>
SessionT SiclAdapter<SessionT, LastDevice>::zGetDeviceSessionNo(int16_t DeviceAdr_I) const {
  // The bound is the table size, not LastDevice: with LastDevice 30, address 31 passes and gives
  // its unopened entry, 0.
  if (DeviceAdr_I < 0 || DeviceAdr_I >= kSessionTableSize) RaisePlatform(errSubscriptOutOfRange);
  return sessions_[static_cast<std::size_t>(DeviceAdr_I)];
}

template <typename SessionT, int LastDevice>
InfoValue SiclAdapter<SessionT, LastDevice>::Info_(int16_t Subject_I) const {
  if (Subject_I == IBFailureReason_) return failureReason_;
  if (Subject_I != IBErrorDescription_) {
    throw Error(kLibError, kLibraryName, "clsA82350H - Info_\n\nUnknown subject!");
  }
  return currentErrorText;
}

template <typename SessionT, int LastDevice>
void SiclAdapter<SessionT, LastDevice>::zOpenDeviceSessions(bool Open_I) {
  for (int n = 0; n <= LastDevice; ++n) {
    SessionT& session = sessions_[static_cast<std::size_t>(n)];
    if (Open_I) {
      // Board address 0 and device 5 give "gpib0,5" with the default interface name.
      session = openSession<SessionT>(boardAddressText() + "," + std::to_string(n));
      check(sicl::itimeout(session, kSessionTimeoutMs));
    } else {
      check(sicl::iclose(session));
      session = 0;
    }
  }
}

template <typename SessionT, int LastDevice>
void SiclAdapter<SessionT, LastDevice>::BoardOpen_(bool Open_I) {
  failureReason_.clear();
  if (Open_I) {
    try {
      // The interface session is 16-bit in both adapter variants, so its number has the smaller
      // range even where device sessions are 32-bit.
      boardSession_ = openSession<int16_t>(boardAddressText());
      check(sicl::itimeout(boardSession_, kSessionTimeoutMs));
      check(sicl::iclear(boardSession_));
      zOpenDeviceSessions(true);
      // Set after every device session has opened; a failure anywhere before leaves the board
      // marked closed and keeps the reason for later calls.
      boardOpen_ = true;
      openFailure_.clear();
    } catch (const Error& e) {
      failureReason_ = reasonOf(e);
      openFailure_ = failureReason_;
      boardOpen_ = false;
    }
    return;
  }
  try {
    // Needs the interface session, so remote enable is dropped before any session closes; the
    // device sessions then close ahead of the interface.
    check(sicl::igpibrenctl(boardSession_, 0));
    zOpenDeviceSessions(false);
    check(sicl::iclose(boardSession_));
    boardSession_ = 0;
  } catch (const Error& e) {
    // Closing ends closed whatever failed.
    noteFailure(e);
  }
  // Cleared after the catch, since noteFailure chooses its wording by this flag.
  boardOpen_ = false;
}

template <typename SessionT, int LastDevice>
void SiclAdapter<SessionT, LastDevice>::IBSend_(int16_t DeviceAdr_I, const std::string& GPIBMessage_I) {
  const SessionT session = zGetDeviceSessionNo(DeviceAdr_I);
  failureReason_.clear();
  // The newline counts as a byte to be written: "*IDN?" makes 6, which the check on written
  // compares against.
  const std::string data = GPIBMessage_I + "\n";
  try {
    unsigned long written = 0;
    check(sicl::iwrite(session, data.data(), data.size(), 1, &written));
    // A short write without a SICL error is traced with error value 0 and explained in the failure
    // reason. A complete write leaves no trace entry and calls no owner.
    if (written != data.size()) {
      failureReason_ = "Only " + std::to_string(written) + " of " + std::to_string(data.size()) + " bytes written";
      traceCall(DeviceAdr_I, "iwrite", GPIBMessage_I, 0);
    }
  } catch (const Error& e) {
    // Must come before traceCall, whose callback may ask for the current error text.
    HandlingScope handling(e);
    noteFailure(e);
    traceCall(DeviceAdr_I, "iwrite", GPIBMessage_I, e.Number());
  }
}

template <typename SessionT, int LastDevice>
void SiclAdapter<SessionT, LastDevice>::IBDeviceRemote_(int16_t DeviceAdr_I, bool oEnable_I) {
  const SessionT session = zGetDeviceSessionNo(DeviceAdr_I);
  failureReason_.clear();
  try {
    check(oEnable_I ? sicl::iremote(session) : sicl::ilocal(session));
  } catch (const Error& e) {
    HandlingScope handling(e);
    noteFailure(e);
    traceCall(DeviceAdr_I, oEnable_I ? "iremote" : "ilocal", "\"True\"", e.Number());
  }
}

template <typename SessionT, int LastDevice>
std::string SiclAdapter<SessionT, LastDevice>::IBReceive_(int16_t DeviceAdr_I) {
  const SessionT session = zGetDeviceSessionNo(DeviceAdr_I);
  failureReason_.clear();
  try {
    // Filled with blanks so that trimming removes the part the reply didn't reach; blanks at the
    // end of the reply itself go too.
    std::string buffer(kReceiveBufferSize, ' ');
    int reason = 0;
    unsigned long received = 0;
    check(sicl::iread(session, buffer.data(), kReceiveBufferSize, &reason, &received));
    std::string result = detail::trimTrailingBlanks(buffer);
    // Unlike the other device members, a successful read is traced as well, with the reply as its
    // message.
    traceCall(DeviceAdr_I, "iread", result, 0);
    return result;
  } catch (const Error& e) {
    HandlingScope handling(e);
    noteFailure(e);
    traceCall(DeviceAdr_I, "iread", "", e.Number());
    return {};
  }
}

template <typename SessionT, int LastDevice>
int16_t SiclAdapter<SessionT, LastDevice>::IBDeviceStatus_(int16_t DeviceAdr_I) {
  const SessionT session = zGetDeviceSessionNo(DeviceAdr_I);
  failureReason_.clear();
  try {
    unsigned char statusByte = 0;
    check(sicl::ireadstb(session, &statusByte));
    // The unsigned byte widens to 0 to 255. A failed poll returns 0 too, so the failure reason
    // tells it from a real status of 0.
    return statusByte;
  } catch (const Error& e) {
    HandlingScope handling(e);
    noteFailure(e);
    traceCall(DeviceAdr_I, "ReadStatusByte", "h0", e.Number());
    return 0;
  }
}

template <typename SessionT, int LastDevice>
void SiclAdapter<SessionT, LastDevice>::IBDeviceClear_(int16_t DeviceAdr_I) {
  const SessionT session = zGetDeviceSessionNo(DeviceAdr_I);
  failureReason_.clear();
  try {
    check(sicl::iclear(session));
  } catch (const Error& e) {
    HandlingScope handling(e);
    noteFailure(e);
    traceCall(DeviceAdr_I, "iclear", "", e.Number());
  }
}

template <typename SessionT, int LastDevice>
bool SiclAdapter<SessionT, LastDevice>::IBDeviceAvailable_(int16_t DeviceAdr_I) {
  const SessionT session = zGetDeviceSessionNo(DeviceAdr_I);
  failureReason_.clear();
  try {
    // An absent device then costs about 100 ms instead of the session's usual 10 seconds.
    check(sicl::itimeout(session, kPresenceTimeoutMs));
    unsigned char statusByte = 0;
    check(sicl::ireadstb(session, &statusByte));
    check(sicl::itimeout(session, kSessionTimeoutMs));
    return true;
  } catch (const Error& e) {
    noteFailure(e);
    // The usual timeout must return on this path too, or later calls to the device would run with
    // the short one. Its status is ignored so that the noted reason stands.
    sicl::itimeout(session, kSessionTimeoutMs);
    return false;
  }
}

// The header declares these two instantiations extern, so their member code is generated here;
// another type and device pair would need its own line.
template class SiclAdapter<int32_t, 31>;
template class SiclAdapter<int16_t, 30>;

}  // namespace GpibBridge15
