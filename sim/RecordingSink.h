// A tone sink that records what would sound, for tests (test support, not part of any library): tones, standard
// beeps and waves with the time-source reading at which each began. Tones take their time on the time source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "toolbox/core/ToneSink.h"

namespace sim {

class RecordingSink : public Toolbox37::sound::ToneSink {
 public:
  enum Kind { ToneEvent, StandardBeepEvent, WaveEvent };
  struct Event {
    Kind What = ToneEvent;
    int32_t Frequency = 0;
    int32_t DurationMs = 0;
    int64_t StartNs = 0;  // time-source reading when it began
    int32_t Flags = 0;    // waves
    size_t Bytes = 0;     // waves
  };
  void Tone(int32_t frequency, int32_t durationMs) override;
  void StandardBeep() override;
  bool PlayWave(std::shared_ptr<const std::vector<uint8_t>> wave, int32_t flags) override;

  std::vector<Event> Events() const;
  // The tones only, as (frequency, duration) pairs.
  std::vector<std::pair<int32_t, int32_t>> Tones() const;
  size_t Count(Kind kind) const;
  void Clear();
  // Makes every wave fail (to test the fallback to the standard beep).
  void FailWaves(bool fail) { failWaves_ = fail; }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  bool failWaves_ = false;
};
}  // namespace sim
