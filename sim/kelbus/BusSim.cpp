/*
 * Plays the slaves of a Kelbus line against a master that feeds it bytes one at a time, and sends
 * their answers through an emitter. Feed passes a byte to Process, where the state tells what the
 * open cycle waits for; while idle, ProcessIdle looks for SYNC and a call block and starts a
 * command or a token cycle. Faults queued per slave are drawn once as a cycle starts and steer its
 * later steps. The last trace entry is the open cycle, so trimming must keep it while the state is
 * not idle. A recursive mutex guards the public calls and is held during callbacks.
 */
#include "sim/kelbus/BusSim.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "sim/kelbus/KeepLatest.h"

namespace KelbusSim {

namespace {

constexpr uint8_t kAck = 0x0F;
constexpr uint8_t kNegAck = 0xF0;
constexpr uint8_t kBusFree = 0xFF;
// XORed onto a checksum byte to spoil it: being non-zero, it is sure to change the value.
constexpr uint8_t kCorrupt = 0x5A;

// One step of the CRC8 register (feedback 0xD980).
uint16_t crc8Step(uint16_t r, uint8_t b) {
  r ^= static_cast<uint16_t>(b << 8);
  for (int i = 0; i < 8; ++i) r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0xD980 : r << 1);
  return r;
}

// Lengths below 128 become even bytes and the rest odd ones: 4 gives 8, 127 gives 254, 128 gives 1
// and 200 gives 145. lengthOf reverses this: 145 gives 72 + 128 = 200.
uint8_t lengthByteFor(size_t n) {
  return static_cast<uint8_t>(n < 128 ? 2 * n : 2 * (n - 128) + 1);
}

size_t lengthOf(uint8_t lengthByte) { return lengthByte % 2 == 0 ? lengthByte / 2 : (lengthByte - 1) / 2 + 128; }

}  // namespace

uint8_t Crc8(int32_t scheme, const std::vector<uint8_t>& bytes) {
  uint16_t r = 0;
  for (uint8_t b : bytes) {
    // The register is 16 bits wide, and scheme 0 drops its low half between bytes while other
    // schemes carry it over. After byte 0x01 the register is 0xD980, so the next byte starts from
    // 0xD900 or 0xD980. A single byte gives the same CRC either way: 0x01 gives 0xD9 and 0xFF
    // gives 0x94.
    if (scheme == 0) r &= 0xFF00;
    r = crc8Step(r, b);
  }
  return static_cast<uint8_t>(r >> 8);
}

uint16_t Crc16(const std::vector<uint8_t>& bytes) {
  uint16_t r = 0;
  for (uint8_t b : bytes) {
    r ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i) r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1);
  }
  return r;
}

// The high byte goes first, the order in which Process reads the CRC back.
std::vector<uint8_t> WithCrc16(std::vector<uint8_t> message) {
  const uint16_t crc = Crc16(message);
  message.push_back(static_cast<uint8_t>(crc >> 8));
  message.push_back(static_cast<uint8_t>(crc & 0xFF));
  return message;
}

// Differs from the length byte of a call block: 4 gives 9, 127 gives 255, 129 gives 2 and 200
// gives 144. 128 would give 0, which StartToken uses for "nothing to send", so such a reply cannot
// be announced.
uint8_t AnswerByteFor(size_t n) { return static_cast<uint8_t>(n <= 127 ? 2 * n + 1 : 2 * (n - 128)); }

BusSim::BusSim(int32_t crcScheme, int32_t masterAddress) : crcScheme_(crcScheme), masterAddress_(masterAddress) {}

uint8_t BusSim::Crc8(const std::vector<uint8_t>& bytes) const { return KelbusSim::Crc8(crcScheme_, bytes); }

void BusSim::AddSlave(int32_t slave) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Indexing creates the slave if needed and leaves the replies and faults of an existing one
  // alone. The per-slave calls below use at() and throw for a slave that was not added.
  slaves_[slave];
}

bool BusSim::HasSlave(int32_t slave) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return slaves_.count(slave) != 0;
}

void BusSim::QueueReply(int32_t slave, std::vector<uint8_t> reply) {
  if (!Announceable(reply.size()))
    throw std::invalid_argument("a slave can announce 1 to 127 or 129 to 255 bytes");
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  slaves_.at(slave).replies.push_back(std::move(reply));
}

size_t BusSim::QueuedReplies(int32_t slave) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return slaves_.at(slave).replies.size();
}

