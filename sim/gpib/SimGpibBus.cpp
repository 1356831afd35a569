/*
 * Simulates a GPIB bus in memory and answers both driver layers from one set of boards and
 * instruments. The NI-488.2 and SICL methods log the call, check the board, and pass data work to
 * the shared helpers write, read, poll and clearDevice; niResult and siclResult then turn the
 * common Transfer outcome into the codes of each layer. A message that arrives with END goes
 * through handleCommand, which may queue a reply that a later read takes. The NI-488.2 routines
 * need a board that Online has switched on, while the SICL ones need only that it exists. Attach
 * must run before the driver layers can reach the bus.
 */
#include "sim/gpib/SimGpibBus.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "gpib/ni488/Ni488.h"

namespace GpibSim {

namespace ni = GpibBridge15::ni488;
namespace sc = GpibBridge15::sicl;

namespace {

constexpr const char* kBlankIdn = "        ";

// What an instrument does with a complete message (without its linefeed).
void handleCommand(SimInstrument& instrument, const std::string& command) {
  // "*IDN?" is answered here and does not reach the responder. Without a responder, other commands
  // queue nothing, so a read that follows them times out.
  std::string reply;
  if (command == "*IDN?") {
    reply = instrument.blankIdn ? kBlankIdn : instrument.idn;
  } else if (instrument.responder) {
    reply = instrument.responder(command);
  }
  if (reply.empty()) return;
  // The blanks come after whatever ends the reply, its linefeed included. A negative count is
  // raised to 0 first, since the cast would turn it into a huge length.
  reply.append(static_cast<std::size_t>(std::max(instrument.trailingBlanks, 0)), ' ');
  instrument.output.push_back(std::move(reply));
}

}  // namespace

// Strips one linefeed at most and works on copies, so the recorded bytes stay as received.
// Messages taken without END are listed as well.
std::vector<std::string> SimInstrument::Commands() const {
  std::vector<std::string> commands;
  for (const WrittenMessage& message : written) {
    std::string text = message.bytes;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    commands.push_back(text);
  }
  return commands;
}

SimGpibBus::~SimGpibBus() { Detach(); }

void SimGpibBus::Attach() {
  ni::detail::SetBackend(this);
  sc::detail::SetBackend(this);
  attached_ = true;
}

// The early return keeps a bus that was not attached from removing a backend that another bus has
// set. It also makes a second call, such as the destructor's after an explicit one, do nothing.
void SimGpibBus::Detach() {
  if (!attached_) return;
  ni::detail::SetBackend(nullptr);
  sc::detail::SetBackend(nullptr);
  attached_ = false;
}

// Creates the board on first use and otherwise returns the existing one with its state kept. A new
// board is offline, so NI-488.2 routines report it as missing until Online is called. The
// reference stays valid when more boards are added, because map nodes do not move.
SimBoard& SimGpibBus::AddBoard(int index) { return boards_[index]; }

// Creates the board too if it is not there yet; an instrument already at the address is returned
// unchanged.
SimInstrument& SimGpibBus::AddInstrument(int board, int address) {
  return boards_[board].instruments[address];
}

std::vector<SimCall> SimGpibBus::CallsOf(const std::string& operation) const {
  std::vector<SimCall> found;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
               [&](const SimCall& call) { return call.operation == operation; });
  return found;
}

// Replaces results still waiting from an earlier call instead of adding to them.
void SimGpibBus::QueueRegistrationResults(std::vector<int> results) {
  registrationResults_.assign(results.begin(), results.end());
}

SimBoard* SimGpibBus::findBoard(int board) {
  const auto it = boards_.find(board);
  return it == boards_.end() ? nullptr : &it->second;
}

// Accepts a null board, and treats an instrument with present off as missing, so a test can unplug
// it and plug it in again without losing its queue or counters.
SimInstrument* SimGpibBus::findInstrument(SimBoard* board, int address) {
  if (board == nullptr) return nullptr;
  const auto it = board->instruments.find(address);
  return it == board->instruments.end() || !it->second.present ? nullptr : &it->second;
}

