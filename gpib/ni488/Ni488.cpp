/*
 * Each bus routine checks any pointers and counts it takes, turns them into spans, views or flags,
 * and calls one method of the current backend. The outcome goes through keep into a thread-local
 * record, which the Thread... functions read back, so a caller must read it before its next bus
 * routine on that thread. The backend is looked up anew on every call: the attached one first,
 * then the default, then a built-in one that fails every bus call. Bad arguments are recorded as
 * EARG without reaching a backend.
 */
#include "gpib/ni488/Ni488.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "gpib/ni488/Ni488Backend.h"

namespace GpibBridge15::ni488 {
namespace {

// Address lists longer than this without NOADDR are refused (EARG).
constexpr std::size_t kMaxListLength = 1024;

// No interface at all: every board is absent. Without the driver library (a reason given) that is a system
// error, EDVR; without a reason it is the plain missing board, ENEB.
class NoInterfaceBackend final : public Backend {
 public:
  Outcome Online(int, bool) override { return absent(); }
  Outcome Listen(int, int, int, bool& listening) override {
    listening = false;
    return absent();
  }
  Outcome InterfaceClear(int) override { return absent(); }
  Outcome FindListeners(int, std::span<const int16_t>, std::span<int16_t>) override { return absent(); }
  Outcome SendData(int, int16_t, std::string_view, bool) override { return absent(); }
  Outcome ReceiveData(int, int16_t, std::span<char>, bool) override { return absent(); }
  Outcome DeviceClear(int, int16_t) override { return absent(); }
  Outcome RemoteWithLockout(int, std::span<const int16_t>) override { return absent(); }
  Outcome GoToLocal(int, std::span<const int16_t>) override { return absent(); }
  Outcome SerialPoll(int, int16_t, uint8_t&) override { return absent(); }
  // Registration needs no bus, so it succeeds even here; the absent board shows at the first bus
  // call.
  int RegisterThread() override { return kRegistered; }
  int UnregisterThread() override { return 0; }

  void setText(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }

 private:
  Outcome absent() {
    // The text is tested and copied under one lock, so the error code and the text agree even if
    // setText runs on another thread meanwhile.
    std::lock_guard lock(mutex_);
    return {ERR, text_.empty() ? ENEB : EDVR, 0, text_};
  }

  std::mutex mutex_;
  std::string text_;
};

// Made on first use, so that the library's load can set its text whatever the order of initialisation.
NoInterfaceBackend& noInterface() {
  static NoInterfaceBackend backend;
  return backend;
}
std::atomic<Backend*> attached{nullptr};
std::atomic<Backend*> defaultBackend{nullptr};

thread_local Outcome threadOutcome;

Backend& backend() {
  // Each pointer is loaded once into a local, so the null test and the returned reference concern
  // the same backend even if SetBackend runs in between. Nothing counts the calls in progress, so
  // an owner must let them return before destroying a detached backend.
  Backend* b = attached.load();
  if (b == nullptr) b = defaultBackend.load();
  return b != nullptr ? *b : noInterface();
}

int keep(Outcome outcome) {
  // Text is kept only with a failure, so ThreadErrorText gives "" after a success even if the
  // backend filled it in.
  if ((outcome.ibsta & ERR) == 0) outcome.text.clear();
  threadOutcome = std::move(outcome);
  return threadOutcome.ibsta;
}

Outcome badArgument() { return {ERR, EARG, 0, {}}; }

// The entries of a list ended by NOADDR, or nothing when no end is found in reach.
bool readList(const Addr4882_t* list, std::vector<int16_t>& entries) {
  if (list == nullptr) return false;
  for (std::size_t i = 0; i < kMaxListLength; ++i) {
    // The end mark must be among the first 1024 elements, so at most 1023 addresses pass. NOADDR
    // in first place gives an empty list, which is valid.
    if (list[i] == NOADDR) return true;
    entries.push_back(list[i]);
  }
  return false;
}

}  // namespace

namespace detail {
void SetBackend(Backend* backend) { attached.store(backend); }
void SetDefaultBackend(Backend* backend) { defaultBackend.store(backend); }
void SetNoInterfaceText(std::string text) { noInterface().setText(std::move(text)); }
}  // namespace detail

int ibonl(int board, int v) { return keep(backend().Online(board, v != 0)); }

int ibln(int board, int pad, int sad, int16_t* listen) {
  if (listen == nullptr) return keep(badArgument());
  bool listening = false;
  const Outcome outcome = backend().Listen(board, pad, sad, listening);
  *listen = listening ? 1 : 0;
  return keep(outcome);
}

void SendIFC(int board) { keep(backend().InterfaceClear(board)); }

void FindLstn(int board, const Addr4882_t* pads, Addr4882_t* results, int limit) {
  std::vector<int16_t> padList;
  // A negative limit must be refused before the cast below, which would turn -1 into a huge span
  // size. A limit of 0 passes and gives an empty span.
  if (!readList(pads, padList) || results == nullptr || limit < 0) {
    keep(badArgument());
    return;
  }
  keep(backend().FindListeners(board, padList, std::span<int16_t>(results, static_cast<std::size_t>(limit))));
}

void Send(int board, Addr4882_t address, const void* buffer, long count, int eotMode) {
  if (count < 0 || (buffer == nullptr && count > 0)) {
    keep(badArgument());
    return;
  }
  const std::string_view data(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
  keep(backend().SendData(board, address, data, eotMode == NLend));
}

void Receive(int board, Addr4882_t address, void* buffer, long count, int termination) {
  if (count < 0 || (buffer == nullptr && count > 0)) {
    keep(badArgument());
    return;
  }
  const std::span<char> target(static_cast<char*>(buffer), static_cast<std::size_t>(count));
  keep(backend().ReceiveData(board, address, target, termination == STOPend));
}

void DevClear(int board, Addr4882_t address) { keep(backend().DeviceClear(board, address)); }

void SetRWLS(int board, const Addr4882_t* list) {
  std::vector<int16_t> entries;
  keep(readList(list, entries) ? backend().RemoteWithLockout(board, entries) : badArgument());
}

void EnableLocal(int board, const Addr4882_t* list) {
  std::vector<int16_t> entries;
  keep(readList(list, entries) ? backend().GoToLocal(board, entries) : badArgument());
}

void ReadStatusByte(int board, Addr4882_t address, int16_t* result) {
  if (result == nullptr) {
    keep(badArgument());
    return;
  }
  uint8_t statusByte = 0;
  const Outcome outcome = backend().SerialPoll(board, address, statusByte);
  // On failure the caller's value stays as it was, unlike ibln, which writes its result either
  // way. The unsigned byte widens without a sign: 0xC8 arrives as 200.
  if ((outcome.ibsta & ERR) == 0) *result = statusByte;
  keep(outcome);
}

int RegisterGpibGlobalsForThread() { return backend().RegisterThread(); }
int UnregisterGpibGlobalsForThread() { return backend().UnregisterThread(); }

int ThreadIbsta() { return threadOutcome.ibsta; }
int ThreadIberr() { return threadOutcome.iberr; }
long ThreadIbcntl() { return threadOutcome.ibcntl; }
// The pointer leads into this thread's record and holds only until the thread's next bus routine
// replaces it.
const char* ThreadErrorText() { return threadOutcome.text.c_str(); }

}  // namespace GpibBridge15::ni488
