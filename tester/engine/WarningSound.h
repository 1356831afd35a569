// The program's warning sound: the wave resource "sound136" (type "wave") and the warning the high power windows
// give with it.
#pragma once

#include <cstdint>
#include <vector>

namespace RZ5KTest {

// The bytes of the wave resource "sound136": a short two-tone warning, 16-bit mono PCM. The program's
// application object hands it out as its resource ("wave", "sound136").
const std::vector<uint8_t>& WarningSoundWave();

// Plays the resource "sound136" asynchronously (a failure to play it is ignored), then the attention tone
// pattern twice.
void PlayWarningSounds();

}  // namespace RZ5KTest