void SimGpibBus::log(std::string operation, int board, int address, long timeoutMs) {
  calls_.push_back(SimCall{std::move(operation), board, address, timeoutMs});
}

SimGpibBus::Transfer SimGpibBus::write(int board, int address, std::string_view data, bool end,
                                       std::size_t& actual) {
  actual = 0;
  SimBoard* b = findBoard(board);
  if (b == nullptr) return Transfer::kNoBoard;
  SimInstrument* instrument = findInstrument(b, address);
  if (instrument == nullptr) return Transfer::kNobody;
  // A short write of 5 bytes takes 4. The transfer still counts as done, so the caller learns of
  // the loss from the count alone.
  actual = instrument->shortWrite && !data.empty() ? data.size() - 1 : data.size();
  // END travels with the last byte, so it is lost when that byte is not taken. The message is then
  // recorded but not acted on. Data sent without END is likewise just recorded, and a later write
  // is handled on its own, not joined to it.
  const bool endTaken = end && actual == data.size();
  instrument->written.push_back(WrittenMessage{std::string(data.substr(0, actual)), endTaken});
  if (endTaken) {
    std::string command(data);
    if (!command.empty() && command.back() == '\n') command.pop_back();
    handleCommand(*instrument, command);
  }
  return Transfer::kDone;
}

SimGpibBus::Transfer SimGpibBus::read(int board, int address, long timeoutMs, std::span<char> buffer,
                                      std::size_t& actual, bool& end) {
  actual = 0;
  end = false;
  SimBoard* b = findBoard(board);
  if (b == nullptr) return Transfer::kNoBoard;
  SimInstrument* instrument = findInstrument(b, address);
  // A missing talker shows itself by time passing, so an empty address gives a time-out here,
  // where write reports that nobody listens. The wait is added to the virtual clock and no real
  // time is spent.
  if (instrument == nullptr || instrument->silent || instrument->output.empty()) {
    virtualMs_ += timeoutMs;
    return Transfer::kTimeout;
  }
  std::string& reply = instrument->output.front();
  actual = std::min(buffer.size(), reply.size());
  if (actual > 0) std::memcpy(buffer.data(), reply.data(), actual);
  // One call takes bytes from one reply only. A 10-byte reply read with a 4-byte buffer gives 4, 4
  // and 2 bytes, with end set on the third call; the next queued reply starts with the call after
  // that.
  if (actual == reply.size()) {
    end = true;
    instrument->output.pop_front();
  } else {
    reply.erase(0, actual);
  }
  return Transfer::kDone;
}

SimGpibBus::Transfer SimGpibBus::poll(int board, int address, long timeoutMs, uint8_t& statusByte) {
  SimBoard* b = findBoard(board);
  if (b == nullptr) return Transfer::kNoBoard;
  SimInstrument* instrument = findInstrument(b, address);
  if (instrument == nullptr || instrument->silent) {
    virtualMs_ += timeoutMs;
    return Transfer::kTimeout;
  }
  statusByte = instrument->statusByte;
  // RQS is cleared after the byte has been copied out, so one request is seen by one poll: 0x50 is
  // returned once and 0x10 from then on.
  instrument->statusByte = static_cast<uint8_t>(instrument->statusByte & ~SimInstrument::kRqs);
  return Transfer::kDone;
}

// Drops replies that have not been read, including the rest of a partly read one. The status byte,
// the remote state and the record of written messages are kept.
SimGpibBus::Transfer SimGpibBus::clearDevice(int board, int address) {
  SimBoard* b = findBoard(board);
  if (b == nullptr) return Transfer::kNoBoard;
  SimInstrument* instrument = findInstrument(b, address);
  if (instrument == nullptr) return Transfer::kNobody;
  ++instrument->deviceClears;
  instrument->output.clear();
  return Transfer::kDone;
}

// NI-488.2 side -------------------------------------------------------------------------------------------------

