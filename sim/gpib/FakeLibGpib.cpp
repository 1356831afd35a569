// A fake of Linux-GPIB's user library for tests: the C routines that GpibBridge15's Linux-GPIB backends resolve,
// answered from a simulated bus (SimGpibBus) that the test hands over through `fakegpib_attach`, as its two
// driver-layer interfaces and a board test. Built as libgpib.so.0 in a folder of its own, so it is loaded only
// where a test names it. Board descriptors are board indexes of the bus. The library reaches the bus through those
// interfaces only, so it links none of the bus's code.
#include "sim/gpib/FakeLibGpib.h"

#include "gpib/ni488/Ni488.h"

#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


namespace {

namespace ni = GpibBridge15::ni488;
namespace sc = GpibBridge15::sicl;

// Linux-GPIB's values as its reference documents them (ibsta bits, iberr codes, Send's end modes, ibtmo codes,
// the end of an address list), stated here on their own: a wrong constant of the backend must not pass the tests.
namespace lib {
using Addr4882_t = unsigned short;
constexpr Addr4882_t NOADDR = 0xFFFF;
constexpr int ERR = 0x8000, TIMO = 0x4000, END = 0x2000, CMPL = 0x100, CIC = 0x20;
constexpr int EDVR = 0, ECIC = 1, ENOL = 2, EADR = 3, EARG = 4, ESAC = 5, EABO = 6, ENEB = 7, EBUS = 14, ETAB = 20;
constexpr int NULLend = 0, DABend = 1, NLend = 2;
constexpr int STOPend = 0x100;  // Receive: no end-of-string character, EOI ends it
constexpr int TNONE = 0, T10s = 13, T1000s = 17;
}  // namespace lib

constexpr int CMPL = lib::CMPL;
constexpr int kDefaultTimeoutCode = lib::T10s;

// The result that usable() reports for a board in place of running the routine. It applies to each
// call until the failures are cleared.
struct Failure {
  int error = 0;
  long count = 0;
};

// The state behind all the exported routines, guarded by its mutex. The backend and context
// pointers are borrowed and never freed here, so they must outlive every routine call made while
// they are attached.
struct Fake {
  std::mutex mutex;
  ni::Backend* ni = nullptr;
  sc::Backend* sicl = nullptr;
  fakegpib_has_board_t hasBoard = nullptr;
  void* context = nullptr;
  std::map<int, Failure> failures;
  std::map<int, int> timeoutCodes;
  int overstatedListeners = 0;
};

Fake& fake() {
  static Fake f;
  return f;
}

// The results belong to the calling thread, so a caller must read them on the thread that made the
// call and before its next routine overwrites them. They need no lock.
thread_local int threadStatus = 0;
thread_local int threadError = 0;
thread_local long threadCount = 0;

int done(int status, long count) {
  threadStatus = status;
  // Zero is also the value of EDVR, so the error code means something only when the status has the
  // ERR bit.
  threadError = 0;
  threadCount = count;
  return status;
}

int failed(int error, long count, int extraStatus = 0) {
  // CMPL is not set unless the caller passes it: a time-out with TIMO and CMPL gives 0xC100, a
  // missing board just 0x8000.
  threadStatus = lib::ERR | extraStatus;
  threadError = error;
  threadCount = count;
  return threadStatus;
}

// The time-out of an ibtmo code in milliseconds (those below 1 ms count as 1; 0 is none).
long milliseconds(int code) {
  // The index is the code itself, so the table needs one entry for each code from TNONE to T1000s:
  // code 13 gives 10000. A code outside that range yields 0, the same as no time-out.
  static constexpr long kMs[] = {0, 1, 1, 1, 1, 1, 3, 10, 30, 100, 300, 1000, 3000, 10000, 30000, 100000, 300000, 1000000};
  return code >= 0 && code <= lib::T1000s ? kMs[code] : 0;
}

// The bus when the board can be used; otherwise the routine's failure is set and false returned.
bool usable(int board) {
  // The caller must hold the mutex. A scripted failure is looked up first, so it takes effect even
  // when no bus is attached or the board does not exist.
  Fake& f = fake();
  const auto failure = f.failures.find(board);
  if (failure != f.failures.end()) {
    failed(failure->second.error, failure->second.count);
    return false;
  }
  if (f.ni == nullptr || f.sicl == nullptr || f.hasBoard == nullptr || !f.hasBoard(board, f.context)) {
    failed(lib::ENEB, 0);
    return false;
  }
  return true;
}

long timeoutMs(int board) {
  const auto it = fake().timeoutCodes.find(board);
  // A board without a stored code gets 10000 ms. A stored TNONE is found in the map and therefore
  // stays 0 rather than falling back to the default.
  return milliseconds(it == fake().timeoutCodes.end() ? kDefaultTimeoutCode : it->second);
}

// The simulated bus answers in the NI-488.2 layer's terms; the library's status bits and codes are its own.
int libraryStatus(int layerStatus) {
  static constexpr std::pair<int, int> kBits[] = {{ni::ERR, lib::ERR}, {ni::TIMO, lib::TIMO}, {ni::END, lib::END},
                                                  {ni::CMPL, lib::CMPL}, {ni::CIC, lib::CIC}};
  // Bits outside the table are dropped, so a layer status bit with no counterpart here never
  // reaches the caller.
  int status = 0;
  for (const auto& [layer, library] : kBits)
    if ((layerStatus & layer) != 0) status |= library;
  return status;
}

int libraryError(int layerError) {
  switch (layerError) {
    case ni::EDVR: return lib::EDVR;
    case ni::ECIC: return lib::ECIC;
    case ni::ENOL: return lib::ENOL;
    case ni::EADR: return lib::EADR;
    case ni::EARG: return lib::EARG;
    case ni::ESAC: return lib::ESAC;
    case ni::EABO: return lib::EABO;
    case ni::ENEB: return lib::ENEB;
    case ni::ETAB: return lib::ETAB;
    // Every code without a case becomes EBUS. This can also happen on success, where the missing
    // ERR bit makes the value irrelevant.
    default: return lib::EBUS;
  }
}

int fromNi(const ni::Outcome& outcome) {
  threadStatus = libraryStatus(outcome.ibsta);
  threadError = libraryError(outcome.iberr);
  threadCount = outcome.ibcntl;
  return threadStatus;
}

// The count is kept on failure too, so a transfer that stopped halfway still reports what it
// moved. A time-out becomes EABO plus the TIMO bit, and doneStatus matters only on success.
int fromSicl(sc::ErrorCode code, long count, int doneStatus = CMPL) {
  switch (code) {
    case sc::kSiclNoError: return done(doneStatus, count);
    case sc::kSiclNoInterface: return failed(lib::ENEB, count);
    case sc::kSiclTimeout: return failed(lib::EABO, count, lib::TIMO | CMPL);
    case sc::kSiclNoListeners: return failed(lib::ENOL, count, CMPL);
    default: return failed(lib::EBUS, count);
  }
}

// Routines that act on the whole interface, such as ibsre and SendIFC, pass -1 as the device.
sc::Address addressOf(int board, int device) {
  sc::Address address;
  address.interfaceName = "gpib";
  address.board = board;
  address.device = device;
  return address;
}

std::vector<int16_t> listOf(const lib::Addr4882_t* list) {
  std::vector<int16_t> entries;
  // A null list counts as empty. The end mark is compared before masking, since its low byte alone
  // would look like an address. Masking drops the secondary address in the high byte: 0x6105
  // becomes 5.
  for (std::size_t i = 0; list != nullptr && list[i] != lib::NOADDR && i < 1024; ++i) {
    entries.push_back(static_cast<int16_t>(list[i] & 0xFF));
  }
  return entries;
}

// Runs a call on one device through the bus's SICL side with the board's time-out.
template <typename Call>
int onDevice(int board, lib::Addr4882_t address, Call call) {
  // The lock is held for the whole bus call and is not recursive, so the call passed in must not
  // enter another exported routine. The target points at a local address and is valid only until
  // the call returns.
  std::lock_guard lock(fake().mutex);
  if (!usable(board)) return threadStatus;
  const sc::Address target = addressOf(board, address & 0xFF);
  return call(*fake().sicl, sc::Target{&target, timeoutMs(board)});
}

}  // namespace

