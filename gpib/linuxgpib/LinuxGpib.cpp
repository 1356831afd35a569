// The backends of the NI-488.2 and SICL layers over Linux-GPIB's user library, loaded at run time.
#include "gpib/LinuxGpib.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "gpib/detail/LinuxGpibApi.h"
#include "gpib/ni488/Ni488.h"
#include "gpib/ni488/Ni488Backend.h"
#include "gpib/sicl/SiclBackend.h"

namespace GpibBridge15::linuxgpib {
namespace {

// The SICL interface name of Linux-GPIB's boards.
constexpr std::string_view kInterfaceName = "gpib";
// The highest device address on the bus (31 is none).
constexpr int kLastDeviceAddress = 30;

// The library's entry points, filled by resolveAll and shared by reference by both backends. They
// are all set before a backend is built, except that only one of the two count routines is needed.
struct Routines {
  api::ibonl_t ibonl = nullptr;
  api::ibln_t ibln = nullptr;
  api::ibtmo_t ibtmo = nullptr;
  api::ibsre_t ibsre = nullptr;
  api::SendIFC_t SendIFC = nullptr;
  api::FindLstn_t FindLstn = nullptr;
  api::Send_t Send = nullptr;
  api::Receive_t Receive = nullptr;
  api::DevClear_t DevClear = nullptr;
  api::SetRWLS_t SetRWLS = nullptr;
  api::EnableRemote_t EnableRemote = nullptr;
  api::EnableLocal_t EnableLocal = nullptr;
  api::ReadStatusByte_t ReadStatusByte = nullptr;
  api::ThreadIbsta_t ThreadIbsta = nullptr;
  api::ThreadIberr_t ThreadIberr = nullptr;
  api::ThreadIbcntl_t ThreadIbcntl = nullptr;
  int (*ThreadIbcnt)() = nullptr;  // used where ThreadIbcntl is missing

  // Relies on resolveAll having found at least one of the two; ThreadIbcntl is preferred.
  long count() const { return ThreadIbcntl != nullptr ? ThreadIbcntl() : ThreadIbcnt(); }
};

std::string systemText(long number) { return std::generic_category().message(static_cast<int>(number)); }

// These codes mean that no such device exists. Others, such as EACCES, come from a board that is
// there but cannot be opened, and are reported differently.
bool boardIsMissing(long systemError) {
  return systemError == ENOENT || systemError == ENODEV || systemError == ENXIO;
}

// What a failure says beyond its error code: a board that Linux-GPIB does not have, or one it has but cannot use,
// with the system's reason. "" where the error code says it all.
std::string failureText(int board, int error, long count) {
  const std::string name = "GPIB board " + std::to_string(board);
  if (error == api::ENEB) return "No " + name + " in Linux-GPIB (not configured, or no driver)";
  // Only with EDVR does the count hold errno; with other codes it must not be turned into a system
  // text.
  if (error != api::EDVR) return {};
  if (boardIsMissing(count)) return "No " + name + " (" + systemText(count) + ")";
  // For board 0, ENOENT gives "No GPIB board 0 (No such file or directory)" above, while EACCES
  // ends here with "GPIB board 0 cannot be used: Permission denied".
  return name + " cannot be used: " + systemText(count);
}

// The spans come with a length, but the library looks for an end mark, so NOADDR is added to a
// copy.
std::vector<api::Addr4882_t> addressList(std::span<const int16_t> addresses) {
  std::vector<api::Addr4882_t> list(addresses.begin(), addresses.end());
  list.push_back(api::NOADDR);
  return list;
}

// The NI-488.2 routines map one to one; the board number is the board descriptor (the minor number).
class NiBackend final : public ni488::Backend {
 public:
  explicit NiBackend(const Routines& routines) : r_(routines) {}