ni::Outcome SimGpibBus::niResult(Transfer transfer, long count, int doneStatus) const {
  // The count is passed on with failures too. Only a finished transfer uses doneStatus, which lets
  // ReceiveData add END to it.
  switch (transfer) {
    case Transfer::kDone: return {doneStatus, 0, count};
    case Transfer::kNoBoard: return {ni::ERR, ni::ENEB, count};
    case Transfer::kNobody: return {ni::ERR | ni::CMPL, ni::ENOL, count};
    case Transfer::kTimeout: return {ni::ERR | ni::TIMO | ni::CMPL, ni::EABO, count};
  }
  return {ni::ERR, ni::EDVR, count};
}

ni::Outcome SimGpibBus::Online(int board, bool online) {
  log("ibonl", board, -1, kNiTimeoutMs);
  // This is the one NI-488.2 routine that accepts an offline board, since it is what brings it
  // online. In the others an offline board gives the same error as a missing one.
  SimBoard* b = findBoard(board);
  if (b == nullptr) return niResult(Transfer::kNoBoard, 0, 0);
  b->online = online;
  return {ni::CMPL, 0, online ? 1 : 0};
}

// The secondary address is ignored: an instrument answers by its primary address alone. A silent
// instrument still counts as listening.
ni::Outcome SimGpibBus::Listen(int board, int pad, int, bool& listening) {
  log("ibln", board, pad, kNiTimeoutMs);
  listening = false;
  SimBoard* b = findBoard(board);
  if (b == nullptr || !b->online) return niResult(Transfer::kNoBoard, 0, 0);
  listening = findInstrument(b, pad) != nullptr;
  return {ni::CMPL, 0, 0};
}

ni::Outcome SimGpibBus::InterfaceClear(int board) {
  log("SendIFC", board, -1, kNiTimeoutMs);
  SimBoard* b = findBoard(board);
  if (b == nullptr || !b->online) return niResult(Transfer::kNoBoard, 0, 0);
  ++b->interfaceClears;
  return {ni::CMPL | ni::CIC, 0, 0};
}

ni::Outcome SimGpibBus::FindListeners(int board, std::span<const int16_t> pads, std::span<int16_t> results) {
  log("FindLstn", board, -1, kNiTimeoutMs);
  SimBoard* b = findBoard(board);
  if (b == nullptr || !b->online) return niResult(Transfer::kNoBoard, 0, 0);
  long found = 0;
  for (const int16_t pad : pads) {
    // The board's own address can be reported with no instrument there, so callers scanning a
    // range that includes it must expect it in the results.
    const bool own = pad == b->ownAddress && b->listsOwnAddress;
    if (!own && findInstrument(b, pad) == nullptr) continue;
    // The table is full only when one more listener turns up; an exact fit succeeds. With room for
    // 2 and listeners at 3, 5 and 9, the results hold 3 and 5 and the call fails with ETAB and
    // count 2.
    if (static_cast<std::size_t>(found) == results.size()) return {ni::ERR | ni::CMPL, ni::ETAB, found};
    results[static_cast<std::size_t>(found++)] = pad;
  }
  return {ni::CMPL, 0, found};
}

ni::Outcome SimGpibBus::SendData(int board, int16_t address, std::string_view data, bool newlineWithEoi) {
  log("Send", board, address, kNiTimeoutMs);
  SimBoard* b = findBoard(board);
  if (b == nullptr || !b->online) return niResult(Transfer::kNoBoard, 0, 0);
  std::string bytes(data);
  // The linefeed and END go together: without the flag the instrument gets neither and does not
  // answer. The returned count includes the linefeed, so "*IDN?" gives 6.
  if (newlineWithEoi) bytes += '\n';
  std::size_t actual = 0;
  const Transfer transfer = write(board, address, bytes, newlineWithEoi, actual);
  return niResult(transfer, static_cast<long>(actual), ni::CMPL);
}

// The stop flag is ignored, because read ends at the end of a reply or at a full buffer. END in
// the status tells the two apart.
ni::Outcome SimGpibBus::ReceiveData(int board, int16_t address, std::span<char> buffer, bool) {
  log("Receive", board, address, kNiTimeoutMs);
  SimBoard* b = findBoard(board);
  if (b == nullptr || !b->online) return niResult(Transfer::kNoBoard, 0, 0);
  std::size_t actual = 0;
  bool end = false;
  const Transfer transfer = read(board, address, kNiTimeoutMs, buffer, actual, end);
  return niResult(transfer, static_cast<long>(actual), ni::CMPL | (end ? ni::END : 0));
}

