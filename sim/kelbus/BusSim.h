// The simulated Kelbus slave stations, link layer: one or more slave addresses on one wire, answering the master's
// command and token cycles with answer blocks, acknowledges, queued replies and bus-free bytes, opening
// slave-to-slave exchanges on request, with a fault knob for every error the master can detect and a trace of every
// decoded cycle.
//
// The simulator is byte-driven and knows nothing of its transport: a transport feeds it every byte the master sends
// (with the time and, where the transport can tell, the ninth bit) and carries every block it emits, each in one
// piece, to the master after the block's delay. It is thread-safe: a transport may run it on its own thread while
// the test arms knobs and reads the trace.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace KelbusSim {

// A fault the next cycles to a slave show; the master's error code is in brackets (command / token).
enum class Fault {
  None,
  Silent,             // no answer block (2 / 9)
  HalfAnswer,         // only the first byte of the answer block (3 / 10)
  BadCrc8,            // an answer block with a wrong CRC8 (4 / 11)
  Reject,             // the answer block 0x00 0x00 (5 / 12)
  NoAck,              // command: no acknowledge of the message (6)
  NegAck,             // command: the acknowledge 0xF0 (8)
  NoMessage,          // token: nothing after the master's acknowledge (13)
  ShortMessage,       // token: the message and CRC16 without their last byte (14)
  BadCrc16,           // token: the message with a wrong CRC16 (15)
  NoBusFree,          // token: no bus-free byte (16)
  S2SSilent,          // token: answer 1 (slave-to-slave), then no SYNC and call block (18)
  S2SShortSync,       // token: answer 1, then only part of the SYNC and call block (19)
  S2SToMaster,        // token: a slave-to-slave exchange addressed to the master, carrying the next reply (0)
  S2SToSlave,         // token: a complete exchange with another slave, which the master listens to (20)
  S2SToSlaveSilent,   // token: the call block to another slave, then nothing (21)
  S2SToSlaveShort,    // token: the call block to another slave, then only part of the exchange (22)
};

// One decoded cycle.
struct Cycle {
  enum Kind { Command = 1, Token = 2 };
  Kind kind = Command;
  int32_t slave = 0;
  // The message carried: command: the master's (length from the call block); token: the slave's reply (0: none).
  int32_t length = 0;
  std::vector<uint8_t> message;
  // Every byte the master sent in this cycle from the first SYNC byte on, with its ninth bit (-1: not known).
  std::vector<uint8_t> fromMaster;
  std::vector<int> ninthBits;
  // Every byte the slave sent.
  std::vector<uint8_t> toMaster;
  Fault fault = Fault::None;
  // Command: the message's CRC16 was right. Token: the master acknowledged the slave's message.
  bool crc16Ok = false;
  bool acknowledged = false;
  int64_t timeNs = 0;
};

class BusSim {
 public:
  // Carries a block to the master after delayNs (every byte of it at once).
  using Emitter = std::function<void(const std::vector<uint8_t>& bytes, int64_t delayNs)>;
  // Gets every message a slave accepted (the message-system layer of the controller answers here).
  using CommandHandler = std::function<void(BusSim& sim, int32_t slave, const std::vector<uint8_t>& message)>;

  explicit BusSim(int32_t crcScheme = 0, int32_t masterAddress = 126);

  // Adds a slave address (0 to 127).
  void AddSlave(int32_t slave);
  bool HasSlave(int32_t slave) const;

  // Queues a reply of 1 to 127 or 129 to 255 bytes (other lengths cannot be announced: std::invalid_argument).
  void QueueReply(int32_t slave, std::vector<uint8_t> reply);
  // True for a reply length a slave can announce.
  static bool Announceable(size_t length) { return length >= 1 && length <= 255 && length != 128; }
  size_t QueuedReplies(int32_t slave) const;
  void ClearReplies(int32_t slave);

  // The next `times` command (token) cycles to the slave show the fault; -1: every one until cleared.
  void FailCommands(int32_t slave, Fault fault, int times = 1);
  void FailTokens(int32_t slave, Fault fault, int times = 1);
  void ClearFaults(int32_t slave);
  // A delay before every answer block of the slave.
  void ExtraDelayNs(int32_t slave, int64_t ns);

  void OnCommand(CommandHandler handler);