#define FAKEGPIB_EXPORT extern "C" __attribute__((visibility("default")))

FAKEGPIB_EXPORT void fakegpib_attach(ni::Backend* niSide, sc::Backend* siclSide, fakegpib_has_board_t hasBoard,
                                     void* context) {
  std::lock_guard lock(fake().mutex);
  fake().ni = niSide;
  fake().sicl = siclSide;
  fake().hasBoard = hasBoard;
  fake().context = context;
  // A new bus starts with default time-outs and honest listener counts. Scripted failures are kept
  // and go only through fakegpib_clear_failures.
  fake().timeoutCodes.clear();
  fake().overstatedListeners = 0;
}

FAKEGPIB_EXPORT void fakegpib_overstate_listeners(int extra) {
  std::lock_guard lock(fake().mutex);
  fake().overstatedListeners = extra;
}

FAKEGPIB_EXPORT void fakegpib_fail_board(int board, int iberr, long count) {
  std::lock_guard lock(fake().mutex);
  fake().failures[board] = Failure{iberr, count};
}

FAKEGPIB_EXPORT void fakegpib_clear_failures() {
  std::lock_guard lock(fake().mutex);
  fake().failures.clear();
}

FAKEGPIB_EXPORT int fakegpib_timeout_code(int board) {
  std::lock_guard lock(fake().mutex);
  const auto it = fake().timeoutCodes.find(board);
  // -1 means that no code was set since the last attach, which a test can tell apart from TNONE,
  // 0.
  return it == fake().timeoutCodes.end() ? -1 : it->second;
}

