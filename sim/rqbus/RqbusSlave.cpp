/*
 * Plays the slaves of an RQ-Bus: it decodes the master's bytes, answers good frames by their type
 * and keeps a trace of both directions. Feed passes a finished frame to OnFrame, which picks the
 * answer; Emit records it and hands the wire bytes to the transport's emitter with the time they
 * are due. Replies wait in a queue per slave until a token asks for them, or point to point until
 * a data frame comes. One mutex guards settings, queues and trace, and stays held while the
 * request handler, emitter and withdrawer run.
 */
#include "sim/rqbus/RqbusSlave.h"

#include <algorithm>
#include <utility>

#include "sim/kelbus/KeepLatest.h"

namespace RqbusSim {

namespace {

constexpr uint8_t kToken = 1, kReject = 2, kDataAck = 3, kData = 4, kAck = 5, kNak = 6;
constexpr size_t kOverrunData = 1100;
constexpr size_t kBigData = 256;

uint8_t Foreign(uint8_t address) { return static_cast<uint8_t>(address + 1); }

TraceEntry EntryOf(const DecodedFrame& f, int64_t timeNs, bool fromMaster) {
  return {timeNs, fromMaster, f.type(), f.to(), f.from(), f.data(), f.crcOk(), f.loneEsc, f.complete()};
}

}  // namespace

// The header echoes bytes of the request, and a request too short for them counts as zeros there.
// For PT, a request with second byte 1, error code 0 and data 5, 6 give 128, 1, 0, 5, 6.
Bytes BuildReply(Protocol protocol, const Bytes& request, const Bytes& data, uint8_t ptErrorCode) {
  auto req = [&](size_t i) -> uint8_t { return i < request.size() ? request[i] : 0; };
  Bytes out;
  switch (protocol) {
    case Protocol::None:
      break;
    case Protocol::Download:
    case Protocol::System:
      out = {static_cast<uint8_t>(protocol), req(1)};
      break;
    case Protocol::PT:
      out = {128, req(1), ptErrorCode};
      break;
    case Protocol::SW:
      out = {130, req(1), req(2)};
      break;
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

SlaveSim::SlaveSim(uint8_t masterAddress) : master_(masterAddress) {}

void SlaveSim::AddSlave(uint8_t address) {
  std::lock_guard lock(mutex_);
  // Creates the slave if it is new and leaves an existing one as it is. The setters below that
  // index slaves_ create one the same way.
  slaves_[address];
}

bool SlaveSim::HasSlave(uint8_t address) const {
  std::lock_guard lock(mutex_);
  return slaves_.count(address) != 0;
}

void SlaveSim::PointToPoint(bool on) {
  std::lock_guard lock(mutex_);
  pointToPoint_ = on;
}

void SlaveSim::ReplyDelayNs(int64_t ns) {
  std::lock_guard lock(mutex_);
  replyDelayNs_ = ns;
}

void SlaveSim::AnswerDelayNs(int64_t ns) {
  std::lock_guard lock(mutex_);
  answerDelayNs_ = ns;
}

void SlaveSim::OnRequest(RequestHandler handler) {
  std::lock_guard lock(mutex_);
  onRequest_ = std::move(handler);
}

void SlaveSim::AnswerRequestInHandOnly(bool on) {
  std::lock_guard lock(mutex_);
  inHandOnly_ = on;
}

void SlaveSim::QueueReply(uint8_t slave, Bytes data, uint8_t frameType) {
  std::lock_guard lock(mutex_);
  slaves_[slave].replies.push_back({std::move(data), frameType});
}

size_t SlaveSim::QueuedReplies(uint8_t slave) const {
  std::lock_guard lock(mutex_);
  auto it = slaves_.find(slave);
  return it == slaves_.end() ? 0 : it->second.replies.size();
}

void SlaveSim::Reject(uint8_t slave, int times) {
  std::lock_guard lock(mutex_);
  slaves_[slave].rejects = times;
}

void SlaveSim::Ack(uint8_t slave, AckMode mode, int64_t lateNs) {
  std::lock_guard lock(mutex_);
  slaves_[slave].ack = mode;
  slaves_[slave].ackLateNs = lateNs;
}

void SlaveSim::FailReplies(uint8_t slave, Fault fault, int times) {
  std::lock_guard lock(mutex_);
  slaves_[slave].fault = fault;
  slaves_[slave].faultTimes = fault == Fault::None ? 0 : times;
}

void SlaveSim::PaceChars(int64_t charNs) {
  std::lock_guard lock(mutex_);
  charNs_ = charNs;
}

void SlaveSim::SplitAt(std::vector<size_t> offsets, int64_t gapNs) {
  std::lock_guard lock(mutex_);
  // Emit cuts in one forward pass, so the offsets must ascend. Cuts 3 and 7 in an 11-byte frame
  // give pieces of 3, 4 and 4 bytes, each splitGapNs_ after the one before.
  std::sort(offsets.begin(), offsets.end());
  splits_ = std::move(offsets);
  splitGapNs_ = gapNs;
}

void SlaveSim::SendAt(Bytes wire, int64_t atNs) {
  std::lock_guard lock(mutex_);
  // Record what the bytes hold, as the slave's own decoder reads them.
  TraceEntry e;
  e.timeNs = atNs;
  e.fromMaster = false;
  FrameDecoder d;
  for (uint8_t b : wire)
    if (auto f = d.Feed(b)) e = EntryOf(*f, atNs, false);
  Emit(wire, atNs, e);
}

std::vector<TraceEntry> SlaveSim::Trace() const {
  std::lock_guard lock(mutex_);
  return {trace_.begin(), trace_.end()};
}

std::vector<TraceEntry> SlaveSim::TakeTrace() {
  std::lock_guard lock(mutex_);
  std::vector<TraceEntry> out(trace_.begin(), trace_.end());
  trace_.clear();
  return out;
}

std::vector<TraceEntry> SlaveSim::TakeTrace(int64_t untilNs) {
  std::lock_guard lock(mutex_);
  std::vector<TraceEntry> out;
  // The trace is in order of recording, and an answer is recorded ahead of its time. The loop
  // stops at the first later entry: with times 10, 50, 40 and untilNs 45, just the first is handed
  // out.
  while (!trace_.empty() && trace_.front().timeNs <= untilNs) {
    out.push_back(std::move(trace_.front()));
    trace_.pop_front();
  }
  return out;
}

void SlaveSim::ClearTrace() {
  std::lock_guard lock(mutex_);
  trace_.clear();
}

void SlaveSim::KeepFrames(size_t count) {
  std::lock_guard lock(mutex_);
  keep_ = std::max<size_t>(count, 1);
  KelbusSim::KeepLatest(trace_, keep_);
}

void SlaveSim::SetEmitter(Emitter emitter) {
  std::lock_guard lock(mutex_);
  emitter_ = std::move(emitter);
}

void SlaveSim::SetWithdrawer(Withdrawer withdrawer) {
  std::lock_guard lock(mutex_);
  withdrawer_ = std::move(withdrawer);
}

void SlaveSim::Record(TraceEntry entry) { KelbusSim::AppendKeepingLatest(trace_, std::move(entry), keep_); }

void SlaveSim::Feed(uint8_t byte, int64_t nowNs) {
  std::lock_guard lock(mutex_);
  if (auto f = decoder_.Feed(byte)) OnFrame(*f, nowNs);
}

// Takes back what the transport has not sent yet, then drops its trace entries. A reply cut in two
// whose first piece is out keeps its entry, since its time lies before that of the withdrawn
// piece.
void SlaveSim::WithdrawUnsent() {
  if (!withdrawer_) return;
  const std::optional<int64_t> from = withdrawer_();
  if (!from) return;
  // What never went out was never sent.
  std::erase_if(trace_, [&](const TraceEntry& t) { return !t.fromMaster && t.timeNs >= *from; });
}

void SlaveSim::OnFrame(const DecodedFrame& f, int64_t now) {
  const TraceEntry e = EntryOf(f, now, true);
  // Point to point the master has moved on with any frame: a reply still waiting for its time is not sent.
  if (inHandOnly_ && pointToPoint_) WithdrawUnsent();
  Record(e);
  if (!f.complete() || !f.crcOk()) return;
  auto it = slaves_.find(f.to());
  if (it == slaves_.end()) return;  // another station, or the master's token to itself
  const uint8_t address = it->first;
  Slave& s = it->second;
  switch (f.type()) {
    case kData: {
      // The master has moved on: what answered an earlier request is not sent any more.
      if (inHandOnly_) s.replies.clear();
      if (onRequest_)
        if (std::optional<Bytes> reply = onRequest_(address, e.data)) s.replies.push_back({std::move(*reply), kData});
      // On a bus the reply stays queued until a token fetches it. Point to point, a request sends
      // the front of the queue, which may have been queued earlier.
      if (pointToPoint_ && !s.replies.empty()) SendReply(address, s, now + replyDelayNs_);
      break;
    }
    case kDataAck: {
      // The request handler is not called for this type. Late adds to the answer delay: 2 ms and
      // 50 ms give 52 ms.
      const int64_t at = now + answerDelayNs_ + (s.ack == AckMode::Late ? s.ackLateNs : 0);
      if (s.ack == AckMode::Never) break;
      const uint8_t from = s.ack == AckMode::ForeignAddress ? Foreign(address) : address;
      Bytes payload = Payload(kAck, master_, from, {});
      if (s.ack == AckMode::BadCrc) payload.back() ^= 0xFF;
      TraceEntry a{at, false, kAck, master_, from, {}, s.ack != AckMode::BadCrc, false, true};
      Emit(Wire(payload), at, a);
      break;
    }
    case kToken: {
      if (pointToPoint_) break;
      const int64_t at = now + answerDelayNs_;
      // Rejects come before replies, so a queued reply waits until the count is used up; a
      // negative count never is. With neither, the slave stays silent.
      if (s.rejects != 0) {
        if (s.rejects > 0) --s.rejects;
        TraceEntry r{at, false, kReject, master_, address, {}, true, false, true};
        Emit(EncodeFrame(kReject, master_, address, {}), at, r);
      } else if (!s.replies.empty()) {
        SendReply(address, s, at);
      }
      break;
    }
    default:
      break;
  }
}

// Uses up one of the failures set by FailReplies; a negative count never runs out.
Fault SlaveSim::TakeFault(Slave& s) {
  if (s.faultTimes == 0) return Fault::None;
  if (s.faultTimes > 0) --s.faultTimes;
  return s.fault;
}

void SlaveSim::SendReply(uint8_t address, Slave& s, int64_t atNs) {
  QueuedReply r = std::move(s.replies.front());
  s.replies.pop_front();
  const Fault fault = TakeFault(s);
  uint8_t type = r.type, from = address;
  Bytes data = std::move(r.data);
  // These faults change the content before the CRC is computed, so the CRC fits and the trace
  // entry shows the changed fields.
  switch (fault) {
    case Fault::Overrun:
      data.resize(std::max(data.size(), kOverrunData), 0x5A);
      break;
    case Fault::Big:
      data.resize(std::max(data.size(), kBigData), 0x5A);
      break;
    case Fault::WrongSource:
      from = Foreign(address);
      break;
    case Fault::Nak:
      type = kNak;
      data.clear();
      break;
    case Fault::EscEotInData:
      // Stuffing turns this into ESC ESC EOT on the wire, which a decoder that does not pair ESCs
      // takes for the end marker.
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(2, data.size())), {kEsc, kEot});
      break;
    case Fault::WrongEcho:
      if (!data.empty()) data[std::min<size_t>(1, data.size() - 1)] ^= 0xFF;
      break;
    case Fault::WrongLength:
      data.push_back(0);
      break;
    default:
      break;
  }
  Bytes payload = Payload(type, master_, from, data);
  TraceEntry e{atNs, false, type, master_, from, data, true, false, true};
  Bytes wire;
  switch (fault) {
    case Fault::BadCrc:
      payload.back() ^= 0xFF;
      e.crcOk = false;
      wire = Wire(payload);
      break;
    case Fault::ShortPayload: {
      // Four bytes are one short of what complete() asks, so the entry has the zeros a decoder
      // would report.
      payload.resize(4);
      wire = Wire(payload);
      e = TraceEntry{atNs, false, 0, 0, 0, {}, false, false, false};
      break;
    }
    case Fault::LoneEsc: {
      // An ESC in front of the first byte behind the addresses that is neither an ESC of a stuffed pair nor EOT.
      Bytes stuffed = Stuff(payload);
      // i counts wire bytes and unstuffed payload bytes, so a doubled ESC moves them by two and
      // one. With 4, 240, 5, 128 the ESC goes in front of 128. EOT is passed over because ESC EOT
      // would end the frame.
      for (size_t i = 0, unstuffed = 0; i < stuffed.size(); ++i, ++unstuffed) {
        if (stuffed[i] == kEsc) {
          ++i;
          continue;
        }
        if (unstuffed >= 3 && stuffed[i] != kEot) {
          stuffed.insert(stuffed.begin() + static_cast<std::ptrdiff_t>(i), kEsc);
          break;
        }
      }
      wire = {0xFF, 0xFF, kEsc, kStx};
      wire.insert(wire.end(), stuffed.begin(), stuffed.end());
      wire.insert(wire.end(), {kEsc, kEot});
      e.loneEsc = true;
      e.crcOk = false;
      break;
    }
    case Fault::GarbageBefore:
      // The even run of ESCs before STX must not be taken for a start marker.
      wire = {0x13, 0x55, 0xAA, kEsc, kEsc, kStx, 0x00};
      for (uint8_t b : Wire(payload)) wire.push_back(b);
      break;
    case Fault::NeverEnded:
      wire = Wire(payload);
      wire.resize(wire.size() - 2);
      break;
    default:
      wire = Wire(payload);
      break;
  }
  Emit(wire, atNs, e);
}

void SlaveSim::Emit(const Bytes& wire, int64_t atNs, const TraceEntry& entry) {
  Record(entry);
  if (!emitter_) return;
  if (charNs_ > 0) {
    // A byte arrives when its character time is over, hence i + 1: with 1000 ns the first comes
    // 1000 ns after atNs. Pacing replaces the splits.
    for (size_t i = 0; i < wire.size(); ++i) emitter_({wire[i]}, atNs + static_cast<int64_t>(i + 1) * charNs_);
    return;
  }
  size_t from = 0;
  int64_t at = atNs;
  for (size_t cut : splits_) {
    if (cut <= from || cut >= wire.size()) continue;
    emitter_(Bytes(wire.begin() + static_cast<std::ptrdiff_t>(from), wire.begin() + static_cast<std::ptrdiff_t>(cut)),
             at);
    from = cut;
    at += splitGapNs_;
  }
  emitter_(Bytes(wire.begin() + static_cast<std::ptrdiff_t>(from), wire.end()), at);
}

}  // namespace RqbusSim
