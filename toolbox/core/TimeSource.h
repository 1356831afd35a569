// The one time base behind every wait, timer and stopwatch of the kit.
// The real source reads CLOCK_MONOTONIC (the performance counter is the monotonic clock in nanoseconds);
// the virtual source is for tests: it advances a fixed step at every reading and jumps on sleeps,
// so timing logic is tested exactly and without waiting.
#pragma once

#include <cstdint>
#include <memory>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API TimeSource {
 public:
  virtual ~TimeSource();
  // The system millisecond count (unsigned 32-bit, wraps after 2^32 ms).
  virtual uint32_t MsCount() = 0;
  // The performance counter; false when the platform reports a failure.
  virtual bool PerfCounter(int64_t& count) = 0;
  // Counts per second; false (and 0) when there is no counter.
  virtual bool PerfFrequency(int64_t& frequency) = 0;
  // Monotonic nanoseconds (64-bit, never wraps in practice).
  virtual int64_t NowNs() = 0;
  // Blocks the caller for about ns nanoseconds (used where a wait may yield; the virtual source jumps).
  virtual void SleepNs(int64_t ns) = 0;
  // Nanoseconds the calling thread has run on a processor: time it waited for one while other programs ran is
  // not counted, so a measurement of the machine's own speed reads this (the real source: the thread's CPU-time
  // clock). Only differences of two readings mean something.
  virtual int64_t ThreadRunNs() = 0;
};

class TOOLBOX37_API RealTimeSource : public TimeSource {
 public:
  uint32_t MsCount() override;
  bool PerfCounter(int64_t& count) override;
  bool PerfFrequency(int64_t& frequency) override;
  int64_t NowNs() override;
  void SleepNs(int64_t ns) override;
  int64_t ThreadRunNs() override;
};

class TOOLBOX37_API VirtualTimeSource : public TimeSource {
 public:
  // startNs: the time of the first reading; stepNs: how far every reading advances the clock.
  explicit VirtualTimeSource(int64_t startNs = 0, int64_t stepNs = 1000);

  uint32_t MsCount() override;
  bool PerfCounter(int64_t& count) override;
  bool PerfFrequency(int64_t& frequency) override;
  int64_t NowNs() override;
  void SleepNs(int64_t ns) override;
  // The clock less the time the thread waited (Wait): a reading advances the clock as NowNs does.
  int64_t ThreadRunNs() override;

  void Advance(int64_t ns) { now_ += ns; }
  // The thread waits ns for a processor (another program runs): the clock goes on, its run time does not.
  void Wait(int64_t ns) {
    now_ += ns;
    waited_ += ns;
  }
  void SetNow(int64_t ns) { now_ = ns; }
  int64_t Peek() const { return now_; }
  void SetStep(int64_t ns) { step_ = ns; }
  // Frequency of the simulated performance counter (0 = none); counter readings fail when perfOk is false.
  void SetPerformanceCounter(int64_t frequency, bool perfOk = true) {
    frequency_ = frequency;
    perfOk_ = perfOk;
  }
  // Offset added to the millisecond count (to place readings near a 2^31 or 2^32 wrap).
  void SetMsOffset(uint32_t offset) { msOffset_ = offset; }
  uint64_t Readings() const { return readings_; }

 private:
  int64_t Tick();
  int64_t now_;
  int64_t step_;
  int64_t frequency_ = 1000000000;
  bool perfOk_ = true;
  uint32_t msOffset_ = 0;
  uint64_t readings_ = 0;
  int64_t waited_ = 0;
};

// The process-wide time source (the real one unless a test installed another).
TOOLBOX37_API TimeSource& Clock();
// Installs a time source; nullptr restores the real one. Returns the previous one.
TOOLBOX37_API std::shared_ptr<TimeSource> SetClock(std::shared_ptr<TimeSource> source);

// Installs a time source for the lifetime of the guard (tests).
class ScopedClock {
 public:
  explicit ScopedClock(std::shared_ptr<TimeSource> s) : old_(SetClock(std::move(s))) {}
  ~ScopedClock() { SetClock(old_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::shared_ptr<TimeSource> old_;
};

// A 64-bit view of the wrapping 32-bit millisecond count: each reading is added as the unsigned distance
// from the previous one, so a wait that crosses 2^31 or 2^32 ms goes on correctly.
class TOOLBOX37_API MsCounter64 {
 public:
  MsCounter64();
  int64_t Read();
  uint32_t LastRaw() const { return last_; }

 private:
  uint32_t last_;
  int64_t total_ = 0;
};

}  // namespace Toolbox37
