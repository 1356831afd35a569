/*
 * Turns tones and in-memory wave files into sound through ALSA, or into bell rings and elapsed
 * clock time when no device opens. Beep drops tones out of range and hands the rest to Sink(),
 * which chooses a sink at first use and keeps it until SetSink replaces it. ParseWave vets a file
 * before a sink plays it, and the frame arithmetic after it relies on those checks. In the ALSA
 * sink all tones share one open device handle, while each wave opens and closes its own.
 */
#include "toolbox/core/ToneSink.h"

#include "toolbox/core/Bell.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <utility>

#include "toolbox/core/TimeSource.h"

namespace Toolbox37::sound {

namespace {

// The caller must have checked that four bytes exist at this position.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

constexpr int64_t kNsPerMs = 1000000;

// ---- ALSA -------------------------------------------------------------------------------------------

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_t* openPcm(snd_pcm_format_t format, unsigned channels, unsigned rate, const char* device = "default") {
  static std::once_flag quiet;
  // ALSA's error handler is global to the library, so setting it once silences its messages for
  // every later open.
  std::call_once(quiet, [] { snd_lib_error_set_handler(quietAlsa); });
  snd_pcm_t* pcm = nullptr;
  // Opened non-blocking so that a busy or absent device cannot hang the caller; writes then block.
  if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  // Back to blocking mode, then the format is set: the 1 allows ALSA to resample when the device
  // lacks the rate, and 100000 is the wanted latency in microseconds.
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate, 1, 100000) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

// Writes all frames; false on a device error or when stop turns true.
bool WriteAll(snd_pcm_t* pcm, const uint8_t* data, size_t frames, size_t frameBytes,
              const std::atomic<bool>* stop = nullptr) {
  size_t done = 0;
  while (done < frames) {
    if (stop && stop->load()) return false;
    // Small chunks let stop be noticed between writes: 2048 frames are about 46 ms at 44100 Hz.
    size_t chunk = std::min<size_t>(frames - done, 2048);
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, data + done * frameBytes, chunk);
    if (n < 0) {
      // Recovers from an underrun, a suspend or an interrupted call; done has not moved, so the
      // same chunk is written again.
      if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return false;
      continue;
    }
    // A write may take fewer frames than asked, so only those accepted count.
    done += static_cast<size_t>(n);
  }
  return true;
}

class AlsaSink : public ToneSink {
 public:
  static constexpr unsigned kRate = 44100;

  explicit AlsaSink(snd_pcm_t* tonePcm) : pcm_(tonePcm) {}
  // The worker uses this object's flags, so it must be joined before they go; destroying a thread
  // that is still joinable would also terminate the program.
  ~AlsaSink() override {
    StopWave();
    snd_pcm_close(pcm_);
  }

  void Tone(int32_t frequency, int32_t durationMs) override {
    // Multiplied in 64 bits, since long durations would overflow 32; 150 ms gives 6615 frames.
    size_t frames = static_cast<size_t>(int64_t(kRate) * durationMs / 1000);
    std::vector<int16_t> samples(frames);
    // The ramp is 88 frames, but at most half the tone, so the two ramps never overlap: a 1 ms
    // tone has 44 frames and ramps of 22.
    size_t fade = std::min<size_t>(frames / 2, kRate / 500);  // 2 ms ramps against clicks
    for (size_t i = 0; i < frames; ++i) {
      double gain = 0.3;
      if (i < fade) gain *= double(i) / double(fade);
      // The extra 1 brings the very last sample to exactly zero.
      if (frames - i <= fade) gain *= double(frames - i - 1) / double(fade);
      samples[i] = static_cast<int16_t>(
          std::lround(32767.0 * gain * std::sin(2.0 * std::numbers::pi * frequency * double(i) / kRate)));
    }
    // The drain or drop that ended the previous tone leaves the device stopped, and it takes no
    // new frames until prepared.
    snd_pcm_prepare(pcm_);
    if (WriteAll(pcm_, reinterpret_cast<const uint8_t*>(samples.data()), frames, sizeof(int16_t)))
      snd_pcm_drain(pcm_);  // returns when the tone has ended
    else
      snd_pcm_drop(pcm_);
  }