ni::Outcome SimGpibBus::DeviceClear(int board, int16_t address) {
  log("DevClear", board, address, kNiTimeoutMs);
  SimBoard* b = findBoard(board);
  if (b == nullptr || !b->online) return niResult(Transfer::kNoBoard, 0, 0);
  return niResult(clearDevice(board, address), 0, ni::CMPL);
}

ni::Outcome SimGpibBus::RemoteWithLockout(int board, std::span<const int16_t> addresses) {
  log("SetRWLS", board, addresses.empty() ? -1 : addresses.front(), kNiTimeoutMs);
  SimBoard* b = findBoard(board);
  if (b == nullptr || !b->online) return niResult(Transfer::kNoBoard, 0, 0);
  b->ren = true;
  for (const int16_t address : addresses) {
    SimInstrument* instrument = findInstrument(b, address);
    // The list is worked through in order and stops at the first missing address. Instruments
    // before it stay in remote with lockout, and the board's remote enable stays on.
    if (instrument == nullptr) return niResult(Transfer::kNobody, 0, 0);
    instrument->remote = true;
    instrument->lockout = true;
  }
  return {ni::CMPL, 0, 0};
}

ni::Outcome SimGpibBus::GoToLocal(int board, std::span<const int16_t> addresses) {
  log("EnableLocal", board, addresses.empty() ? -1 : addresses.front(), kNiTimeoutMs);
  SimBoard* b = findBoard(board);
  if (b == nullptr || !b->online) return niResult(Transfer::kNoBoard, 0, 0);
  for (const int16_t address : addresses) {
    SimInstrument* instrument = findInstrument(b, address);
    if (instrument == nullptr) return niResult(Transfer::kNobody, 0, 0);
    // Lockout and the board's remote enable line are left as they are; RemoteEnable with off is
    // what clears them.
    instrument->remote = false;
  }
  return {ni::CMPL, 0, 0};
}

ni::Outcome SimGpibBus::SerialPoll(int board, int16_t address, uint8_t& statusByte) {
  log("ReadStatusByte", board, address, kNiTimeoutMs);
  SimBoard* b = findBoard(board);
  if (b == nullptr || !b->online) return niResult(Transfer::kNoBoard, 0, 0);
  return niResult(poll(board, address, kNiTimeoutMs, statusByte), 1, ni::CMPL);
}

int SimGpibBus::RegisterThread() {
  ++registrations_;
  if (registrationResults_.empty()) return ni::kRegistered;
  const int result = registrationResults_.front();
  registrationResults_.pop_front();
  return result;
}

int SimGpibBus::UnregisterThread() {
  ++unregistrations_;
  return 0;
}

// SICL side -----------------------------------------------------------------------------------------------------

sc::ErrorCode SimGpibBus::siclResult(Transfer transfer) const {
  switch (transfer) {
    case Transfer::kDone: return sc::kSiclNoError;
    case Transfer::kNoBoard: return sc::kSiclNoInterface;
    case Transfer::kNobody: return sc::kSiclNoListeners;
    case Transfer::kTimeout: return sc::kSiclTimeout;
  }
  return sc::kSiclIoError;
}

sc::ErrorCode SimGpibBus::Open(const sc::Address& address) {
  std::string text = address.interfaceName + std::to_string(address.board);
  // A negative device means a session on the interface itself: board 0 gives "gpib0", and device 5
  // on it gives "gpib0,5".
  if (address.device >= 0) text += "," + std::to_string(address.device);
  log("iopen", address.board, address.device, 0);
  SimBoard* b = findBoard(address.board);
  if (address.interfaceName != siclInterfaceName || b == nullptr) return sc::kSiclNoInterface;
  // With a limit of 2 the third open fails until a session is closed; a limit of 0 refuses every
  // open. Refused opens appear in the call log but not in the opened addresses.
  if (b->maxSessions >= 0 && b->openSessions >= b->maxSessions) return sc::kSiclNoResources;
  openedAddresses_.push_back(text);
  ++b->openSessions;
  return sc::kSiclNoError;
}

