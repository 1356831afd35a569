// The window system's bell: the beep of a machine without a sound device. The tone sink rings it when no playback
// device opens (BellSink); the user-interface part installs the window system's bell, headless it is silent.
#pragma once

#include <functional>
#include <memory>

#include "toolbox/core/Export.h"
#include "toolbox/core/ToneSink.h"

namespace Toolbox37 {

namespace hooks {
// Rings the installed bell (nothing when none is installed).
TOOLBOX37_API void Bell();
// Installs a bell (nullptr: none); returns the previous one.
TOOLBOX37_API std::function<void()> SetBellHandler(std::function<void()> handler);
TOOLBOX37_API bool BellInstalled();
}  // namespace hooks

namespace sound {

// The sink of a machine without a sound device: each tone and the standard beep ring the window system's bell, each
// tone taking its time as on the silent sink; waves play silently. The bell sounds for its own length whatever the
// tone's (about 100 ms), so bells that follow closely would run into one: a bell starts no sooner than
// kBellSpacingMs after the one before, waiting on the time source, so that 1, 2 and 3 beeps can be told apart.
class TOOLBOX37_API BellSink : public SilentSink {
 public:
  static constexpr int64_t kBellSpacingMs = 250;

  void Tone(int32_t frequency, int32_t durationMs) override;
  void StandardBeep() override;

 private:
  void ring();

  bool rung_ = false;
  int64_t lastRingNs_ = 0;
};

namespace detail {
// The sink chosen for the ALSA playback device of that name: its ALSA sink when it opens, else the bell sink. The
// system's sink (Sink()) is the one for "default".
TOOLBOX37_API std::shared_ptr<ToneSink> SystemSinkFor(const char* device);
}  // namespace detail

}  // namespace sound

}  // namespace Toolbox37
