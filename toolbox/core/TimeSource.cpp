/*
 * Reads time for the whole process, either from the kernel's clocks or from a counter that moves
 * only when read, slept on or set. Clock() hands out the source SetClock installed last, and
 * MsCounter64 goes through it at each reading, so a swap reaches counters that already exist.
 */
#include "toolbox/core/TimeSource.h"

#include <ctime>

namespace Toolbox37 {

TimeSource::~TimeSource() = default;

namespace {
int64_t monoNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::shared_ptr<TimeSource>& Current() {
  static std::shared_ptr<TimeSource> s = std::make_shared<RealTimeSource>();
  return s;
}
}  // namespace

uint32_t RealTimeSource::MsCount() { return static_cast<uint32_t>(static_cast<uint64_t>(monoNs() / 1000000)); }

bool RealTimeSource::PerfCounter(int64_t& count) {
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) {
    count = 0;
    return false;
  }
  count = static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  return true;
}

bool RealTimeSource::PerfFrequency(int64_t& frequency) {
  frequency = 1000000000;
  return true;
}

int64_t RealTimeSource::NowNs() { return monoNs(); }

int64_t RealTimeSource::ThreadRunNs() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return monoNs();
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void RealTimeSource::SleepNs(int64_t ns) {
  if (ns <= 0) return;
  timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  // An interrupted nanosleep writes the time left into ts, so the next round sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

VirtualTimeSource::VirtualTimeSource(int64_t startNs, int64_t stepNs) : now_(startNs), step_(stepNs) {}

int64_t VirtualTimeSource::Tick() {
  ++readings_;
  int64_t t = now_;
  now_ += step_;
  return t;
}

uint32_t VirtualTimeSource::MsCount() {
  return static_cast<uint32_t>(static_cast<uint64_t>(Tick() / 1000000)) + msOffset_;
}

bool VirtualTimeSource::PerfCounter(int64_t& count) {
  // The reading is taken before the failure check, so a failed call advances the clock too.
  int64_t t = Tick();
  if (!perfOk_ || frequency_ == 0) {
    count = 0;
    return false;
  }
  // The product needs 128 bits: 10 s (10^10 ns) at 3 GHz gives 3*10^19, beyond int64_t.
  count = frequency_ == 1000000000 ? t : static_cast<int64_t>(static_cast<__int128>(t) * frequency_ / 1000000000);
  return true;
}

bool VirtualTimeSource::PerfFrequency(int64_t& frequency) {
  frequency = frequency_;
  return frequency_ != 0;
}

int64_t VirtualTimeSource::NowNs() { return Tick(); }

int64_t VirtualTimeSource::ThreadRunNs() { return Tick() - waited_; }

void VirtualTimeSource::SleepNs(int64_t ns) {
  if (ns > 0) now_ += ns;
}

TimeSource& Clock() { return *Current(); }

// A reference got from Clock() lives only as long as its source, which the returned pointer keeps
// alive.
std::shared_ptr<TimeSource> SetClock(std::shared_ptr<TimeSource> source) {
  auto old = Current();
  Current() = source ? std::move(source) : std::make_shared<RealTimeSource>();
  return old;
}

MsCounter64::MsCounter64() : last_(Clock().MsCount()) {}

int64_t MsCounter64::Read() {
  uint32_t now = Clock().MsCount();
  // Unsigned subtraction survives the wrap: last 4294967290 and now 4 add 10. Readings must be
  // less than 2^32 ms apart.
  total_ += static_cast<uint32_t>(now - last_);
  last_ = now;
  return total_;
}

}  // namespace Toolbox37
