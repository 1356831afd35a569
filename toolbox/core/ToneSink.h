// Where tones and wave sounds go: the sound card through ALSA when a playback device opens, otherwise a
// silent sink that still takes each tone's time on the time source; tests install a recording sink.
// Tones block the caller for their duration; an asynchronous wave plays on a worker thread of the sink.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "toolbox/core/Export.h"

namespace Toolbox37::sound {

// Flags of a wave playing (the values of the platform's sound-player flags).
enum WaveFlags : int32_t {
  wfAsync = 1,
  wfNoDefault = 2,
  wfMemory = 4,
  wfLoop = 8,
  wfNoStop = 16,
  wfNoWait = 8192,
};

// The format and samples of a RIFF/WAVE file with PCM (8, 16, 24 or 32 bit integer, or 32-bit float) data.
struct TOOLBOX37_API WaveInfo {
  int32_t FormatTag = 0;  // 1 integer PCM, 3 float
  int32_t Channels = 0;
  int32_t SampleRate = 0;
  int32_t BitsPerSample = 0;
  size_t DataOffset = 0;  // of the samples in the file
  size_t DataSize = 0;    // bytes of whole frames
  int64_t DurationNs() const;
};
// Parses a wave file held in memory; false when it is no playable PCM wave.
TOOLBOX37_API bool ParseWave(const std::vector<uint8_t>& bytes, WaveInfo& info);

class TOOLBOX37_API ToneSink {
 public:
  virtual ~ToneSink();
  // One tone; returns when it has ended. Called only with 37..32767 Hz and a duration above 0 (see Beep).
  virtual void Tone(int32_t frequency, int32_t durationMs) = 0;
  // The platform's standard beep (what a sound that cannot be played is replaced by).
  virtual void StandardBeep() = 0;
  // Plays a wave file held in memory with WaveFlags; false when it cannot be played. A new wave stops the one
  // still playing unless wfNoStop is given, which then fails instead. wfLoop plays again and again (on the
  // worker, as if wfAsync were given) until the next wave.
  virtual bool PlayWave(std::shared_ptr<const std::vector<uint8_t>> wave, int32_t flags) = 0;
  // Stops an asynchronous wave.
  virtual void StopWave() {}
};

// Takes each tone's time on the time source and plays nothing.
class TOOLBOX37_API SilentSink : public ToneSink {
 public:
  void Tone(int32_t frequency, int32_t durationMs) override;
  void StandardBeep() override {}
  bool PlayWave(std::shared_ptr<const std::vector<uint8_t>> wave, int32_t flags) override;
};

// The kernel's Beep: a tone outside 37..32767 Hz or with a duration not above 0 sounds nothing and takes
// no time; otherwise the installed sink sounds it.
TOOLBOX37_API void Beep(int32_t frequency, int32_t durationMs);

// The installed sink: the ALSA sink when the default playback device opens, else the silent sink.
TOOLBOX37_API ToneSink& Sink();
// Installs a sink (nullptr: choose the system sink again on next use); returns the previous one.
TOOLBOX37_API std::shared_ptr<ToneSink> SetSink(std::shared_ptr<ToneSink> sink);

// Installs a sink for the lifetime of the guard (tests).
class ScopedSink {
 public:
  explicit ScopedSink(std::shared_ptr<ToneSink> s) : old_(SetSink(std::move(s))) {}
  ~ScopedSink() { SetSink(old_); }
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

 private:
  std::shared_ptr<ToneSink> old_;
};

}  // namespace Toolbox37::sound
