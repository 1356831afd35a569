// The simulated controller, message-system layer: every message that the simulated Kelbus slave accepts is taken
// as a request (header of ten bytes, telegram id from its destination task and operation) and answered with a reply
// that the master collects with its next token: the request's task counters, opcode 3 (reply), the addresses
// swapped, and the telegram's reply data (none: a header-only reply). Telegrams are answered by handlers; unknown
// ones get no reply or a header-only one. For the other header protocols the layer answers with scripted raw
// replies. A knob puts a reply with wrong task counters in front of the right one (a stale reply to drop).
//
// Thread-safe: the layer answers on the thread that runs the slave while a test arms knobs and reads requests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/kelbus/BusSim.h"

namespace ControllerSim {

// One message the controller received.
struct Request {
  std::vector<uint8_t> raw;
  // A MessageSystem request: ten header bytes or more with opcode 2; the fields below are read from it.
  bool messageSystem = false;
  int32_t size = 0;      // [1]
  int32_t taskA = 0;     // [2]
  int32_t slave = 0;     // [4]
  int32_t master = 0;    // [6]
  int32_t taskB = 0;     // [7]
  int32_t telegram = 0;  // [5] << 8 | [8]
  std::vector<uint8_t> data;
};

class MessageLayer {
 public:
  // The reply data of a telegram (empty: header-only reply); nullopt: no reply at all.
  using Answer = std::function<std::optional<std::vector<uint8_t>>(const Request&)>;
  enum class Mode { MessageSystem, Raw };
  enum class Unknown { NoReply, HeaderOnly };

  // Answers the messages that slave accepts on the bus (the slave is added to the bus).
  MessageLayer(KelbusSim::BusSim& bus, int32_t slave);
  ~MessageLayer();
  MessageLayer(const MessageLayer&) = delete;
  MessageLayer& operator=(const MessageLayer&) = delete;

  void OnTelegram(int32_t telegram, Answer answer);
  // Default: no reply.
  void UnknownTelegrams(Unknown mode);
  // Raw: every message is answered with the next scripted raw reply (none left: no reply).
  void SetMode(Mode mode);
  // A length the bus cannot announce is refused here (std::invalid_argument).
  void QueueRawReply(std::vector<uint8_t> reply);
  // The next `times` replies are each preceded by the same reply with task counters that do not match.
  void WrongCountersFirst(int times = 1);

  // The requests received, oldest first: the latest ones only, at most KeepRequests (default 1000), so a controller
  // that serves a polling master for as long as it runs does not grow.
  std::vector<Request> Requests() const;
  void ClearRequests();
  void KeepRequests(size_t count);

  // The reply to a request with k data bytes from the given slave: ten header bytes and the data.
  static std::vector<uint8_t> Reply(const Request& request, int32_t slave, const std::vector<uint8_t>& data);
  static Request Parse(const std::vector<uint8_t>& message);
  // The same reply with task counters that do not match its request (a stale reply).
  static std::vector<uint8_t> WithWrongCounters(std::vector<uint8_t> reply);

 private:
  void OnMessage(KelbusSim::BusSim& bus, int32_t slave, const std::vector<uint8_t>& message);

  KelbusSim::BusSim& bus_;
  const int32_t slave_;
  mutable std::mutex mutex_;
  std::map<int32_t, Answer> answers_;
  Unknown unknown_ = Unknown::NoReply;
  Mode mode_ = Mode::MessageSystem;
  std::deque<std::vector<uint8_t>> raw_;
  int wrongFirst_ = 0;
  std::deque<Request> requests_;
  size_t keepRequests_ = 1000;
};

}  // namespace ControllerSim
