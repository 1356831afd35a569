#include "sim/testkit/RelayBoardPower.h"

#include <algorithm>

#include "sim/testkit/TestKit.h"

namespace TestKit {

void PowerSide::Compute(const PowerKnobs& knobs, const std::array<bool, 18>& on, double nowSeconds,
                        std::array<int32_t, 26>& analog) {
  const std::array<Output, 2> relayOutputs{B5, B4};
  for (size_t r = 0; r < 2; ++r) {
    if (!on[relayOutputs[r]]) {
      onSince_[r].reset();
    } else if (!onSince_[r]) {
      onSince_[r] = nowSeconds;
    }
    closed_[r] = onSince_[r] && nowSeconds - *onSince_[r] >= knobs.phaseRelayDelay[r];
  }
  const bool phase = closed_[0] || closed_[1];

  int32_t current = raw::kNoCurrent;
  const auto draw = [&](int32_t load) { current = std::max(current, load); };
  if (on[B0] && !knobs.heaterDead)
    draw(knobs.unit == UnitKind::SuperFreezerNew ? raw::kLowCurrent : raw::kLoadCurrent);
  if (phase && on[B3] && !knobs.condensorDead) draw(raw::kLoadCurrent);
  const int32_t evap = knobs.unit == UnitKind::VfdEvaporator ? raw::kLowCurrent : raw::kLoadCurrent;
  if (phase && on[B1]) draw(evap);
  if (phase && on[B2] && !knobs.evapLowDead) draw(evap);
  for (int32_t ch = MUX1_0; ch <= MUX1_2; ++ch) analog[size_t(ch)] = current;
  analog[MUX1_3] = raw::kNoCurrent;

  const int32_t voltage = knobs.site == PowerSite::Unit            ? raw::kPhaseVoltageUnit
                          : knobs.site == PowerSite::BenchNewBoard ? raw::kPhaseVoltageBenchNew
                                                                   : raw::kPhaseVoltageBenchOld;
  for (int32_t p = 1; p <= 3; ++p) analog[size_t(MUX1_4 + p - 1)] = knobs.fuseBlown == p ? 0 : voltage;
}

}  // namespace TestKit