  ni488::Outcome Online(int board, bool online) override {
    // A minor number cannot be taken offline (only descriptors of ibfind / ibdev can): going offline gives the
    // devices back to local by dropping remote enable.
    if (online) {
      r_.ibonl(board, 1);
    } else {
      r_.ibsre(board, 0);
    }
    return outcome(board);
  }
  ni488::Outcome Listen(int board, int pad, int sad, bool& listening) override {
    short found = 0;
    r_.ibln(board, pad, sad, &found);
    // found starts at 0, so a call that stores nothing reports no listener.
    listening = found != 0;
    return outcome(board);
  }
  ni488::Outcome InterfaceClear(int board) override {
    r_.SendIFC(board);
    return outcome(board);
  }
  ni488::Outcome FindListeners(int board, std::span<const int16_t> pads, std::span<int16_t> results) override {
    const std::vector<api::Addr4882_t> list = addressList(pads);
    // A separate buffer in the library's unsigned type; the caller's results are written only
    // after success.
    std::vector<api::Addr4882_t> found(results.size(), api::NOADDR);
    r_.FindLstn(board, list.data(), found.data(), static_cast<int>(results.size()));
    ni488::Outcome result = outcome(board);
    // After an error the count may be an errno value, which must not be taken for a number of
    // listeners.
    if ((result.ibsta & api::ERR) == 0) {
      // Keeps the copy within the buffer: a negative count copies nothing, and one above the
      // buffer's size copies just that size. Places beyond it keep what the caller put there.
      const std::size_t n = std::min<std::size_t>(found.size(), static_cast<std::size_t>(std::max(result.ibcntl, 0L)));
      for (std::size_t i = 0; i < n; ++i) results[i] = static_cast<int16_t>(found[i]);
    }
    return result;
  }
  ni488::Outcome SendData(int board, int16_t address, std::string_view data, bool newlineWithEoi) override {
    r_.Send(board, static_cast<api::Addr4882_t>(address), data.data(), static_cast<long>(data.size()),
            newlineWithEoi ? api::NLend : api::NULLend);
    return outcome(board);
  }
  ni488::Outcome ReceiveData(int board, int16_t address, std::span<char> buffer, bool) override {
    // EOI ends every read; no end-of-string character is used.
    r_.Receive(board, static_cast<api::Addr4882_t>(address), buffer.data(), static_cast<long>(buffer.size()),
               api::STOPend);
    return outcome(board);
  }
  ni488::Outcome DeviceClear(int board, int16_t address) override {
    r_.DevClear(board, static_cast<api::Addr4882_t>(address));
    return outcome(board);
  }
  ni488::Outcome RemoteWithLockout(int board, std::span<const int16_t> addresses) override {
    // The temporary list lives until the end of this statement, so the pointer stays valid for the
    // whole call.
    r_.SetRWLS(board, addressList(addresses).data());
    return outcome(board);
  }
  ni488::Outcome GoToLocal(int board, std::span<const int16_t> addresses) override {
    r_.EnableLocal(board, addressList(addresses).data());
    return outcome(board);
  }
  ni488::Outcome SerialPoll(int board, int16_t address, uint8_t& statusByte) override {
    short result = 0;
    r_.ReadStatusByte(board, static_cast<api::Addr4882_t>(address), &result);
    // The library delivers a short; the status byte is its low 8 bits.
    statusByte = static_cast<uint8_t>(result & 0xFF);
    return outcome(board);
  }
  // The library keeps the status values of every thread by itself (ThreadIbsta and its kin).
  int RegisterThread() override { return ni488::kRegistered; }
  // RegisterThread sets nothing up, so there is nothing to undo.
  int UnregisterThread() override { return 0; }

 private:
  // Has to run on the same thread directly after the routine, before another library call replaces
  // the status values. The text is filled only for errors and may be empty even then, which leaves
  // the wording to the reader of the code.
  ni488::Outcome outcome(int board) const {
    ni488::Outcome result{r_.ThreadIbsta(), r_.ThreadIberr(), r_.count(), {}};
    if ((result.ibsta & api::ERR) != 0) result.text = failureText(board, result.iberr, result.ibcntl);
    return result;
  }

  // Not owned: the table sits in the same Library object as this backend and has to outlive it.
  const Routines& r_;
};

// The SICL calls of the adapters mapped onto the board-level routines: an interface session is the board (its
// minor number), a device session a primary address on it; each bus call first sets the board's time-out to the
// session's.
class SiclBackend final : public sicl::Backend {
 public:
  explicit SiclBackend(const Routines& routines) : r_(routines) {}

