// Fuzz harness of the sound helpers' wave parser: the input is the bytes of a wave file as a wave resource or file
// brings them. Parsing must never read beyond the bytes; a wave taken as playable has its samples inside the file,
// in whole frames of a format the sound output plays, and a duration that follows from them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "toolbox/core/ToneSink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  Toolbox37::sound::WaveInfo info;
  if (!Toolbox37::sound::ParseWave(bytes, info)) return 0;
  const bool integer = info.FormatTag == 1 && (info.BitsPerSample == 8 || info.BitsPerSample == 16 ||
                                               info.BitsPerSample == 24 || info.BitsPerSample == 32);
  const bool floating = info.FormatTag == 3 && info.BitsPerSample == 32;
  if (!integer && !floating) std::abort();
  if (info.Channels < 1 || info.Channels > 8 || info.SampleRate < 1000 || info.SampleRate > 384000) std::abort();
  if (info.DataOffset < 20 || info.DataOffset > size || info.DataSize > size - info.DataOffset) std::abort();
  const size_t frameBytes = static_cast<size_t>(info.Channels) * static_cast<size_t>(info.BitsPerSample) / 8;
  if (info.DataSize % frameBytes != 0) std::abort();
  const int64_t duration = info.DurationNs();
  const int64_t frames = static_cast<int64_t>(info.DataSize / frameBytes);
  if (duration < 0 || duration != frames * 1000000000 / info.SampleRate) std::abort();
  // The samples are read where the parser says they are.
  unsigned sum = 0;
  for (size_t i = 0; i < info.DataSize; ++i) sum += bytes[info.DataOffset + i];
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}
