/*
 * Joins the bus driver to the simulated slaves on the kit's clock, with sending taking no line
 * time. Output feeds the whole block to the simulator at the current time, byte by byte through
 * Transmit, and blocks emitted during that feeding are filed in pending_ under the feed time plus
 * their delay. Deliver moves those that are due to input_ whenever the driver counts, reads,
 * clears or waits.
 */
#include "sim/kelbus/KelbusSimLink.h"

#include <algorithm>
#include <bit>

#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"

namespace KelbusSim {

using Toolbox37::Clock;

InProcessLink::InProcessLink(BusSim& sim) : sim_(sim) {
  sim_.SetEmitter([this](const std::vector<uint8_t>& bytes, int64_t delayNs) {
    Pending p{feedNs_ + delayNs, bytes};
    auto it = std::upper_bound(pending_.begin(), pending_.end(), p.atNs,
                               [](int64_t t, const Pending& q) { return t < q.atNs; });
    // pending_ stays sorted by due time, with equal times in emission order; Deliver depends on
    // this, as it stops at the first block that is not due.
    pending_.insert(it, std::move(p));
  });
}

InProcessLink::~InProcessLink() { sim_.SetEmitter(nullptr); }

void InProcessLink::CheckOpen() const {
  if (!open_) Toolbox37::RaisePlatform(Toolbox37::errCommDeviceNotOpen, "InProcessLink");
}

void InProcessLink::CommPort(int16_t port) { port_ = port; }
int16_t InProcessLink::CommPort() const { return port_; }

void InProcessLink::PortOpen(bool open) {
  if (open && open_) Toolbox37::RaisePlatform(Toolbox37::errCommPortOpen, "InProcessLink");
  // Both opening and closing drop received bytes and blocks still under way, so a new session
  // starts with nothing from the last one.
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
  // The ninth bit of a character: its parity bit under the settings' parity, else the first stop bit.
  const size_t comma = settings_.find(',');
  // In "9600,E,8,1" the comma is at index 4, so the parity is the letter at index 5. Settings
  // without a comma, or with nothing after it, count as no parity.
  const char parity = comma != std::string::npos && comma + 1 < settings_.size() ? settings_[comma + 1] : 'N';
  const int64_t now = Clock().NowNs();
  for (uint8_t b : bytes) {
    const int ones = std::popcount(static_cast<unsigned>(b));
    int ninth = 1;
    // 0x07 has three one bits: even parity sends a 1 to make four, odd parity a 0.
    if (parity == 'E') ninth = ones % 2;
    if (parity == 'O') ninth = 1 - ones % 2;
    Transmit(b, now, ninth);
  }
}

void InProcessLink::Transmit(uint8_t byte, int64_t timeNs, int ninthBit) {
  // Must be set before Feed, because the emitter reads it for blocks sent while the byte is
  // handled.
  feedNs_ = timeNs;
  sim_.Feed(byte, timeNs, ninthBit);
}

void InProcessLink::WaitInput(int32_t count, int64_t deadlineNs) {
  CheckOpen();
  Deliver();
  if (static_cast<int32_t>(input_.size()) >= count) return;
  int64_t target = deadlineNs;
  // Deliver has just taken what was due, so the front block is the next moment at which anything
  // can arrive.
  if (!pending_.empty()) target = std::min(target, pending_.front().atNs);
  const int64_t now = Clock().NowNs();
  if (target > now) Clock().SleepNs(target - now);
}

}  // namespace KelbusSim