  sicl::ErrorCode Open(const sicl::Address& address) override {
    if (address.interfaceName != kInterfaceName) {
      sicl::detail::SetFailureText("No SICL interface " + address.interfaceName + std::to_string(address.board) +
                                   " (Linux-GPIB boards are gpib<minor>)");
      return sicl::kSiclNoInterface;
    }
    // Nothing is opened on the bus; setting the time-out makes the library open the board.
    return withTimeout(address.board, kOpenTimeoutMs);
  }
  // No descriptor is held for a session, so closing has nothing to release and leaves the bus as
  // it is.
  sicl::ErrorCode Close(const sicl::Target&) override { return sicl::kSiclNoError; }
  sicl::ErrorCode Clear(const sicl::Target& target) override {
    const int board = target.address->board;
    // A negative device number marks an interface session. Clearing that pulses interface clear
    // for the whole bus, while clearing a device session reaches one device only.
    if (target.address->device < 0) {
      return busCall(target, [&] { r_.SendIFC(board); });
    }
    return deviceCall(target, [&](api::Addr4882_t address) { r_.DevClear(board, address); });
  }
  sicl::ErrorCode RemoteEnable(const sicl::Target& target, bool on) override {
    // Sets the line directly, without busCall, so the board keeps the time-out it had.
    r_.ibsre(target.address->board, on ? 1 : 0);
    return result(target.address->board);
  }
  sicl::ErrorCode Write(const sicl::Target& target, std::string_view data, bool end, unsigned long& actual) override {
    actual = 0;
    const sicl::ErrorCode code = deviceCall(target, [&](api::Addr4882_t address) {
      // DABend puts EOI on the last byte of the data and adds no newline, unlike the NLend used by
      // the other backend. Without end, no EOI is sent, and the message can go on in the next
      // Write.
      r_.Send(target.address->board, address, data.data(), static_cast<long>(data.size()),
              end ? api::DABend : api::NULLend);
    });
    actual = transferred();
    return code;
  }
  sicl::ErrorCode Read(const sicl::Target& target, std::span<char> buffer, sicl::ReadReason& reason,
                       unsigned long& actual) override {
    actual = 0;
    const sicl::ErrorCode code = deviceCall(target, [&](api::Addr4882_t address) {
      r_.Receive(target.address->board, address, buffer.data(), static_cast<long>(buffer.size()), api::STOPend);
    });
    actual = transferred();
    // The END bit shows that the device finished its message. Without it the reason is the count,
    // also after a failure such as a time-out, so the returned code has to be looked at first.
    reason = (r_.ThreadIbsta() & api::END) != 0 ? sicl::kReasonEnd : sicl::kReasonCount;
    return code;
  }
  sicl::ErrorCode ReadStatusByte(const sicl::Target& target, unsigned char& statusByte) override {
    short value = 0;
    const sicl::ErrorCode code = deviceCall(
        target, [&](api::Addr4882_t address) { r_.ReadStatusByte(target.address->board, address, &value); });
    // On failure the caller's status byte stays as it was.
    if (code == sicl::kSiclNoError) statusByte = static_cast<unsigned char>(value & 0xFF);
    return code;
  }
  sicl::ErrorCode Remote(const sicl::Target& target) override {
    return deviceCall(target, [&](api::Addr4882_t address) {
      // The device's address followed by the end mark, as the list routines expect.
      const std::array<api::Addr4882_t, 2> list{address, api::NOADDR};
      r_.EnableRemote(target.address->board, list.data());
    });
  }
  sicl::ErrorCode Local(const sicl::Target& target) override {
    return deviceCall(target, [&](api::Addr4882_t address) {
      const std::array<api::Addr4882_t, 2> list{address, api::NOADDR};
      r_.EnableLocal(target.address->board, list.data());
    });
  }

 private:
  static constexpr long kOpenTimeoutMs = 10000;

  // The time-out code of the shortest time-out that covers the milliseconds (0: none).
  static int timeoutCode(long milliseconds) {
    // TNONE switches the time-out off, so a call with it can wait without limit.
    if (milliseconds <= 0) return api::TNONE;
    // The time-outs of the codes 1 to 17 in microseconds: 10 us, 30 us, 100 us, ... 1000 s.
    static constexpr std::array<long long, api::T1000s> kMicroseconds{
        10LL, 30LL, 100LL, 300LL, 1000LL, 3000LL, 10000LL, 30000LL, 100000LL, 300000LL, 1000000LL, 3000000LL,
        10000000LL, 30000000LL, 100000000LL, 300000000LL, 1000000000LL};
    // Widened before multiplying, because long may have 32 bits and would overflow above about
    // 2147483 ms.
    const long long wanted = static_cast<long long>(milliseconds) * 1000;
    for (std::size_t i = 0; i < kMicroseconds.size(); ++i) {
      // Rounds up to the next step: 2000 ms is 2000000 us, which first fits 3000000 at index 11
      // and gives code 12, or 3 s. An exact match is taken as it is, so 10000 ms gives code 13.
      if (wanted <= kMicroseconds[i]) return static_cast<int>(i) + 1;
    }
    // Longer wishes are cut to 1000 s, the largest step there is.
    return api::T1000s;
  }

