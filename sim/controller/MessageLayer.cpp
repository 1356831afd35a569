/*
 * Takes over the bus's command callback, records every message for its own slave, and turns it
 * into queued replies, either from a registered handler or from the scripted raw queue. Settings,
 * scripts and the request log share one mutex, while handlers run on copies taken under it, so a
 * handler may itself call the layer's setters. In message-system mode the path is parse, look up,
 * answer, wrap in a header and queue.
 */
#include "sim/controller/MessageLayer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "sim/kelbus/KeepLatest.h"

namespace ControllerSim {

MessageLayer::MessageLayer(KelbusSim::BusSim& bus, int32_t slave) : bus_(bus), slave_(slave) {
  if (!bus_.HasSlave(slave_)) bus_.AddSlave(slave_);
  bus_.OnCommand([this](KelbusSim::BusSim& b, int32_t s, const std::vector<uint8_t>& m) { OnMessage(b, s, m); });
}

// The callback captures this, so it has to be gone before the members are destroyed.
MessageLayer::~MessageLayer() { bus_.OnCommand(nullptr); }

void MessageLayer::OnTelegram(int32_t telegram, Answer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[telegram] = std::move(answer);
}

void MessageLayer::UnknownTelegrams(Unknown mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  unknown_ = mode;
}

void MessageLayer::SetMode(Mode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = mode;
}

void MessageLayer::QueueRawReply(std::vector<uint8_t> reply) {
  if (!KelbusSim::BusSim::Announceable(reply.size()))
    throw std::invalid_argument("raw reply of " + std::to_string(reply.size()) +
                                " bytes: a slave can announce 1 to 127 or 129 to 255 bytes");
  std::lock_guard<std::mutex> lock(mutex_);
  raw_.push_back(std::move(reply));
}

void MessageLayer::WrongCountersFirst(int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  wrongFirst_ = times;
}

std::vector<Request> MessageLayer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {requests_.begin(), requests_.end()};
}

void MessageLayer::KeepRequests(size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  keepRequests_ = count;
  KelbusSim::KeepLatest(requests_, keepRequests_);
}

void MessageLayer::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

Request MessageLayer::Parse(const std::vector<uint8_t>& message) {
  Request r;
  r.raw = message;
  // A short message or another opcode keeps only its raw bytes. Its telegram stays 0, and the
  // cleared messageSystem flag keeps OnMessage from answering it, even if a handler is registered
  // for 0.
  if (message.size() < 10 || message[3] != 2) return r;
  r.messageSystem = true;
  r.size = message[1];
  r.taskA = message[2];
  r.slave = message[4];
  r.master = message[6];
  r.taskB = message[7];
  // Bytes 0x01 at [5] and 0x1B at [8] give telegram 0x011B.
  r.telegram = message[5] << 8 | message[8];
  r.data.assign(message.begin() + 10, message.end());
  return r;
}

std::vector<uint8_t> MessageLayer::Reply(const Request& request, int32_t slave, const std::vector<uint8_t>& data) {
  const std::vector<uint8_t>& q = request.raw;
  std::vector<uint8_t> reply(10 + data.size());
  reply[0] = 0;
  // The total length has to fit one byte, so 245 data bytes are the limit: 245 + 10 = 255.
  reply[1] = static_cast<uint8_t>(reply.size());
  reply[2] = q[2];
  reply[3] = 3;
  reply[4] = q[6];
  reply[5] = q[7];
  reply[6] = static_cast<uint8_t>(slave);
  reply[7] = q[5];
  reply[8] = q[8];
  reply[9] = 0;
  std::copy(data.begin(), data.end(), reply.begin() + 10);
  return reply;
}

std::vector<uint8_t> MessageLayer::WithWrongCounters(std::vector<uint8_t> reply) {
  // The cast lets 255 wrap to 0, which still differs from the request's counter.
  reply[2] = static_cast<uint8_t>(reply[2] + 1);
  reply[5] = static_cast<uint8_t>(reply[5] + 1);
  return reply;
}

// Runs on the bus's thread while the bus is locked. The layer's lock is never held while a telegram's answer runs
// or while the bus is called.
void MessageLayer::OnMessage(KelbusSim::BusSim& bus, int32_t slave, const std::vector<uint8_t>& message) {
  if (slave != slave_) return;
  const Request request = Parse(message);
  std::vector<std::vector<uint8_t>> replies;
  Answer answer;
  Unknown unknown;
  bool raw;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    KelbusSim::AppendKeepingLatest(requests_, request, keepRequests_);
    raw = mode_ == Mode::Raw;
    if (raw) {
      if (!raw_.empty()) {
        replies.push_back(std::move(raw_.front()));
        raw_.pop_front();
      }
    } else if (auto it = answers_.find(request.telegram); it != answers_.end()) {
      // The copy stays valid after the lock is released, even if OnTelegram replaces the handler
      // meanwhile.
      answer = it->second;
    }
    unknown = unknown_;
  }
  if (!raw && request.messageSystem) {
    std::optional<std::vector<uint8_t>> data;
    if (answer)
      data = answer(request);
    else if (unknown == Unknown::HeaderOnly)
      data = std::vector<uint8_t>{};
    // A request left unanswered does not use up one of the armed wrong-counter replies.
    if (data) {
      std::vector<uint8_t> reply = Reply(request, slave_, *data);
      bool wrongFirst = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (wrongFirst_ > 0) {
          --wrongFirst_;
          wrongFirst = true;
        }
      }
      // The stale reply is queued first so that the master meets it before the right one.
      if (wrongFirst) replies.push_back(WithWrongCounters(reply));
      replies.push_back(std::move(reply));
    }
  }
  for (auto& r : replies) bus.QueueReply(slave_, std::move(r));
}

}  // namespace ControllerSim
