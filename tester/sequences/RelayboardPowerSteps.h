// The relay board test's power steps: the phase relay delay measurement, the evaporator type check, the
// low-power relays and klixons, and the high-power relay test. The relay board sequence calls them; they reach
// the test language, the command set and the settings through MainApp() at the point of use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "toolbox/core/Variant.h"

namespace RZ5KTest {

// One delay item of phase relay 1 (DelayMode 0 turn-on, 1 turn-off) or 2 (2 turn-on, 3 turn-off), timed by the
// phase currents through the CONDENSOR relay. StepResult: 0 go on, 1 end, 2 retry (after a turn-on retry all
// outputs were off for 5 s). A DelayMode outside 0..3 raises "SW-Err 131113" before anything is done.
void MeasurePhaseRelayDelay(const Toolbox37::Variant& TestID, const std::string& TestCaption,
                            int32_t UserResponseOption, int32_t DelayMode, int32_t& StepResult);

// EvapTypeResult: 0 standard evaporator (or bench test mode: nothing measured), 1 VFD evaporator, 2 the operator
// chose End. PhaseRelayNo 1 uses phase relay 1 (B5), any other value phase relay 2 (B4).
void CheckEvaporatorType(int32_t PhaseRelayNo, int32_t EvapHighRefCurrent, int32_t EvapLowRefCurrent,
                         int32_t& EvapTypeResult);

// The 20 low-power relay and klixon items. StepResult: 0 all ran, 1 the operator chose End; all outputs end off.
void TestLowPowerRelaysAndKlixon(int32_t& StepResult);

// The relay board sequence's deep-freeze check, as the high-power relay test calls it: the caption, the
// "SRDelay" default, then the check code and the result (0 no, 1 possibly, 2 'Super Freezer' unit, 3 end).
using DeepFreezeCheck = std::function<void(const std::string& TestCaption, float SRDelayDefault, int32_t& CheckCode,
                                           int32_t& Result)>;

// The high-power relay test: supply, no-load, heater, phase relays, condenser, evaporator and VFD checks.
// RelayboardModel (bench test mode only): 0 old-type, 1 new-type relay board. StepResult: 0 go on, 1 end.
void TestHighPowerRelays(int32_t RelayboardModel, const DeepFreezeCheck& CheckDeepFreezeType, int32_t& StepResult);

}  // namespace RZ5KTest