FAKEGPIB_EXPORT int ibonl(int ud, int online) {
  std::lock_guard lock(fake().mutex);
  if (!usable(ud)) return threadStatus;
  return fromNi(fake().ni->Online(ud, online != 0));
}

FAKEGPIB_EXPORT int ibln(int ud, int pad, int sad, short* found_listener) {
  std::lock_guard lock(fake().mutex);
  if (!usable(ud)) return threadStatus;
  // Starting at false reports no listener if the bus leaves the flag untouched. When the board is
  // unusable, the caller's variable is not written at all.
  bool listening = false;
  const int status = fromNi(fake().ni->Listen(ud, pad, sad, listening));
  *found_listener = listening ? 1 : 0;
  return status;
}

FAKEGPIB_EXPORT int ibtmo(int ud, int timeout) {
  std::lock_guard lock(fake().mutex);
  if (!usable(ud)) return threadStatus;
  // The board is checked before the argument, so a board failure hides a bad code. A refused code
  // leaves the earlier one in force.
  if (timeout < lib::TNONE || timeout > lib::T1000s) return failed(lib::EARG, 0);
  fake().timeoutCodes[ud] = timeout;
  return done(CMPL, 0);
}

FAKEGPIB_EXPORT int ibsre(int board_desc, int enable) {
  std::lock_guard lock(fake().mutex);
  if (!usable(board_desc)) return threadStatus;
  const sc::Address target = addressOf(board_desc, -1);
  return fromSicl(fake().sicl->RemoteEnable(sc::Target{&target, timeoutMs(board_desc)}, enable != 0),
                  0);
}

FAKEGPIB_EXPORT void SendIFC(int board_desc) {
  std::lock_guard lock(fake().mutex);
  if (!usable(board_desc)) return;
  const sc::Address target = addressOf(board_desc, -1);
  // Success reports CMPL and CIC together, 0x120, because clearing the interface makes the board
  // controller in charge.
  fromSicl(fake().sicl->Clear(sc::Target{&target, timeoutMs(board_desc)}), 0, CMPL | lib::CIC);
}

FAKEGPIB_EXPORT void FindLstn(int board_desc, const lib::Addr4882_t padList[], lib::Addr4882_t resultList[],
                              int maxNumResults) {
  std::lock_guard lock(fake().mutex);
  if (!usable(board_desc)) return;
  const std::vector<int16_t> pads = listOf(padList);
  // The vector's size tells the bus how many results fit; a negative maximum becomes 0 instead of
  // a huge unsigned size.
  std::vector<int16_t> results(static_cast<std::size_t>(maxNumResults < 0 ? 0 : maxNumResults));
  fromNi(fake().ni->FindListeners(board_desc, pads, results));
  // Both limits are needed: the count tells how many entries are valid, and the vector's size
  // keeps the copy inside the caller's array if the count is larger.
  for (long i = 0; i < threadCount && static_cast<std::size_t>(i) < results.size(); ++i) {
    resultList[i] = static_cast<lib::Addr4882_t>(results[static_cast<std::size_t>(i)]);
  }
  // Added only after the copy, so the caller sees a count beyond what was written: two listeners
  // with an extra 3 report 5 while two entries are filled.
  if ((threadStatus & lib::ERR) == 0) threadCount += fake().overstatedListeners;
}