  sicl::ErrorCode withTimeout(int board, long milliseconds) {
    r_.ibtmo(board, timeoutCode(milliseconds));
    return result(board);
  }

  template <typename Call>
  sicl::ErrorCode busCall(const sicl::Target& target, Call call) {
    // The time-out belongs to the board, not to the session, and sessions with different time-outs
    // can share a board, so it is set anew before each call. If that fails, the bus call is not
    // made.
    const sicl::ErrorCode set = withTimeout(target.address->board, target.timeoutMs);
    if (set != sicl::kSiclNoError) return set;
    call();
    return result(target.address->board);
  }

  // A device call; address 31 has no device on the bus.
  template <typename Call>
  sicl::ErrorCode deviceCall(const sicl::Target& target, Call call) {
    // Refused before the library is called, so neither the bus nor the board's time-out is
    // touched.
    if (target.address->device > kLastDeviceAddress) {
      sicl::detail::SetFailureText("GPIB address " + std::to_string(target.address->device) +
                                   " has no device on Linux-GPIB (0 to 30)");
      return sicl::kSiclBadAddress;
    }
    // The device number fills the low byte; the high byte stays 0, meaning no secondary address.
    return busCall(target, [&] { call(static_cast<api::Addr4882_t>(target.address->device)); });
  }

  // The bytes of the last transfer (the count holds errno after a system error).
  unsigned long transferred() const {
    if ((r_.ThreadIbsta() & api::ERR) != 0 && r_.ThreadIberr() == api::EDVR) return 0;
    // A negative count would turn into a huge unsigned number, so it is raised to 0.
    return static_cast<unsigned long>(std::max(r_.count(), 0L));
  }

  // Translates the status of the last routine on this thread into a SICL code and leaves a text
  // for the caller to fetch. Like outcome, it has to follow the routine directly.
  sicl::ErrorCode result(int board) const {
    const int status = r_.ThreadIbsta();
    if ((status & api::ERR) == 0) return sicl::kSiclNoError;
    const int error = r_.ThreadIberr();
    const long count = r_.count();
    std::string text = failureText(board, error, count);
    sicl::ErrorCode code = sicl::kSiclIoError;
    switch (error) {
      case api::ENEB: code = sicl::kSiclNoInterface; break;
      // One library error gives two codes: a missing board is reported as no interface, other
      // system errors as an operating system error.
      case api::EDVR: code = boardIsMissing(count) ? sicl::kSiclNoInterface : sicl::kSiclOsError; break;
      case api::EABO: code = sicl::kSiclTimeout; break;
      case api::ENOL: code = sicl::kSiclNoListeners; break;
      case api::EARG: code = sicl::kSiclBadParameter; break;
      default:
        // Codes without a SICL counterpart stay I/O errors, and the text carries the number: code
        // 3 on board 0 gives "Linux-GPIB error 3 on GPIB board 0".
        text = "Linux-GPIB error " + std::to_string(error) + " on GPIB board " + std::to_string(board);
        break;
    }
    // For EABO, ENOL and EARG the text is empty and nothing is set here; the returned code alone
    // describes them.
    if (!text.empty()) sicl::detail::SetFailureText(std::move(text));
    return code;
  }

  const Routines& r_;
};

// One loaded library with its backends; kept for the life of the process once loaded (backends may be in use).
struct Library {
  void* handle = nullptr;
  Routines routines;
  // The backends refer to routines above. Members are destroyed in reverse order, so the table
  // must stay declared before them.
  std::unique_ptr<NiBackend> ni;
  std::unique_ptr<SiclBackend> sicl;
};

// The state of loading, shared by the query functions and the loader; each of them locks the mutex
// before touching the other fields.
struct State {
  std::mutex mutex;
  std::string file;
  std::string failure = "not loaded yet";
  bool loaded = false;
  std::vector<std::unique_ptr<Library>> libraries;
};

State& state() {
  // Built at first use, so it is ready when loadedAtStart triggers the load during static
  // initialisation, wherever that falls in the order.
  static State s;
  return s;
}

// F is deduced from the pointer to be filled, so the symbol takes on that routine's type. A
// missing symbol leaves the pointer null, which count() relies on.
template <typename F>
bool resolve(void* handle, const char* name, F& target) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) return false;
  target = reinterpret_cast<F>(symbol);
  return true;
}

