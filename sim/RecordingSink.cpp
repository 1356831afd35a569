/*
 * Turns each sound request into an event stamped with the time source, under one mutex so that a
 * test may look on from another thread. Only tones take time; beeps and waves return at once.
 */
#include "sim/RecordingSink.h"

#include "toolbox/core/TimeSource.h"

namespace sim {

using Toolbox37::Clock;
using Toolbox37::sound::ParseWave;
using Toolbox37::sound::WaveInfo;

namespace {
constexpr int64_t kNsPerMs = 1'000'000;
}  // namespace

void RecordingSink::Tone(int32_t frequency, int32_t durationMs) {
  {
    // The lock ends before the sleep, so other threads can record or query while the tone lasts.
    std::lock_guard lock(mutex_);
    events_.push_back(Event{ToneEvent, frequency, durationMs, Clock().NowNs(), 0, 0});
  }
  Clock().SleepNs(int64_t(durationMs) * kNsPerMs);
}

void RecordingSink::StandardBeep() {
  std::lock_guard lock(mutex_);
  events_.push_back(Event{StandardBeepEvent, 0, 0, Clock().NowNs(), 0, 0});
}

bool RecordingSink::PlayWave(std::shared_ptr<const std::vector<uint8_t>> wave, int32_t flags) {
  WaveInfo info;
  // The null test must come before the wave is parsed. A refused wave leaves no event, so
  // WaveEvent counts accepted waves only.
  bool ok = !failWaves_ && wave && ParseWave(*wave, info);
  if (!ok) return false;
  std::lock_guard lock(mutex_);
  events_.push_back(Event{WaveEvent, 0, 0, Clock().NowNs(), flags, wave->size()});
  return true;
}

// Returns a copy, which later sounds do not change.
std::vector<RecordingSink::Event> RecordingSink::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::pair<int32_t, int32_t>> RecordingSink::Tones() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& e : events_)
    if (e.What == ToneEvent) out.emplace_back(e.Frequency, e.DurationMs);
  return out;
}

size_t RecordingSink::Count(Kind kind) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& e : events_) n += e.What == kind;
  return n;
}

void RecordingSink::Clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace sim
