// The simulated RQ-Bus slave stations: one or more slave addresses on one line, answering the master's frames as a
// test arranges it, with a knob for every line fault a master must survive and a trace of every frame.
//
// Frames to other addresses (the master's token to itself included) are ignored. A data frame without
// acknowledge (type 4) to a slave is a request: the request handler may build its reply, which is queued; a
// multi-drop slave sends its next queued reply when polled with a token, a point-to-point slave after the reply
// delay. A token to a slave is answered with a reject token while rejects are armed, else with the next queued
// reply, else not at all. A data frame with acknowledge (type 3) is acknowledged (type 5) as the acknowledge knob
// says. Faults apply to the next replies sent. With `AnswerRequestInHandOnly` a slave answers as a real one does:
// a request drops every reply not yet sent, so a poll answers the request in hand and a plain command that no poll
// follows is never answered. Point to point nothing tells a request from a plain command (both are data frames
// without acknowledge, laid out alike): any frame of the master that arrives before a reply is on the line takes
// that reply back (from the trace as well); a reply that went out because the master paused for longer than the
// reply delay is on the line for the master's next exchange, as a real slave's would be.
//
// The slave is byte-driven and knows nothing of its transport: a transport feeds it the master's bytes with their
// time and carries each piece it emits to the master at the piece's time (the transport's clock). It is
// thread-safe: a transport may run it on its own thread while the test arms knobs and reads the trace.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/rqbus/RqbusCodec.h"

namespace RqbusSim {

// The data protocols of the master's message layer (first data byte of a frame).
enum class Protocol : int32_t { None = -1, Download = 1, System = 2, PT = 128, SW = 130 };

// The reply data to a request under a protocol: None: data; Download / System: id, command echoed, data;
// PT: 128, sequence number echoed, error code, data; SW: 130, command and sub-command echoed, data.
Bytes BuildReply(Protocol protocol, const Bytes& request, const Bytes& data, uint8_t ptErrorCode = 0);

enum class Fault {
  None,
  BadCrc,         // the CRC's low byte inverted
  LoneEsc,        // an unpaired ESC inside the payload
  ShortPayload,   // only the first four payload bytes
  Overrun,        // the data padded to 1100 bytes (CRC over all)
  GarbageBefore,  // bytes in front of the preamble, "27 27 2" among them
  NeverEnded,     // no end marker
  Nak,            // a not-acknowledge frame (type 6) instead of the reply
  WrongSource,    // the source address of another station
  Big,            // the data padded to 256 bytes
  EscEotInData,   // the bytes 27, 4 inserted after the first two data bytes
  WrongEcho,      // the second data byte inverted (the first when there is one only)
  WrongLength,    // one data byte more
};

enum class AckMode { Normal, Late, Never, ForeignAddress, BadCrc };

struct TraceEntry {
  int64_t timeNs = 0;       // fed (master's frames: when the end marker arrived) or emitted (the slave's)
  bool fromMaster = true;
  uint8_t type = 0, to = 0, from = 0;
  Bytes data;
  bool crcOk = false;
  bool loneEsc = false;
  bool complete = false;    // payload of five bytes or more
};

class SlaveSim {
 public:
  // Carries bytes to the master at atNs on the transport's clock.
  using Emitter = std::function<void(const Bytes& bytes, int64_t atNs)>;
  // Takes back what the emitter holds and has not yet put on the line; the time of the earliest piece taken back
  // (nullopt: nothing was).
  using Withdrawer = std::function<std::optional<int64_t>()>;
  // Builds the reply data to a request (nullopt: no reply).
  using RequestHandler = std::function<std::optional<Bytes>(uint8_t slave, const Bytes& request)>;

  explicit SlaveSim(uint8_t masterAddress = 240);

  void AddSlave(uint8_t address);
  bool HasSlave(uint8_t address) const;
  void PointToPoint(bool on);
  // Point-to-point: the time from the end of a request to the reply.
  void ReplyDelayNs(int64_t ns);
  // Multi-drop: the time from the end of a poll token to the answer.
  void AnswerDelayNs(int64_t ns);

  void OnRequest(RequestHandler handler);
  // On: a request (type 4) drops the replies not yet sent, queued ones and, point to point, those handed to the
  // transport for later. Off (the default): every request's reply is queued.
  void AnswerRequestInHandOnly(bool on);
  // Queues reply data, sent as a frame of the given type (4, or 3 to make the master acknowledge it).
  void QueueReply(uint8_t slave, Bytes data, uint8_t frameType = 4);
  size_t QueuedReplies(uint8_t slave) const;
  // The next `times` tokens to the slave are answered with a reject token (-1: every one until cleared with 0).
  void Reject(uint8_t slave, int times);
  void Ack(uint8_t slave, AckMode mode, int64_t lateNs = 0);
  // The next `times` replies of the slave show the fault (-1: every one until cleared with Fault::None).
  void FailReplies(uint8_t slave, Fault fault, int times = 1);
  // Sends each byte of what the slave sends as its own piece, charNs apart (0: in one piece).
  void PaceChars(int64_t charNs);
  // Cuts what the slave sends at these byte offsets, gapNs between the pieces.
  void SplitAt(std::vector<size_t> offsets, int64_t gapNs);
  // Sends wire bytes on the slave's own initiative at atNs (the transport's clock).
  void SendAt(Bytes wire, int64_t atNs);

  // The frames seen and sent, oldest first: the latest KeepFrames (default 1000, at least 1) only.
  std::vector<TraceEntry> Trace() const;
  std::vector<TraceEntry> TakeTrace();
  // Takes the entries from the oldest on up to the first one later than untilNs (a transport's settled time, so
  // that no reply taken back afterwards is handed out as sent).
  std::vector<TraceEntry> TakeTrace(int64_t untilNs);
  void ClearTrace();
  void KeepFrames(size_t count);

  // Transport side.
  void SetEmitter(Emitter emitter);
  void SetWithdrawer(Withdrawer withdrawer);
  void Feed(uint8_t byte, int64_t nowNs);

 private:
  struct QueuedReply {
    Bytes data;
    uint8_t type;
  };
  struct Slave {
    std::deque<QueuedReply> replies;
    int rejects = 0;
    AckMode ack = AckMode::Normal;
    int64_t ackLateNs = 0;
    Fault fault = Fault::None;
    int faultTimes = 0;
  };

  void OnFrame(const DecodedFrame& f, int64_t now);
  // Takes back from the transport (and the trace) what it has not yet put on the line.
  void WithdrawUnsent();
  void SendReply(uint8_t slave, Slave& s, int64_t atNs);
  void Emit(const Bytes& wire, int64_t atNs, const TraceEntry& entry);
  void Record(TraceEntry entry);
  Fault TakeFault(Slave& s);

  mutable std::mutex mutex_;
  uint8_t master_;
  std::map<uint8_t, Slave> slaves_;
  bool pointToPoint_ = false;
  int64_t replyDelayNs_ = 0;
  int64_t answerDelayNs_ = 0;
  RequestHandler onRequest_;
  int64_t charNs_ = 0;
  std::vector<size_t> splits_;
  int64_t splitGapNs_ = 0;
  Emitter emitter_;
  Withdrawer withdrawer_;
  bool inHandOnly_ = false;
  FrameDecoder decoder_;
  std::deque<TraceEntry> trace_;
  size_t keep_ = 1000;
};

}  // namespace RqbusSim
