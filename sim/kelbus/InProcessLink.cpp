/*
 * Simulates the serial line between the bus driver and the slaves on the kit's clock. Output gives
 * each byte the time its frame ends and hands it on through Transmit, which notes that time before
 * feeding the simulator. Blocks emitted meanwhile are timed from it and wait in pending_ until
 * Deliver finds them due and appends them to input_. The reading calls run Deliver first, so what
 * they see depends on the clock at that moment.
 */
#include "sim/kelbus/InProcessLink.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"

namespace KelbusSim {

using Toolbox37::Clock;

InProcessLink::InProcessLink(BusSim& sim) : sim_(sim) {
  sim_.SetEmitter([this](const std::vector<uint8_t>& bytes, int64_t delayNs) {
    Pending p{feedNs_ + delayNs, bytes};
    // Inserting behind entries of equal time keeps blocks in the order they were emitted, and the
    // earliest stays in front, where Deliver and WaitInput look.
    auto it = std::upper_bound(pending_.begin(), pending_.end(), p.atNs,
                               [](int64_t t, const Pending& q) { return t < q.atNs; });
    pending_.insert(it, std::move(p));
  });
}

// The emitter captures this link, so it must go before the link does; the simulator has to outlive
// the link.
InProcessLink::~InProcessLink() { sim_.SetEmitter(nullptr); }

void InProcessLink::CheckOpen() const {
  if (!open_) Toolbox37::RaisePlatform(Toolbox37::comNoOpen, "InProcessLink");
}

void InProcessLink::CommPort(int16_t port) { port_ = port; }
int16_t InProcessLink::CommPort() const { return port_; }

void InProcessLink::PortOpen(bool open) {
  if (open && open_) Toolbox37::RaisePlatform(Toolbox37::comPortAlreadyOpen, "InProcessLink");
  open_ = open;
  pending_.clear();
  input_.clear();
}

bool InProcessLink::PortOpen() const { return open_; }

void InProcessLink::Settings(const std::string& settings) {
  settings_ = settings;
  settingsHistory_.push_back(settings);
}

std::string InProcessLink::Settings() const { return settings_; }
void InProcessLink::InputLen(int16_t) {}
void InProcessLink::InputMode(int32_t) {}
void InProcessLink::ParityReplace(const std::string&) {}

void InProcessLink::Deliver() {
  const int64_t now = Clock().NowNs();
  while (!pending_.empty() && pending_.front().atNs <= now) {
    input_.insert(input_.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
    pending_.pop_front();
  }
}

int16_t InProcessLink::InBufferCount() {
  CheckOpen();
  Deliver();
  // Capped at 32767, since a larger size would not fit the 16-bit result.
  return static_cast<int16_t>(std::min<size_t>(input_.size(), INT16_MAX));
}

void InProcessLink::InBufferCount(int16_t) {
  CheckOpen();
  Deliver();
  input_.clear();
}

std::vector<uint8_t> InProcessLink::Input() {
  CheckOpen();
  Deliver();
  std::vector<uint8_t> bytes;
  bytes.swap(input_);
  return bytes;
}

void InProcessLink::Output(const std::vector<uint8_t>& bytes) {
  CheckOpen();
  // The settings give the frame: "baud,parity,data bits,stop bits". Each byte reaches the slaves when its last stop
  // bit has left the line, with its ninth bit: the parity bit, else the first stop bit.
  std::vector<std::string> f;
  size_t start = 0;
  for (size_t comma; (comma = settings_.find(',', start)) != std::string::npos; start = comma + 1)
    f.push_back(settings_.substr(start, comma - start));
  f.push_back(settings_.substr(start));
  const int32_t baud = f.size() > 0 ? std::atoi(f[0].c_str()) : 0;
  const char parity = f.size() > 1 && !f[1].empty() ? f[1][0] : 'N';
  const int dataBits = f.size() > 2 ? std::atoi(f[2].c_str()) : 8;
  const int stopBits = f.size() > 3 ? std::atoi(f[3].c_str()) : 1;
  // "9600,N,8,1" gives 1 + 8 + 0 + 1 = 10 bits, so 1,041,666 ns a byte; even parity makes it 11
  // bits and 1,145,833 ns. A rate of zero takes no line time and avoids the division.
  const int64_t frameNs =
      baud > 0 ? static_cast<int64_t>(1 + dataBits + (parity == 'N' ? 0 : 1) + stopBits) * 1'000'000'000 / baud : 0;
  // Output called while earlier bytes are still leaving queues behind them. The bytes are fed at
  // once but carry future times, so the answers fall due only when the clock gets there.
  int64_t t = std::max(Clock().NowNs(), lineFreeNs_);
  for (uint8_t b : bytes) {
    const int ones = std::popcount(static_cast<unsigned>(b));
    int ninth = 1;
    if (parity == 'E') ninth = ones % 2;
    if (parity == 'O') ninth = 1 - ones % 2;
    t += frameNs;
    Transmit(b, t, ninth);
  }
  lineFreeNs_ = t;
}

void InProcessLink::Transmit(uint8_t byte, int64_t timeNs, int ninthBit) {
  feedNs_ = timeNs;
  sim_.Feed(byte, timeNs, ninthBit);
}

void InProcessLink::WaitInput(int32_t count, int64_t deadlineNs) {
  CheckOpen();
  Deliver();
  if (static_cast<int32_t>(input_.size()) >= count) return;
  // Sleeps at most once, to the next block or the deadline, and may return with fewer than count
  // bytes; the caller has to look again.
  int64_t target = deadlineNs;
  if (!pending_.empty()) target = std::min(target, pending_.front().atNs);
  const int64_t now = Clock().NowNs();
  if (target > now) Clock().SleepNs(target - now);
}

}  // namespace KelbusSim
