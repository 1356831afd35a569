/*
 * Keeps a table of numbered sessions and runs bus calls on them through the current backend. iopen
 * parses the address, opens it at the backend and stores a session; the later bus routines go
 * through onSession, which looks the number up, checks that the session is of the right kind and
 * passes its address and time-out on as a target. Results end in keep, which sets the calling
 * thread's error number and text for igeterrno and igeterrstr. The table is shared by all threads
 * under one mutex, while the error state is per thread.
 */
#include "gpib/sicl/Sicl.h"

#include <atomic>
#include <map>
#include <mutex>

#include "gpib/sicl/SiclBackend.h"

namespace GpibBridge15::sicl {
namespace {

// Session numbers stay in the 16-bit positive range.
constexpr INST kMaxSession = 32767;
// The time-out of a new session.
constexpr long kDefaultTimeoutMs = 10000;

// Kept apart from lastText because it arrives while the routine is still running; keep moves it
// over once the routine's result is known.
thread_local std::string pendingText;  // given by the backend for the routine that runs
thread_local std::string lastText;     // the text of the last routine's error

class NoInterfaceBackend final : public Backend {
 public:
  ErrorCode Open(const Address&) override {
    std::lock_guard lock(mutex_);
    pendingText = text_;
    return code_;
  }
  // Closing succeeds without an interface, so iclose can still remove a session that was opened
  // while another backend was in place.
  ErrorCode Close(const Target&) override { return kSiclNoError; }
  ErrorCode Clear(const Target&) override { return kSiclNoInterface; }
  ErrorCode RemoteEnable(const Target&, bool) override { return kSiclNoInterface; }
  ErrorCode Write(const Target&, std::string_view, bool, unsigned long& actual) override {
    actual = 0;
    return kSiclNoInterface;
  }
  ErrorCode Read(const Target&, std::span<char>, ReadReason&, unsigned long& actual) override {
    actual = 0;
    return kSiclNoInterface;
  }
  ErrorCode ReadStatusByte(const Target&, unsigned char&) override { return kSiclNoInterface; }
  ErrorCode Remote(const Target&) override { return kSiclNoInterface; }
  ErrorCode Local(const Target&) override { return kSiclNoInterface; }

  void setReason(ErrorCode code, std::string text) {
    std::lock_guard lock(mutex_);
    code_ = code;
    text_ = std::move(text);
  }