// The name of the first routine missing, or "".
std::string resolveAll(void* handle, Routines& r) {
// One word serves as member name, symbol name and the text returned when it is missing, so each
// member must be spelled exactly like the library's routine.
#define GPIBBRIDGE15_RESOLVE(routine) \
  if (!resolve(handle, #routine, r.routine)) return #routine;
  GPIBBRIDGE15_RESOLVE(ibonl)
  GPIBBRIDGE15_RESOLVE(ibln)
  GPIBBRIDGE15_RESOLVE(ibtmo)
  GPIBBRIDGE15_RESOLVE(ibsre)
  GPIBBRIDGE15_RESOLVE(SendIFC)
  GPIBBRIDGE15_RESOLVE(FindLstn)
  GPIBBRIDGE15_RESOLVE(Send)
  GPIBBRIDGE15_RESOLVE(Receive)
  GPIBBRIDGE15_RESOLVE(DevClear)
  GPIBBRIDGE15_RESOLVE(SetRWLS)
  GPIBBRIDGE15_RESOLVE(EnableRemote)
  GPIBBRIDGE15_RESOLVE(EnableLocal)
  GPIBBRIDGE15_RESOLVE(ReadStatusByte)
  GPIBBRIDGE15_RESOLVE(ThreadIbsta)
  GPIBBRIDGE15_RESOLVE(ThreadIberr)
#undef GPIBBRIDGE15_RESOLVE
  if (!resolve(handle, "ThreadIbcntl", r.ThreadIbcntl) && !resolve(handle, "ThreadIbcnt", r.ThreadIbcnt)) {
    // Reached only when both count routines are missing. Once ThreadIbcntl is found, the older one
    // is not looked up and stays null.
    return "ThreadIbcntl";
  }
  return {};
}

// Takes both layers off any library and gives them the same reason to report. The caller must hold
// the mutex. Libraries loaded earlier stay in the list, as their backends may still be in use.
void useNoInterface(State& s, std::string reason) {
  ni488::detail::SetDefaultBackend(nullptr);
  sicl::detail::SetDefaultBackend(nullptr);
  ni488::detail::SetNoInterfaceText(reason);
  sicl::detail::SetNoInterfaceReason(sicl::kSiclNoLibrary, reason);
  // The reason is moved only here, after both layers have been given it.
  s.failure = std::move(reason);
  s.loaded = false;
}

// Loaded when GpibBridge15 loads.
[[maybe_unused]] const bool loadedAtStart = detail::LoadFromEnvironment();

}  // namespace

std::string LibraryFile() {
  std::lock_guard lock(state().mutex);
  // The text is copied while the lock is still held, so a load on another thread cannot change it
  // midway.
  return state().file;
}

bool Loaded() {
  std::lock_guard lock(state().mutex);
  return state().loaded;
}

std::string LoadFailure() {
  std::lock_guard lock(state().mutex);
  return state().loaded ? std::string() : state().failure;
}

bool detail::LoadFromEnvironment() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  const char* named = std::getenv(kLibraryVariable);
  // A variable that is set but empty counts as not set and selects the default library.
  s.file = named != nullptr && *named != '\0' ? named : kDefaultLibrary;
  // Clears an older error, so that the text read after a failure belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes unresolved symbols fail here and not in the middle of a bus call; RTLD_LOCAL
  // keeps the library's names from being used to resolve symbols of libraries loaded later.
  void* handle = dlopen(s.file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Read once and kept, because dlerror clears the message and a second call would return null.
    const char* why = dlerror();
    std::string reason = why != nullptr ? why : "cannot be opened";
    // The loader's message often names the file already; it is put in front only where it is
    // missing.
    if (reason.find(s.file) == std::string::npos) reason = s.file + ": " + reason;
    useNoInterface(s, "GPIB library not loaded: " + reason);
    return false;
  }
  auto library = std::make_unique<Library>();
  library->handle = handle;
  const std::string missing = resolveAll(handle, library->routines);
  if (!missing.empty()) {
    // No backend has been built yet, so nothing is left that could call into the closed library.
    dlclose(handle);
    useNoInterface(s, "GPIB library " + s.file + " has no routine " + missing);
    return false;
  }
  // Both backends keep a reference to the table inside the Library object, which lives on the heap
  // and does not move.
  library->ni = std::make_unique<NiBackend>(library->routines);
  library->sicl = std::make_unique<SiclBackend>(library->routines);
  ni488::detail::SetDefaultBackend(library->ni.get());
  sicl::detail::SetDefaultBackend(library->sicl.get());
  // Only the owning pointer moves, so the backend addresses just handed to the layers stay valid.
  // A later load adds another entry and does not replace this one.
  s.libraries.push_back(std::move(library));
  s.failure.clear();
  s.loaded = true;
  return true;
}

}  // namespace GpibBridge15::linuxgpib