void BusSim::ClearReplies(int32_t slave) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  slaves_.at(slave).replies.clear();
}

void BusSim::FailCommands(int32_t slave, Fault fault, int times) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  slaves_.at(slave).commandFaults.push_back({fault, times});
}

void BusSim::FailTokens(int32_t slave, Fault fault, int times) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  slaves_.at(slave).tokenFaults.push_back({fault, times});
}

void BusSim::ClearFaults(int32_t slave) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  slaves_.at(slave).commandFaults.clear();
  slaves_.at(slave).tokenFaults.clear();
}

void BusSim::ExtraDelayNs(int32_t slave, int64_t ns) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  slaves_.at(slave).extraDelayNs = ns;
}

void BusSim::OnCommand(CommandHandler handler) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  onCommand_ = std::move(handler);
}

void BusSim::CrcScheme(int32_t scheme) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  crcScheme_ = scheme;
}

void BusSim::MasterAddress(int32_t address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  masterAddress_ = address;
}

void BusSim::SlaveToSlaveGapNs(int64_t ns) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  s2sGapNs_ = ns;
}

void BusSim::ResyncNs(int64_t ns) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  resyncNs_ = ns;
}

std::vector<Cycle> BusSim::Trace() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return {trace_.begin(), trace_.end()};
}

std::vector<Cycle> BusSim::TakeTrace() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The open cycle stays behind because Current still writes to it; it can be taken once it has
  // ended.
  const size_t done = trace_.size() - std::min(trace_.size(), CyclesInProgress());
  std::vector<Cycle> taken(std::make_move_iterator(trace_.begin()), std::make_move_iterator(trace_.begin() + done));
  trace_.erase(trace_.begin(), trace_.begin() + done);
  return taken;
}

void BusSim::KeepCycles(size_t count) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // At least one cycle is kept, as the open one lives in the trace.
  keepCycles_ = std::max<size_t>(count, 1);
  KeepLatest(trace_, keepCycles_);
}

void BusSim::ClearTrace() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  KeepLatest(trace_, CyclesInProgress());
}

void BusSim::SetEmitter(Emitter emitter) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  emitter_ = std::move(emitter);
}

Cycle& BusSim::Current() { return trace_.back(); }

size_t BusSim::CyclesInProgress() const { return state_ == State::Idle ? 0 : 1; }

Fault BusSim::NextFault(std::deque<Knob>& knobs) {
  if (knobs.empty()) return Fault::None;
  Knob& k = knobs.front();
  Fault f = k.fault;
  // A count of 2 serves two cycles and is then removed. A count of 0 or less is not counted down,
  // so that fault stays at the front until ClearFaults.
  if (k.remaining > 0 && --k.remaining == 0) knobs.pop_front();
  return f;
}

std::vector<uint8_t> BusSim::TakeReply(Slave& s) {
  // Stands in when a cycle needs a message and none is queued, as the slave-to-slave faults may.
  if (s.replies.empty()) return {0x11, 0x22, 0x33, 0x44};
  std::vector<uint8_t> r = std::move(s.replies.front());
  s.replies.pop_front();
  return r;
}

void BusSim::Emit(std::vector<uint8_t> bytes, int64_t now, int64_t delayNs) {
  if (bytes.empty()) return;
  Current().toMaster.insert(Current().toMaster.end(), bytes.begin(), bytes.end());
  // Ready time moves forward only, so a short block sent after a delayed one does not make the bus
  // look free too early. Silence is measured from this time, not from the call.
  readyAtNs_ = std::max(readyAtNs_, now + delayNs);
  lastActivityNs_ = readyAtNs_;
  waitedAtActivityNs_ = waitedNs_;
  if (emitter_) emitter_(bytes, delayNs);
}

void BusSim::ToIdle() {
  state_ = State::Idle;
  slave_ = -1;
  collected_.clear();
  reply_.clear();
  window_.clear();
}

void BusSim::Feed(uint8_t byte, int64_t nowNs, int ninthBit, int64_t waitedNs) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The waited time is a running total, and taking the larger value keeps it from going backwards.
  waitedNs_ = std::max(waitedNs_, waitedNs);
  Process(byte, nowNs, ninthBit);
}