 private:
  std::mutex mutex_;
  ErrorCode code_ = kSiclNoInterface;
  std::string text_;
};

struct Session {
  Address address;
  long timeoutMs = kDefaultTimeoutMs;
};

// Made on first use, so that the library's load can set its text whatever the order of initialisation.
NoInterfaceBackend& noInterface() {
  static NoInterfaceBackend backend;
  return backend;
}
std::atomic<Backend*> attached{nullptr};
std::atomic<Backend*> defaultBackend{nullptr};
// Guards the session table only. It is not held during backend calls, so a slow transfer on one
// session does not block the others.
std::mutex sessionMutex;
std::map<INST, Session> sessions;

thread_local int lastError = kSiclNoError;

Backend& backend() {
  Backend* b = attached.load();
  if (b == nullptr) b = defaultBackend.load();
  return b != nullptr ? *b : noInterface();
}

int keep(ErrorCode code) {
  lastError = code;
  // A text offered along with a success is dropped. Clearing pendingText afterwards keeps it from
  // sticking to a later error that brings no text of its own.
  lastText = code == kSiclNoError ? std::string() : std::move(pendingText);
  pendingText.clear();
  return code;
}

// An open that failed: no session.
INST failOpen(ErrorCode code) {
  keep(code);
  return 0;
}

// Returns a copy, so the bus call can go on after the lock is released even if another thread
// closes the session or changes its time-out.
std::optional<Session> findSession(INST id) {
  std::lock_guard lock(sessionMutex);
  const auto it = sessions.find(id);
  if (it == sessions.end()) return std::nullopt;
  return it->second;
}

enum class SessionKind { kAny, kInterface, kDevice };

// Runs a bus call on a session of the given kind, with the session's target.
template <typename Call>
int onSession(INST id, SessionKind kind, Call call) {
  const std::optional<Session> session = findSession(id);
  if (!session) return keep(kSiclInvalidSession);
  // A device number of 0 or more marks a device session: "gpib0,7" has device 7 and is refused by
  // igpibrenctl, which wants an interface.
  const bool isDevice = session->address.device >= 0;
  if ((kind == SessionKind::kInterface && isDevice) || (kind == SessionKind::kDevice && !isDevice)) {
    return keep(kSiclNotSupported);
  }
  // The target points into the local copy of the session, so a backend must not hold on to it
  // after the call returns.
  const Target target{&session->address, session->timeoutMs};
  return keep(call(target));
}

}  // namespace

namespace detail {
void SetBackend(Backend* backend) { attached.store(backend); }
void SetDefaultBackend(Backend* backend) { defaultBackend.store(backend); }
void SetNoInterfaceReason(ErrorCode code, std::string text) { noInterface().setReason(code, std::move(text)); }
// The text is thread-local, so a backend must set it on the thread that runs the routine, before
// its method returns.
void SetFailureText(std::string text) { pendingText = std::move(text); }
}  // namespace detail

INST iopen(const char* address) {
  if (address == nullptr) return failOpen(kSiclBadAddress);
  std::optional<Address> parsed = ParseAddress(address);
  if (!parsed) return failOpen(kSiclBadAddress);
  const ErrorCode opened = backend().Open(*parsed);
  if (opened != kSiclNoError) return failOpen(opened);
  std::lock_guard lock(sessionMutex);
  // Finds the lowest free number, relying on the map's ascending order. With sessions 1, 2 and 4
  // open, id goes to 2, then 3, and stops at 4, so the new session is 3. A closed session's number
  // is therefore used again.
  INST id = 1;
  for (const auto& entry : sessions) {
    if (entry.first != id) break;
    ++id;
  }
  if (id > kMaxSession) return failOpen(kSiclNoResources);
  sessions.emplace(id, Session{std::move(*parsed), kDefaultTimeoutMs});
  keep(kSiclNoError);
  return id;
}

int itimeout(INST id, long milliseconds) {
  if (milliseconds < 0) return keep(kSiclBadParameter);
  std::lock_guard lock(sessionMutex);
  const auto it = sessions.find(id);
  if (it == sessions.end()) return keep(kSiclInvalidSession);
  // Applies from the next routine on; a call already running works with its own copy of the old
  // value.
  it->second.timeoutMs = milliseconds;
  return keep(kSiclNoError);
}

int iclear(INST id) {
  return onSession(id, SessionKind::kAny, [](const Target& t) { return backend().Clear(t); });
}

int igpibrenctl(INST id, int enable) {
  return onSession(id, SessionKind::kInterface, [&](const Target& t) { return backend().RemoteEnable(t, enable != 0); });
}

int iclose(INST id) {
  const int closed = onSession(id, SessionKind::kAny, [](const Target& t) { return backend().Close(t); });
  // The session is removed only after the backend has closed it, so a failed close leaves it
  // usable for another try. The lock is taken here and not earlier because onSession locks the
  // same non-recursive mutex.
  if (closed == kSiclNoError) {
    std::lock_guard lock(sessionMutex);
    sessions.erase(id);
  }
  return closed;
}

int iwrite(INST id, const char* buffer, unsigned long length, int endIndicator, unsigned long* actual) {
  // Zeroed before any check, so the early error returns also leave a defined count.
  if (actual != nullptr) *actual = 0;
  if (buffer == nullptr && length > 0) return keep(kSiclBadParameter);
  return onSession(id, SessionKind::kDevice, [&](const Target& t) {
    unsigned long written = 0;
    const ErrorCode code = backend().Write(t, std::string_view(buffer, length), endIndicator == 1, written);
    // Passed on after a failure too, so the caller learns how much went out before, say, a
    // time-out.
    if (actual != nullptr) *actual = written;
    return code;
  });
}

int iread(INST id, char* buffer, unsigned long length, int* reason, unsigned long* actual) {
  if (actual != nullptr) *actual = 0;
  if (reason != nullptr) *reason = 0;
  if (buffer == nullptr && length > 0) return keep(kSiclBadParameter);
  return onSession(id, SessionKind::kDevice, [&](const Target& t) {
    unsigned long received = 0;
    ReadReason why = kReasonCount;
    const ErrorCode code = backend().Read(t, std::span<char>(buffer, length), why, received);
    if (actual != nullptr) *actual = received;
    // The reason is given only for a successful read; after a failure it stays at the 0 set above,
    // which is no ReadReason value.
    if (reason != nullptr && code == kSiclNoError) *reason = why;
    return code;
  });
}

int ireadstb(INST id, unsigned char* statusByte) {
  if (statusByte == nullptr) return keep(kSiclBadParameter);
  return onSession(id, SessionKind::kDevice, [&](const Target& t) { return backend().ReadStatusByte(t, *statusByte); });
}

int iremote(INST id) {
  return onSession(id, SessionKind::kDevice, [](const Target& t) { return backend().Remote(t); });
}

int ilocal(INST id) {
  return onSession(id, SessionKind::kDevice, [](const Target& t) { return backend().Local(t); });
}

int igeterrno() { return lastError; }

const char* igeterrstr(int errorNumber) {
  // The detailed text answers only for the number of this thread's last error. If that was 11 with
  // a text, asking for 11 gives the text, while asking for 4 gives the fixed "Timeout occurred".
  // The detailed pointer holds until the thread's next routine; the fixed ones stay valid.
  if (errorNumber != kSiclNoError && errorNumber == lastError && !lastText.empty()) return lastText.c_str();
  switch (errorNumber) {
    case kSiclNoError: return "No error";
    case kSiclBadAddress: return "Invalid address";
    case kSiclNoInterface: return "No such interface";
    case kSiclInvalidSession: return "Invalid session identifier";
    case kSiclTimeout: return "Timeout occurred";
    case kSiclNoListeners: return "No listeners on the bus";
    case kSiclBadParameter: return "Invalid parameter";
    case kSiclNoResources: return "Out of session resources";
    case kSiclNotSupported: return "Operation not supported on this session";
    case kSiclIoError: return "Bus I/O error";
    case kSiclNoLibrary: return "Driver library not loaded";
    case kSiclOsError: return "Operating system error";
  }
  return "Unknown error";
}

}  // namespace GpibBridge15::sicl