FAKEGPIB_EXPORT void Send(int board_desc, lib::Addr4882_t address, const void* data, long count, int eot_mode) {
  // Checked before the board and without the lock, as failed() touches only this thread's results.
  // A bad mode therefore hides a board failure, the reverse of ibtmo.
  if (eot_mode != lib::NULLend && eot_mode != lib::DABend && eot_mode != lib::NLend) {
    failed(lib::EARG, 0);
    return;
  }
  onDevice(board_desc, address, [&](sc::Backend& bus, const sc::Target& target) {
    std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(count));
    // NLend sends the newline as an extra byte and also sets the end flag, so a count of 5 hands
    // six bytes to the bus. DABend sets the flag alone, and NULLend does neither.
    if (eot_mode == lib::NLend) bytes += '\n';
    unsigned long actual = 0;
    const sc::ErrorCode code = bus.Write(target, bytes, eot_mode == lib::DABend || eot_mode == lib::NLend, actual);
    return fromSicl(code, static_cast<long>(actual));
  });
}

FAKEGPIB_EXPORT void Receive(int board_desc, lib::Addr4882_t address, void* buffer, long count, int termination) {
  // An end character must fit a byte, 0 to 255. STOPend is 256, just outside, so it needs its own
  // test.
  if (termination != lib::STOPend && (termination < 0 || termination > 255)) {
    failed(lib::EARG, 0);
    return;
  }
  onDevice(board_desc, address, [&](sc::Backend& bus, const sc::Target& target) {
    sc::ReadReason reason = sc::kReasonCount;
    unsigned long actual = 0;
    const sc::ErrorCode code =
        bus.Read(target, std::span<char>(static_cast<char*>(buffer), static_cast<std::size_t>(count)), reason, actual);
    // END is added only when the read stopped for the end reason, giving 0x2100; any other
    // successful read reports 0x100, which tells the caller that more data may follow.
    return fromSicl(code, static_cast<long>(actual), CMPL | (reason == sc::kReasonEnd ? lib::END : 0));
  });
}

FAKEGPIB_EXPORT void DevClear(int board_desc, lib::Addr4882_t address) {
  onDevice(board_desc, address,
           [&](sc::Backend& bus, const sc::Target& target) { return fromSicl(bus.Clear(target), 0); });
}

FAKEGPIB_EXPORT void SetRWLS(int board_desc, const lib::Addr4882_t addressList[]) {
  std::lock_guard lock(fake().mutex);
  if (!usable(board_desc)) return;
  // The whole list goes to the bus in one call, unlike EnableRemote and EnableLocal, which address
  // one device at a time.
  fromNi(fake().ni->RemoteWithLockout(board_desc, listOf(addressList)));
}

FAKEGPIB_EXPORT void EnableRemote(int board_desc, const lib::Addr4882_t addressList[]) {
  for (const int16_t address : listOf(addressList)) {
    // The lock is taken anew for each device, so calls from other threads can run in between.
    onDevice(board_desc, static_cast<lib::Addr4882_t>(address),
             [&](sc::Backend& bus, const sc::Target& target) { return fromSicl(bus.Remote(target), 0); });
    // Stopping here keeps the failed device's status for the caller; the next device would
    // overwrite it. Devices already handled stay in remote.
    if ((threadStatus & lib::ERR) != 0) return;
  }
}

FAKEGPIB_EXPORT void EnableLocal(int board_desc, const lib::Addr4882_t addressList[]) {
  for (const int16_t address : listOf(addressList)) {
    onDevice(board_desc, static_cast<lib::Addr4882_t>(address),
             [&](sc::Backend& bus, const sc::Target& target) { return fromSicl(bus.Local(target), 0); });
    if ((threadStatus & lib::ERR) != 0) return;
  }
}

FAKEGPIB_EXPORT void ReadStatusByte(int board_desc, lib::Addr4882_t address, short* result) {
  onDevice(board_desc, address, [&](sc::Backend& bus, const sc::Target& target) {
    unsigned char statusByte = 0;
    const sc::ErrorCode code = bus.ReadStatusByte(target, statusByte);
    // On failure the caller's variable keeps its old value, so the status has to be checked before
    // the byte is used.
    if (code == sc::kSiclNoError) *result = statusByte;
    return fromSicl(code, 1);
  });
}

FAKEGPIB_EXPORT int ThreadIbsta() { return threadStatus; }
FAKEGPIB_EXPORT int ThreadIberr() { return threadError; }
// The count is narrowed to int here; ThreadIbcntl returns it in full width.
FAKEGPIB_EXPORT int ThreadIbcnt() { return static_cast<int>(threadCount); }
FAKEGPIB_EXPORT long ThreadIbcntl() { return threadCount; }
