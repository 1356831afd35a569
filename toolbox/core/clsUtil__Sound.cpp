/*
 * Turns sound ids, stored tones and wave resources into calls on the tone sink. Sound is the
 * range-checked path: the fixed patterns and the caller's pairs in Play both go through it, while
 * Bip beeps directly. The object keeps state between calls: the tone stored by Bip and the bytes
 * of the last wave loaded.
 */
#include "toolbox/core/Conversions.h"
#include "toolbox/core/clsUtil__Sound.h"

#include "toolbox/core/clsUtil__Timer.h"

#include <cmath>

#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/ToneSink.h"

namespace Toolbox37 {

namespace {

// The platform's error for a resource that cannot be found.
constexpr int32_t kResourceNotFound = 326;

// Whole hertz, half to even; values no tone can have become 0.
int32_t RoundToLong(double v) {
  int32_t r = 0;
  return detail::TryRoundToLong(v, r) ? r : 0;
}

}  // namespace

void clsUtil__Sound::PlayWaveRes(const std::string& ResourceType_I, const Variant& ResourceID_I, int32_t Flags_I) {
  AppObject* app = detail::LibState::Get().ClientApp();
  if (!app) RaisePlatform(errObjectNotSet, "PlayWaveRes");
  std::string id = ResourceID_I.ToString();
  auto bytes = app->Resource(ResourceType_I, id);
  if (!bytes) Raise(kResourceNotFound, "PlayWaveRes", "Resource with identifier '" + id + "' not found");
  // Held in a member so that the bytes outlive this call when the flags let the wave play on after
  // the return; the next resource found replaces them.
  byt_WaveData = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
  // In memory, no default sound.
  if (!sound::Sink().PlayWave(byt_WaveData, Flags_I | sound::wfNoDefault | sound::wfMemory)) sound::Sink().StandardBeep();
}

void clsUtil__Sound::Bip(int32_t NofBeeps_I, int32_t DefDuration_I) {
  // With a duration the first argument is a frequency, not a count: Bip(440, 20) stores a tone,
  // and a later Bip(3) sounds it three times.
  if (DefDuration_I != 0) {
    sng_BipFrequency = static_cast<float>(NofBeeps_I);
    lng_BipDuration = DefDuration_I;
    bln_BipToneSet = true;
    return;
  }
  if (!bln_BipToneSet) {
    sng_BipFrequency = 760;
    lng_BipDuration = 13;
    bln_BipToneSet = true;
  }
  // Straight to the kernel's Beep, without the range check of Sound.
  for (int32_t i = 0; i < NofBeeps_I; ++i) sound::Beep(RoundToLong(sng_BipFrequency), lng_BipDuration);
}

void clsUtil__Sound::Play(int32_t SoundID_I, Variant& FrequenceAndDuration) {
  switch (SoundID_I) {
    case cmia_PlayList_: break;
    case cmia_Error_: Sound(66, 500); break;
    case cmia_OK_:
      Sound(1000, 40);
      detail::Internal<clsUtil__Timer>().Delay(0.1f);
      Sound(1500, 40);
      break;
    case cmia_Notify_: Sound(4000, 40); break;
    case cmia_Attention_:
      Sound(300, 200);
      Sound(450, 250);
      break;
    case cmia_Alert_:
      for (float f : {333.0f, 666.0f, 333.0f, 666.0f, 333.0f}) Sound(f, 300);
      break;
    default: hooks::MsgBox("sw-err", hooks::mbOKOnly, "Sub Snd"); break;
  }
  // The pairs are read whatever the id was, even after the message for an unknown one.
  const VariantArray& list = FrequenceAndDuration.ToArray();
  const auto& items = list.Items;
  for (size_t i = 0; i < items.size(); i += 2) {
    float frequency = items[i].ToSingle();
    if (i + 1 >= items.size()) RaisePlatform(errSubscriptOutOfRange, "Play");
    Sound(frequency, items[i + 1].ToLong());
  }
}

void clsUtil__Sound::Play(int32_t SoundID_I) {
  // A named variable, because the other Play takes a non-const reference, which cannot bind to a
  // temporary.
  Variant none{VariantArray{}};
  Play(SoundID_I, none);
}

// The range is tested before rounding, so 36.9 stays silent although it would round to 37; a NaN
// fails both comparisons.
void clsUtil__Sound::Sound(float Frequency_I, int32_t Duration_I) {
  // The Windows-9x flag is always False here: tones take the kernel's Beep.
  if (Frequency_I >= 37 && Frequency_I <= 32767) sound::Beep(RoundToLong(Frequency_I), Duration_I);
}

}  // namespace Toolbox37
