/*
 * Joins the frame driver to the simulated slave by plain calls, with time stamps in place of a
 * line. OutputData feeds the slave at once, each byte stamped with the moment its bits would have
 * left, and the slave's answers land in pending_ under their own times. Reads and waits first move
 * what is due on the clock from pending_ to input_, which is all the driver can see.
 */
#include "sim/rqbus/RqbusInProcess.h"

#include <algorithm>

#include "toolbox/core/CommControl.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/Variant.h"

namespace RqbusSim {

using Toolbox37::Clock;

InProcessPort::InProcessPort(SlaveSim& slave) : slave_(slave) {
  slave_.SetEmitter([this](const Bytes& bytes, int64_t atNs) {
    Pending p{atNs, std::string(bytes.begin(), bytes.end())};
    // upper_bound puts a piece behind those of the same time, so equal times keep the order of
    // sending.
    auto it = std::upper_bound(pending_.begin(), pending_.end(), p.atNs,
                               [](int64_t t, const Pending& q) { return t < q.atNs; });
    pending_.insert(it, std::move(p));
  });
  slave_.SetWithdrawer([this]() -> std::optional<int64_t> {
    const int64_t now = Clock().NowNs();
    std::optional<int64_t> earliest;
    std::erase_if(pending_, [&](const Pending& p) {
      // A piece already due counts as on the line and stays, even if the driver has not read it
      // yet.
      if (p.atNs <= now) return false;
      if (!earliest || p.atNs < *earliest) earliest = p.atNs;
      return true;
    });
    return earliest;
  });
}

InProcessPort::~InProcessPort() {
  // Both callbacks hold this object, so the slave must drop them first, and must itself outlive
  // the port.
  slave_.SetEmitter(nullptr);
  slave_.SetWithdrawer(nullptr);
}

void InProcessPort::CheckOpen() const {
  if (!open_) Toolbox37::RaisePlatform(Toolbox37::comNoOpen, "InProcessPort");
}

void InProcessPort::CommPort(int32_t value) { port_ = Toolbox37::Variant(value).ToInteger(); }

void InProcessPort::BaudRate(int32_t value) {
  const auto& rates = Toolbox37::CommControl::BaudRates();
  if (std::find(rates.begin(), rates.end(), value) == rates.end())
    Toolbox37::RaisePlatform(Toolbox37::errInvalidPropertyValue, "InProcessPort");
  baud_ = value;
}

void InProcessPort::LineMode(int32_t value) {
  if (value != 0 && value != 1) Toolbox37::Raise(Toolbox37::LibError, "LineMode", "Illegal LineMode!");
  lineMode_ = value;
}

void InProcessPort::PortOpen(bool value) {
  if (value && refuseOpen_) Toolbox37::Raise(Toolbox37::LibError, "PortOpen", "Unable to open COM port!");
  if (value == open_) return;
  open_ = value;
  input_.clear();
}

void InProcessPort::Deliver() {
  const int64_t now = Clock().NowNs();
  while (!pending_.empty() && pending_.front().atNs <= now) {
    if (open_) input_ += pending_.front().bytes;
    pending_.pop_front();
  }
}

void InProcessPort::OutputData(const std::string& bytes) {
  CheckOpen();
  sent_ += bytes;
  const int64_t charNs = 10'000'000'000LL / baud_;
  // At 9600 baud a byte takes 1,041,666 ns. Starting from lineFreeNs_ when that is later queues a
  // second write behind the first.
  int64_t t = std::max(Clock().NowNs(), lineFreeNs_);
  for (char c : bytes) {
    t += charNs;
    slave_.Feed(static_cast<uint8_t>(c), t);
  }
  lineFreeNs_ = t;
  if (blockRs485_ && lineMode_ == 1) {
    const int64_t now = Clock().NowNs();
    if (t > now) Clock().SleepNs(t - now);
  }
}

std::string InProcessPort::InputData() {
  if (!open_) return {};
  Deliver();
  std::string out;
  out.swap(input_);
  return out;
}

void InProcessPort::InBufferCount(int16_t) {
  CheckOpen();
  Deliver();
  input_.clear();
}

bool InProcessPort::WaitInput(double timeoutMs) {
  CheckOpen();
  Deliver();
  if (!input_.empty()) return true;
  const int64_t now = Clock().NowNs();
  int64_t target = now + static_cast<int64_t>(std::max(timeoutMs, 0.0) * 1'000'000.0);
  // The sleep ends at the next arrival if that comes first: with a reply due in 3 ms, a 20 ms wait
  // takes 3 ms.
  if (!pending_.empty()) target = std::min(target, pending_.front().atNs);
  if (target > now) Clock().SleepNs(target - now);
  Deliver();
  return !input_.empty();
}

}  // namespace RqbusSim