sc::ErrorCode SimGpibBus::Close(const sc::Target& target) {
  log("iclose", target.address->board, target.address->device, target.timeoutMs);
  // The count simply drops by one, so Close must be paired with an Open that succeeded for the
  // session limit to hold.
  if (SimBoard* b = findBoard(target.address->board)) --b->openSessions;
  return sc::kSiclNoError;
}

sc::ErrorCode SimGpibBus::Clear(const sc::Target& target) {
  const int board = target.address->board;
  log("iclear", board, target.address->device, target.timeoutMs);
  // A device session clears that instrument, while an interface session pulses interface clear and
  // leaves queued replies alone.
  if (target.address->device >= 0) return siclResult(clearDevice(board, target.address->device));
  SimBoard* b = findBoard(board);
  if (b == nullptr) return sc::kSiclNoInterface;
  ++b->interfaceClears;
  return sc::kSiclNoError;
}

sc::ErrorCode SimGpibBus::RemoteEnable(const sc::Target& target, bool on) {
  log("igpibrenctl", target.address->board, -1, target.timeoutMs);
  SimBoard* b = findBoard(target.address->board);
  if (b == nullptr) return sc::kSiclNoInterface;
  b->ren = on;
  // Dropping the line returns the instruments to local and ends their lockout. Raising it puts
  // none of them in remote; that takes Remote.
  if (!on) {
    for (auto& entry : b->instruments) {
      entry.second.remote = false;
      entry.second.lockout = false;
    }
  }
  return sc::kSiclNoError;
}

// Bytes go out exactly as given. The caller supplies the linefeed, and must pass end for the
// instrument to act on the message.
sc::ErrorCode SimGpibBus::Write(const sc::Target& target, std::string_view data, bool end, unsigned long& actual) {
  log("iwrite", target.address->board, target.address->device, target.timeoutMs);
  std::size_t written = 0;
  const Transfer transfer = write(target.address->board, target.address->device, data, end, written);
  actual = written;
  return siclResult(transfer);
}

sc::ErrorCode SimGpibBus::Read(const sc::Target& target, std::span<char> buffer, sc::ReadReason& reason,
                               unsigned long& actual) {
  log("iread", target.address->board, target.address->device, target.timeoutMs);
  std::size_t received = 0;
  bool end = false;
  const Transfer transfer =
      read(target.address->board, target.address->device, target.timeoutMs, buffer, received, end);
  actual = received;
  // The reason is also set to the count value after a time-out, so it has meaning only when the
  // error code reports success.
  reason = end ? sc::kReasonEnd : sc::kReasonCount;
  return siclResult(transfer);
}

sc::ErrorCode SimGpibBus::ReadStatusByte(const sc::Target& target, unsigned char& statusByte) {
  log("ireadstb", target.address->board, target.address->device, target.timeoutMs);
  uint8_t value = 0;
  const Transfer transfer = poll(target.address->board, target.address->device, target.timeoutMs, value);
  // The caller's byte is left untouched when the poll fails.
  if (transfer == Transfer::kDone) statusByte = value;
  return siclResult(transfer);
}

sc::ErrorCode SimGpibBus::setRemote(const sc::Target& target, bool remote) {
  log(remote ? "iremote" : "ilocal", target.address->board, target.address->device, target.timeoutMs);
  SimBoard* b = findBoard(target.address->board);
  if (b == nullptr) return sc::kSiclNoInterface;
  SimInstrument* instrument = findInstrument(b, target.address->device);
  if (instrument == nullptr) return sc::kSiclNoListeners;
  // Going remote raises the enable line as well, but only once the instrument has been found.
  // Going local leaves the line and any lockout as they were.
  if (remote) b->ren = true;
  instrument->remote = remote;
  return sc::kSiclNoError;
}

sc::ErrorCode SimGpibBus::Remote(const sc::Target& target) { return setRemote(target, true); }

sc::ErrorCode SimGpibBus::Local(const sc::Target& target) { return setRemote(target, false); }

}  // namespace GpibSim
