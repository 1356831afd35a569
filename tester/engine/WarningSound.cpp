/*
 * Builds the warning tone as a complete wave file in memory and plays the program's warning.
 * MakeWave computes the samples first because the header needs their size, and WarningSoundWave
 * keeps the one finished copy. PlayWarningSounds asks for the sound by resource name and doesn't
 * touch those bytes itself.
 */
#include "tester/engine/WarningSound.h"

#include <cmath>
#include <numbers>

#include "tester/common/TesterUtl.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"

namespace RZ5KTest {
namespace {

constexpr int32_t kSampleRate = 22050;

// Lowest byte first: 22050 is 0x5622, so four bytes come out as 22 56 00 00. The count must not
// exceed 4, the size of value.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> MakeWave() {
  // High, low, high, low: 180 ms each, with 5 ms fades so the tones do not click.
  const int tones[] = {1200, 800, 1200, 800};
  // 3969 samples per tone; the fade below is 110 samples, so fade-in and fade-out never overlap.
  const int perTone = kSampleRate * 180 / 1000;
  const int fade = kSampleRate * 5 / 1000;
  std::vector<int16_t> samples;
  for (int frequency : tones) {
    for (int i = 0; i < perTone; ++i) {
      double gain = 1.0;
      // The gain is 0 at sample 0, 0.5 at sample 55 and 1 from sample 110 on.
      if (i < fade) gain = static_cast<double>(i) / fade;
      if (perTone - i < fade) gain = static_cast<double>(perTone - i) / fade;
      const double s = std::sin(2 * std::numbers::pi * frequency * i / kSampleRate);
      // The peak of 12000 is well inside the 16-bit range, so the cast can't overflow.
      samples.push_back(static_cast<int16_t>(std::lround(12000 * gain * s)));
    }
  }
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes plus 31752 data bytes, less 8,
  // is 31788.
  PutLe(out, 36 + dataBytes, 4);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, 16, 4);               // format chunk size
  PutLe(out, 1, 2);                // integer PCM
  PutLe(out, 1, 2);                // mono
  PutLe(out, kSampleRate, 4);      // samples per second
  PutLe(out, kSampleRate * 2, 4);  // bytes per second
  PutLe(out, 2, 2);                // block align
  PutLe(out, 16, 2);               // bits per sample
  for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, dataBytes, 4);
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace

const std::vector<uint8_t>& WarningSoundWave() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const std::vector<uint8_t> wave = MakeWave();
  return wave;
}

void PlayWarningSounds() {
  auto snd = Utl().Snd();
  try {
    snd->PlayWaveRes("wave", Toolbox37::Variant(std::string("sound136")), Toolbox37::cprd_Async_);
  } catch (const Toolbox37::Error&) {
    // No sound: the attention patterns still warn.
  }
  // Outside the try block: an error raised by these two calls reaches the caller.
  snd->Play(Toolbox37::cmia_Attention_);
  snd->Play(Toolbox37::cmia_Attention_);
}

}  // namespace RZ5KTest