bool BusSim::MasterGaveUp(int64_t now) const {
  // A master that sends before the slave's block has left has given the cycle up; so has one silent for longer than
  // the resync time. Time the slave's own thread waited for a processor is no silence of the master, up to the
  // ceiling.
  if (now < readyAtNs_) return true;
  const int64_t silence = now - lastActivityNs_;
  // The ceiling is ten times the resync time but at least 2 s, and the first test avoids overflow
  // in the product. With a resync time of 20 ms, a silence of 50 ms of which 40 ms were waiting
  // counts as 10 ms and the cycle goes on; past 2 s it ends whatever the waiting was.
  const int64_t ceiling = resyncNs_ > INT64_MAX / 10 ? INT64_MAX : std::max<int64_t>(resyncNs_ * 10, 2'000'000'000);
  return silence - (waitedNs_ - waitedAtActivityNs_) > resyncNs_ || silence > ceiling;
}

void BusSim::Process(uint8_t byte, int64_t now, int ninth) {
  if (state_ != State::Idle) {
    // Checked before the byte is recorded, so a late byte is not added to the abandoned cycle but
    // can start a new one.
    if (MasterGaveUp(now)) ToIdle();
  }
  if (state_ == State::Idle) {
    ProcessIdle(byte, now, ninth);
    return;
  }
  Current().fromMaster.push_back(byte);
  Current().ninthBits.push_back(ninth);
  lastActivityNs_ = now;
  waitedAtActivityNs_ = waitedNs_;

  switch (state_) {
    case State::CommandMessage: {
      // A master that did not get the answer block in time has given the cycle up and opens its next one (a poll,
      // or the command again): its SYNC ends this cycle, as on the line (a SYNC byte's ninth bit is 0). Where the
      // ninth bit is not known (a pseudo-terminal), SYNC and a call block as the message's first five bytes tell:
      // no message of the message system starts with two zero bytes (its length).
      if (ninth == 0) break;
      collected_.push_back(byte);
      if (ninth < 0 && collected_.size() == 5 && collected_[0] == 0 && collected_[1] == 0 &&
          OpensCycle(collected_[2], collected_[3], collected_[4])) {
        // Copied because ToIdle empties the buffer. The five bytes are also taken off the old
        // cycle's record, since replaying them through ProcessIdle records them in the new one.
        const std::vector<uint8_t> next = collected_;
        auto& from = Current().fromMaster;
        auto& bits = Current().ninthBits;
        from.resize(from.size() - next.size());
        bits.resize(bits.size() - next.size());
        ToIdle();
        for (uint8_t b : next) ProcessIdle(b, now, -1);
        return;
      }
      // Two CRC bytes follow the message. An empty message is therefore complete after two bytes,
      // and its CRC16 is 0.
      if (static_cast<int32_t>(collected_.size()) < expected_ + 2) return;
      std::vector<uint8_t> message(collected_.begin(), collected_.begin() + expected_);
      const uint16_t crc = static_cast<uint16_t>(collected_[expected_] << 8 | collected_[expected_ + 1]);
      Cycle& c = Current();
      c.message = message;
      c.crc16Ok = Crc16(message) == crc;
      uint8_t ack = kAck;
      if (fault_ == Fault::NegAck || !c.crc16Ok) ack = kNegAck;
      if (fault_ != Fault::NoAck) Emit({ack}, now);
      c.acknowledged = ack == kAck && fault_ != Fault::NoAck;
      // The slave number is saved because ToIdle resets it. The handler runs last, with the bus
      // idle, so it can queue a reply for the next token; the recursive lock lets it call back on
      // this thread.
      const int32_t slave = slave_;
      ToIdle();
      if (c.acknowledged && onCommand_) onCommand_(*this, slave, message);
      return;
    }
    case State::AwaitAck:
      if (byte != kAck) break;
      OnAck(now);
      return;
    case State::AwaitAccept:
      collected_.push_back(byte);
      if (collected_.size() < 2) return;
      if (collected_[0] != 0xFF || collected_[1] != 0x94) break;
      // Emptied before the state changes; the reply itself was put aside in OnAck and goes out now
      // with its CRC16.
      collected_.clear();
      state_ = State::AwaitFinalAck;
      Emit(WithCrc16(reply_), now);
      return;
    case State::AwaitFinalAck:
      if (byte != kAck) break;
      Current().acknowledged = true;
      if (fault_ != Fault::NoBusFree) Emit({kBusFree}, now);
      ToIdle();
      return;
    case State::Idle:
      return;
  }
  // An unexpected byte: the cycle is over; the byte may start the next one.
  Current().fromMaster.pop_back();
  // The byte is taken off this cycle's record because ProcessIdle records it again if it turns out
  // to belong to a new call.
  Current().ninthBits.pop_back();
  ToIdle();
  ProcessIdle(byte, now, ninth);
}

void BusSim::ProcessIdle(uint8_t byte, int64_t now, int ninth) {
  window_.push_back({byte, ninth});
  // The window slides by one byte, so stray bytes ahead of a SYNC do no harm. 00 00 0D 04 with the
  // right CRC8 is a command of 2 bytes for slave 6.
  if (window_.size() > 5) window_.pop_front();
  if (window_.size() < 5) return;
  // SYNC: two zero bytes (with ninth bit 0 where it is known), then the call block with a matching CRC8.
  for (int i = 0; i < 2; ++i)
    if (window_[i].first != 0 || window_[i].second == 1) return;
  const uint8_t adr = window_[2].first, len = window_[3].first, crc = window_[4].first;
  if (!OpensCycle(adr, len, crc)) return;
  const int32_t slave = adr / 2;
  const bool message = adr % 2 == 1;

  Cycle c;
  c.kind = message ? Cycle::Command : Cycle::Token;
  c.slave = slave;
  c.timeNs = now;
  for (const auto& [b, bit] : window_) {
    c.fromMaster.push_back(b);
    c.ninthBits.push_back(bit);
  }
  // The cycle must be in the trace before it is started, because the start methods and Emit write
  // to the last entry.
  AppendKeepingLatest(trace_, std::move(c), keepCycles_);
  window_.clear();
  slave_ = slave;
  // Reset for the new cycle, since Emit only raises it and an older block could otherwise still
  // hold it back.
  readyAtNs_ = now;
  lastActivityNs_ = now;
  waitedAtActivityNs_ = waitedNs_;
  if (message)
    StartCommand(slave, static_cast<int32_t>(lengthOf(len)), now);
  else
    StartToken(slave, now);
}

// The address byte is twice the slave number, plus 1 for a command: 13 is a command to slave 6 and
// 12 a token. Calls to slaves that were not added open no cycle, so they get no answer.
bool BusSim::OpensCycle(uint8_t adr, uint8_t len, uint8_t crc) const {
  if (Crc8({adr, len}) != crc || !slaves_.count(adr / 2)) return false;
  return adr % 2 == 1 || len == 0;  // a command, or a token (length 0)
}

void BusSim::StartCommand(int32_t slave, int32_t n, int64_t now) {
  Slave& s = slaves_.at(slave);
  // Kept for the whole cycle: NegAck and NoAck pass through the switch below and take effect after
  // the message has arrived.
  fault_ = NextFault(s.commandFaults);
  Cycle& c = Current();
  c.fault = fault_;
  c.length = n;
  const int64_t delay = s.extraDelayNs;
  switch (fault_) {
    case Fault::Silent:
      ToIdle();
      return;
    case Fault::HalfAnswer:
      Emit({0xFF}, now, delay);
      ToIdle();
      return;
    case Fault::BadCrc8:
      Emit({0xFF, 0x94 ^ kCorrupt}, now, delay);
      ToIdle();
      return;
    case Fault::Reject:
      Emit({0x00, 0x00}, now, delay);
      ToIdle();
      return;
    default:
      break;
  }
  expected_ = n;
  collected_.clear();
  state_ = State::CommandMessage;
  // 0xFF followed by its CRC8 0x94 tells the master to send its message.
  Emit({0xFF, 0x94}, now, delay);
}

void BusSim::StartToken(int32_t slave, int64_t now) {
  Slave& s = slaves_.at(slave);
  fault_ = NextFault(s.tokenFaults);
  Cycle& c = Current();
  c.fault = fault_;
  const int64_t delay = s.extraDelayNs;
  slaveToSlave_ = false;
  switch (fault_) {
    case Fault::Silent:
      ToIdle();
      return;
    case Fault::Reject:
      Emit({0x00, 0x00}, now, delay);
      ToIdle();
      return;
    case Fault::S2SSilent:
    case Fault::S2SShortSync:
    case Fault::S2SToMaster:
    case Fault::S2SToSlave:
    case Fault::S2SToSlaveSilent:
    case Fault::S2SToSlaveShort:
      slaveToSlave_ = true;
      state_ = State::AwaitAck;
      // The answer byte 0x01 announces a slave-to-slave transfer. It cannot be mistaken for a
      // length, as the smallest odd one is 3, for a single byte.
      Emit({0x01, Crc8({0x01})}, now, delay);
      return;
    default:
      break;
  }
  // The reply is announced here but stays queued until the master acknowledges. If the master
  // gives up first, the next token offers it again.
  const uint8_t a = s.replies.empty() ? 0 : AnswerByteFor(s.replies.front().size());
  switch (fault_) {
    case Fault::HalfAnswer:
      Emit({a}, now, delay);
      ToIdle();
      return;
    case Fault::BadCrc8:
      Emit({a, static_cast<uint8_t>(Crc8({a}) ^ kCorrupt)}, now, delay);
      ToIdle();
      return;
    default:
      break;
  }
  // 0x00 is its own CRC8, so two zero bytes form a valid answer block that says there is nothing
  // to send.
  if (a == 0) {
    Emit({0x00, 0x00}, now, delay);
    ToIdle();
    return;
  }
  state_ = State::AwaitAck;
  Emit({a, Crc8({a})}, now, delay);
}

void BusSim::OnAck(int64_t now) {
  Slave& s = slaves_.at(slave_);
  Cycle& c = Current();
  // From here the reply is used up, even when a fault keeps it from being sent.
  reply_ = TakeReply(s);
  c.message = reply_;
  c.length = static_cast<int32_t>(reply_.size());
  std::vector<uint8_t> block = WithCrc16(reply_);

  if (slaveToSlave_) {
    const bool toMaster = fault_ == Fault::S2SToMaster;
    int32_t destination = masterAddress_;
    if (!toMaster) {
      // The next address after the slave, wrapping from 127 to 0 and stepping over the master.
      // Slave 5 calls 6, or 7 if the master is 6.
      destination = (slave_ + 1) % 128;
      if (destination == masterAddress_) destination = (destination + 1) % 128;
    }
    const uint8_t adr = static_cast<uint8_t>(2 * destination + 1), len = lengthByteFor(reply_.size());
    std::vector<uint8_t> call{0x00, 0x00, adr, len, Crc8({adr, len})};
    switch (fault_) {
      case Fault::S2SSilent:
        // The reply was recorded above, but none of it goes out, so the record is emptied again.
        c.length = 0;
        c.message.clear();
        ToIdle();
        return;
      case Fault::S2SShortSync:
        c.length = 0;
        c.message.clear();
        // Stops after the two zero bytes and the address, leaving the call block without its
        // length and CRC8.
        Emit({call.begin(), call.begin() + 3}, now);
        ToIdle();
        return;
      case Fault::S2SToMaster:
        collected_.clear();
        // The master now acts as receiver: it must send 0xFF 0x94 before the message goes out, and
        // its acknowledge ends the cycle.
        state_ = State::AwaitAccept;
        Emit(call, now);
        return;
      default:
        break;
    }
    // The other slave's side: answer block, message and CRC16, the acknowledge and the bus-free byte.
    std::vector<uint8_t> rest{AnswerByteFor(reply_.size())};
    rest.push_back(Crc8({rest[0]}));
    rest.insert(rest.end(), block.begin(), block.end());
    rest.push_back(kAck);
    rest.push_back(kBusFree);
    Emit(call, now);
    if (fault_ == Fault::S2SToSlave) Emit(rest, now, s2sGapNs_);
    // Half of the other slave's bytes: a 4-byte reply makes 10, of which 5 are sent.
    // S2SToSlaveSilent matches neither test, so the call stays unanswered.
    if (fault_ == Fault::S2SToSlaveShort) Emit({rest.begin(), rest.begin() + rest.size() / 2}, now, s2sGapNs_);
    ToIdle();
    return;
  }

  switch (fault_) {
    case Fault::NoMessage:
      ToIdle();
      return;
    case Fault::ShortMessage:
      // Removes the last CRC byte, so a master that counts bytes waits for one more.
      block.pop_back();
      Emit(block, now);
      ToIdle();
      return;
    case Fault::BadCrc16:
      // Spoils only the bytes sent; the trace keeps the intact message. The cycle still waits for
      // the master, and a byte other than the acknowledge ends it.
      block[block.size() - 1] ^= kCorrupt;
      break;
    default:
      break;
  }
  state_ = State::AwaitFinalAck;
  Emit(block, now);
}

}  // namespace KelbusSim