  void StandardBeep() override { Tone(750, 150); }

  bool PlayWave(std::shared_ptr<const std::vector<uint8_t>> wave, int32_t flags) override {
    if ((flags & wfNoStop) && playing_.load()) return false;
    // Joins the old worker even if it has already finished, because assigning to a joinable
    // std::thread terminates the program. As this precedes parsing, an unplayable wave silences
    // the current one too.
    StopWave();
    WaveInfo info;
    if (!wave || !ParseWave(*wave, info)) return false;
    snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
    if (info.FormatTag == 3) {
      format = SND_PCM_FORMAT_FLOAT_LE;
    } else {
      switch (info.BitsPerSample) {
        case 8: format = SND_PCM_FORMAT_U8; break;
        case 16: format = SND_PCM_FORMAT_S16_LE; break;
        // Three packed bytes a sample, as the file stores them, not 24 bits in a four-byte word.
        case 24: format = SND_PCM_FORMAT_S24_3LE; break;
        case 32: format = SND_PCM_FORMAT_S32_LE; break;
        default: return false;
      }
    }
    snd_pcm_t* pcm = openPcm(format, static_cast<unsigned>(info.Channels), static_cast<unsigned>(info.SampleRate));
    if (!pcm) return false;
    size_t frameBytes = static_cast<size_t>(info.Channels * info.BitsPerSample / 8);
    size_t frames = info.DataSize / frameBytes;
    const uint8_t* data = wave->data() + info.DataOffset;
    bool loop = flags & wfLoop;
    // A loop always goes to the worker, as it would never return to the caller here.
    if (!(flags & wfAsync) && !loop) {
      bool ok = WriteAll(pcm, data, frames, frameBytes);
      if (ok) snd_pcm_drain(pcm);
      snd_pcm_close(pcm);
      return ok;
    }
    // Both flags are set before the thread starts; set later, they could erase a stop request or
    // mark a finished wave as playing.
    stop_ = false;
    playing_ = true;
    // The worker keeps its own reference to the bytes, so the caller may drop them while it plays.
    worker_ = std::thread([this, wave, pcm, data, frames, frameBytes, loop] {
      bool ok = true;
      do {
        ok = WriteAll(pcm, data, frames, frameBytes, &stop_);
      } while (ok && loop && !stop_.load());
      if (ok) snd_pcm_drain(pcm);
      else snd_pcm_drop(pcm);
      snd_pcm_close(pcm);
      playing_ = false;
    });
    return true;
  }

  // Returns only when the worker has closed its device; without a worker it just sets the flags.
  void StopWave() override {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    playing_ = false;
  }

 private:
  snd_pcm_t* pcm_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> playing_{false};
};

std::shared_ptr<ToneSink>& installed() {
  static std::shared_ptr<ToneSink> sink;
  return sink;
}

}  // namespace

std::shared_ptr<ToneSink> detail::SystemSinkFor(const char* device) {
  if (snd_pcm_t* pcm = openPcm(SND_PCM_FORMAT_S16_LE, 1, AlsaSink::kRate, device))
    return std::make_shared<AlsaSink>(pcm);
  return std::make_shared<BellSink>();
}

int64_t WaveInfo::DurationNs() const {
  int64_t frameBytes = int64_t(Channels) * BitsPerSample / 8;
  if (frameBytes <= 0 || SampleRate <= 0) return 0;
  // Whole frames only: 176400 bytes of 16-bit stereo are 44100 frames, one second at 44100 Hz.
  int64_t frames = static_cast<int64_t>(DataSize) / frameBytes;
  return frames * 1000000000 / SampleRate;
}

