// clsUtil__Sound (Utl.Snd): beeps, fixed tone patterns, single tones and the client's wave resources.
// Tones go through the tone sink (toolbox/core/ToneSink.h) and block the caller while they sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

enum cmia_PlaySoundID : int32_t {
  cmia_PlayList_ = 0,
  cmia_Error_ = 1,
  cmia_OK_ = 2,
  cmia_Notify_ = 3,
  cmia_Attention_ = 4,
  cmia_Alert_ = 5,
};

enum cprd_PlayWaveResFlags : int32_t {
  cprd_Sync_ = 0,
  cprd_Async_ = 1,
  cprd_Loop_ = 8,
  cprd_NoStop_ = 16,
  cprd_NoWait_ = 8192,
};

class TOOLBOX37_API clsUtil__Sound {
 public:
  explicit clsUtil__Sound(HelperKey) {}

  // Plays the wave resource of the client application (its application object's Resource) from memory.
  // No client global object: error 91; no such resource: error 326.
  // A wave that cannot be played sounds the standard beep instead.
  void PlayWaveRes(const std::string& ResourceType_I, const Variant& ResourceID_I, int32_t Flags_I = cprd_Sync_);
  // DefDuration_I not 0: stores the tone NofBeeps_I Hz for DefDuration_I ms and sounds nothing.
  // Otherwise sounds the stored tone (760 Hz, 13 ms until one is stored) NofBeeps_I times.
  void Bip(int32_t NofBeeps_I = 1, int32_t DefDuration_I = 0);
  // A fixed pattern, then the (frequency, duration) pairs of the array; an unknown id shows "sw-err".
  // An odd element count fails with error 9 after the complete pairs have sounded.
  void Play(int32_t SoundID_I, Variant& FrequenceAndDuration);
  // The same with an empty list.
  void Play(int32_t SoundID_I);
  // One tone of 37..32767 Hz (other frequencies and a duration of 0 give silence).
  void Sound(float Frequency_I, int32_t Duration_I = 0);

 private:
  std::shared_ptr<const std::vector<uint8_t>> byt_WaveData;
  float sng_BipFrequency = 0;
  int32_t lng_BipDuration = 0;
  bool bln_BipToneSet = false;
};

}  // namespace Toolbox37
