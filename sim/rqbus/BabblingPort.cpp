/*
 * Plays a peer that talks without end, working out its bytes from the clock when asked. Opening
 * the port sets the start of the talk, InputData hands out every byte due since the last read, and
 * WaitInput sleeps to the next one without consuming it. Once InputData finds the talk past its
 * limit, reads stay empty and waits last their full time.
 */
#include "sim/rqbus/BabblingPort.h"

#include <algorithm>

#include "sim/rqbus/RqbusCodec.h"
#include "toolbox/core/TimeSource.h"

namespace RqbusSim {

using Toolbox37::Clock;

namespace {
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
}  // namespace

std::vector<Babble> EndlessTalk() {
  return {
      {"noise without a frame start", std::string(1, '\x55')},
      {"a frame to the master that never ends", std::string("\xFF\xFF\x1B\x02\x04\xF0\x05", 7) + std::string(64, 'A')},
      {"frames to another station", Text(EncodeFrame(4, 9, 5, {1, 2, 3}))},
      {"rejects from the slave", Text(EncodeFrame(2, 240, 5, {}))},
  };
}

// An empty pattern would make InputData divide by zero, and a period below 1 ns would keep its
// loop from ending.
BabblingPort::BabblingPort(std::string pattern, int64_t charNs, int64_t silentAfterNs)
    : pattern_(pattern.empty() ? std::string(1, '\x55') : std::move(pattern)),
      charNs_(std::max<int64_t>(charNs, 1)),
      silentAfterNs_(silentAfterNs) {}

void BabblingPort::PortOpen(bool value) {
  if (value && !open_) {
    startNs_ = Clock().NowNs();
    nextNs_ = startNs_ + charNs_;
  }
  open_ = value;
}

void BabblingPort::OutputData(const std::string& bytes) {
  sent_ += bytes;
  outputTimes_.push_back(Clock().NowNs());
}

std::string BabblingPort::InputData() {
  if (!open_ || fellSilent_) return {};
  const int64_t now = Clock().NowNs();
  std::string out;
  // With a period of 1000 ns, a first read 3500 ns after opening returns three bytes and leaves
  // the next due at 4000.
  while (nextNs_ <= now) {
    if (nextNs_ - startNs_ > silentAfterNs_) {
      fellSilent_ = true;
      break;
    }
    out.push_back(pattern_[static_cast<size_t>(delivered_ % static_cast<int64_t>(pattern_.size()))]);
    ++delivered_;
    nextNs_ += charNs_;
  }
  return out;
}

bool BabblingPort::WaitInput(double timeoutMs) {
  if (!open_ || fellSilent_) {
    Clock().SleepNs(static_cast<int64_t>(std::max(timeoutMs, 0.0) * 1e6));
    return false;
  }
  const int64_t now = Clock().NowNs();
  if (nextNs_ <= now) return true;
  const int64_t target = std::min(now + static_cast<int64_t>(std::max(timeoutMs, 0.0) * 1e6), nextNs_);
  if (target > now) Clock().SleepNs(target - now);
  return nextNs_ <= target;
}

}  // namespace RqbusSim