  // The CRC8 scheme (0 or 1) of call and answer blocks, and the master's address (slave-to-slave).
  void CrcScheme(int32_t scheme);
  void MasterAddress(int32_t address);
  // The gap after the other slave's call block in a listened exchange.
  void SlaveToSlaveGapNs(int64_t ns);
  // A cycle left waiting for the master longer than this is dropped. The wait leaves out the time the feeding thread
  // itself waited for a processor (as the bus driver's time-outs do), up to a ceiling: a cycle left waiting for
  // longer than the greater of 10 x ns and 2 s is dropped however long that thread waited.
  void ResyncNs(int64_t ns);

  // The decoded cycles, oldest first: the latest ones only, at most KeepCycles (default 1000, at least 1), so a slave
  // that serves a polling master for as long as it runs does not grow. TakeTrace hands out the finished ones and
  // forgets them.
  std::vector<Cycle> Trace() const;
  std::vector<Cycle> TakeTrace();
  void ClearTrace();
  void KeepCycles(size_t count);

  // Transport side.
  void SetEmitter(Emitter emitter);
  // waitedNs: the time the feeding thread has waited for a processor so far (runnable, not running), where the
  // transport can tell; it only ever grows.
  void Feed(uint8_t byte, int64_t nowNs, int ninthBit = -1, int64_t waitedNs = 0);

 private:
  enum class State { Idle, CommandMessage, AwaitAck, AwaitFinalAck, AwaitAccept };
  struct Knob {
    Fault fault;
    int remaining;
  };
  struct Slave {
    std::deque<std::vector<uint8_t>> replies;
    std::deque<Knob> commandFaults;
    std::deque<Knob> tokenFaults;
    int64_t extraDelayNs = 0;
  };

  void Process(uint8_t byte, int64_t now, int ninth);
  // True when the cycle in progress was given up by the master by the time a byte comes at `now`.
  bool MasterGaveUp(int64_t now) const;
  void ProcessIdle(uint8_t byte, int64_t now, int ninth);
  // True for SYNC and a call block (address, length, CRC8) to one of the slaves: the start of a cycle.
  bool OpensCycle(uint8_t adr, uint8_t len, uint8_t crc) const;
  void StartCommand(int32_t slave, int32_t n, int64_t now);
  void StartToken(int32_t slave, int64_t now);
  void OnAck(int64_t now);
  void Emit(std::vector<uint8_t> bytes, int64_t now, int64_t delayNs = 0);
  void ToIdle();
  Fault NextFault(std::deque<Knob>& knobs);
  std::vector<uint8_t> TakeReply(Slave& s);
  uint8_t Crc8(const std::vector<uint8_t>& bytes) const;
  Cycle& Current();
  // The cycle in progress (the last of the trace) stays when the trace is taken or cleared: the slave still writes
  // into it.
  size_t CyclesInProgress() const;

  mutable std::recursive_mutex mutex_;
  Emitter emitter_;
  CommandHandler onCommand_;
  std::map<int32_t, Slave> slaves_;
  std::deque<Cycle> trace_;  // the last one is the cycle in progress
  size_t keepCycles_ = 1000;
  int32_t crcScheme_;
  int32_t masterAddress_;
  int64_t s2sGapNs_ = 2000000;
  int64_t resyncNs_ = 100000000;

  State state_ = State::Idle;
  std::deque<std::pair<uint8_t, int>> window_;  // the last five bytes while idle, with their ninth bits
  int32_t slave_ = -1;
  int32_t expected_ = 0;
  std::vector<uint8_t> collected_;
  std::vector<uint8_t> reply_;
  Fault fault_ = Fault::None;
  bool slaveToSlave_ = false;
  int64_t readyAtNs_ = 0;     // the slave's last block has left by then
  int64_t lastActivityNs_ = 0;
  int64_t waitedNs_ = 0;            // the feeding thread's time waiting for a processor, at the latest byte
  int64_t waitedAtActivityNs_ = 0;  // the same at the last activity
};

// The CRC8 of call and answer blocks (feedback 0xD980) in scheme 0 (low register byte cleared between bytes) or 1
// (register kept whole).
uint8_t Crc8(int32_t scheme, const std::vector<uint8_t>& bytes);
// The CRC-16 (polynomial 0x1021, initial 0) of a message, and the message followed by it (high byte first).
uint16_t Crc16(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> WithCrc16(std::vector<uint8_t> message);
// The answer byte that announces n message bytes.
uint8_t AnswerByteFor(size_t n);

}  // namespace KelbusSim