// Walks the chunks in whatever order they come, skipping unknown ones, and judges the format only
// at the end. On false, info may be partly filled.
bool ParseWave(const std::vector<uint8_t>& b, WaveInfo& info) {
  info = WaveInfo{};
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return false;
  bool haveFormat = false, haveData = false;
  int32_t blockAlign = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t len = le32(b, at + 4);
    size_t body = at + 8;
    size_t avail = b.size() - body;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && len >= 16 && avail >= 16) {
      info.FormatTag = le16(b, body);
      info.Channels = le16(b, body + 2);
      info.SampleRate = static_cast<int32_t>(le32(b, body + 4));
      blockAlign = le16(b, body + 12);
      info.BitsPerSample = le16(b, body + 14);
      // The extensible format names the real one in the first two bytes of its sub-format.
      if (info.FormatTag == 0xFFFE && len >= 40 && avail >= 40) info.FormatTag = le16(b, body + 24);
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      info.DataOffset = body;
      // A data chunk that claims more than the file holds is cut to the bytes present.
      info.DataSize = std::min<size_t>(len, avail);
      haveData = true;
    }
    if (len > avail) break;
    // Chunks are padded to an even length: a length of 5 moves on by 6.
    at = body + len + (len & 1);
  }
  if (!haveFormat || !haveData) return false;
  bool integer = info.FormatTag == 1 &&
                 (info.BitsPerSample == 8 || info.BitsPerSample == 16 || info.BitsPerSample == 24 ||
                  info.BitsPerSample == 32);
  bool floating = info.FormatTag == 3 && info.BitsPerSample == 32;
  // Requiring blockAlign to match the computed frame size also keeps it above zero for the
  // division below.
  if (!(integer || floating) || info.Channels < 1 || info.Channels > 8 || info.SampleRate < 1000 ||
      info.SampleRate > 384000 || blockAlign != info.Channels * info.BitsPerSample / 8)
    return false;
  // Drops a trailing partial frame: with 6-byte frames, 100 bytes become 96.
  info.DataSize -= info.DataSize % static_cast<size_t>(blockAlign);
  return true;
}

ToneSink::~ToneSink() = default;

void SilentSink::Tone(int32_t, int32_t durationMs) { Clock().SleepNs(int64_t(durationMs) * kNsPerMs); }

bool SilentSink::PlayWave(std::shared_ptr<const std::vector<uint8_t>> wave, int32_t flags) {
  WaveInfo info;
  if (!wave || !ParseWave(*wave, info)) return false;
  if (!(flags & (wfAsync | wfLoop))) Clock().SleepNs(info.DurationNs());
  return true;
}

namespace {

std::function<void()>& bellHandler() {
  static std::function<void()> h;
  return h;
}

}  // namespace

void BellSink::ring() {
  const int64_t spacingNs = kBellSpacingMs * kNsPerMs;
  if (rung_) {
    // A clock installed since the last bell may read earlier or far later: the wait is never longer than the spacing.
    const int64_t wait = lastRingNs_ + spacingNs - Clock().NowNs();
    if (wait > 0 && wait <= spacingNs) Clock().SleepNs(wait);
  }
  hooks::Bell();
  // Read again after the bell, so the spacing counts from the handler's return.
  lastRingNs_ = Clock().NowNs();
  rung_ = true;
}

void BellSink::Tone(int32_t frequency, int32_t durationMs) {
  ring();
  SilentSink::Tone(frequency, durationMs);
}

void BellSink::StandardBeep() { ring(); }

void Beep(int32_t frequency, int32_t durationMs) {
  if (frequency < 37 || frequency > 32767 || durationMs <= 0) return;
  Sink().Tone(frequency, durationMs);
}

ToneSink& Sink() {
  auto& s = installed();
  if (!s) s = detail::SystemSinkFor("default");
  return *s;
}

std::shared_ptr<ToneSink> SetSink(std::shared_ptr<ToneSink> sink) {
  // Moving out leaves the caller holding the slot's reference, so the old sink can end when that
  // is dropped.
  auto old = std::move(installed());
  installed() = std::move(sink);
  return old;
}

}  // namespace Toolbox37::sound

namespace Toolbox37::hooks {

void Bell() {
  // Without a handler nothing happens; calling an empty std::function would throw.
  if (auto& bell = sound::bellHandler()) bell();
}

std::function<void()> SetBellHandler(std::function<void()> handler) {
  return std::exchange(sound::bellHandler(), std::move(handler));
}

bool BellInstalled() { return static_cast<bool>(sound::bellHandler()); }

}  // namespace Toolbox37::hooks
