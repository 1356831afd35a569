#include "sim/testkit/RelayBoardPower.h"

#include <algorithm>

#include "sim/testkit/TestKit.h"

namespace TestKit {
namespace {

// The output driving each relay's coil, in the order of Relay.
constexpr Output kCoil[size_t(Relay::kCount)] = {B0, B1, B2, B3, B4, B5};

int32_t NominalCurrent(const PowerKnobs& knobs, Load load) {
  switch (load) {
    case Load::Heater:
      return knobs.unit == UnitKind::SuperFreezerNew ? raw::kLowCurrent : raw::kHeaterCurrent;
    case Load::EvapHigh:
    case Load::EvapLow:
      if (load == Load::EvapLow && knobs.evapLowFansMissing) return 0;
      return knobs.unit == UnitKind::VfdEvaporator ? raw::kLowCurrent : raw::kLoadCurrent;
    case Load::Condensor:
    case Load::kCount:
      break;
  }
  return raw::kLoadCurrent;
}

bool Is(const std::optional<LoadPhase>& fault, Load load, int32_t phase) {
  return fault && fault->load == load && fault->phase == phase;
}

}  // namespace

void PowerSide::Drive(const std::array<bool, 18>& on, double nowSeconds) {
  for (size_t r = 0; r < energisedSince_.size(); ++r) {
    if (!on[size_t(kCoil[r])])
      energisedSince_[r].reset();
    else if (!energisedSince_[r])
      energisedSince_[r] = nowSeconds;
  }
}

bool PowerSide::Closed(const PowerKnobs& knobs, Relay relay, double nowSeconds) const {
  switch (knobs.Fault(relay)) {
    case RelayFault::NeverCloses: return false;
    case RelayFault::WeldedClosed: return true;
    case RelayFault::None: break;
  }
  const std::optional<double>& since = energisedSince_[size_t(relay)];
  if (!since) return false;
  const double delay = relay == Relay::Phase1 ? knobs.phaseRelayDelay[0]
                       : relay == Relay::Phase2 ? knobs.phaseRelayDelay[1]
                                                : 0.0;
  return nowSeconds - *since >= delay;
}

void PowerSide::Measure(const PowerKnobs& knobs, double nowSeconds, std::array<int32_t, 26>& analog) const {
  const bool phaseBus = Closed(knobs, Relay::Phase1, nowSeconds) || Closed(knobs, Relay::Phase2, nowSeconds);
  const int32_t voltage = knobs.site == PowerSite::Unit            ? raw::kPhaseVoltageUnit
                          : knobs.site == PowerSite::BenchNewBoard ? raw::kPhaseVoltageBenchNew
                                                                   : raw::kPhaseVoltageBenchOld;
  for (int32_t phase = 1; phase <= 3; ++phase) {
    const bool supplied = knobs.fuseBlown != phase;
    int32_t current = 0;
    for (int32_t l = 0; l < int32_t(Load::kCount); ++l) {
      const Load load = Load(l);
      // Each load hangs behind the relay of its number; all but the heater behind a phase relay as well.
      if (!Closed(knobs, Relay(l), nowSeconds) || (load != Load::Heater && !phaseBus)) continue;
      if (!supplied || Is(knobs.loadPhaseOpen, load, phase)) continue;
      const int32_t nominal = NominalCurrent(knobs, load);
      current += Is(knobs.loadPhaseWeak, load, phase) ? nominal / 2 : nominal;
    }
    analog[size_t(MUX1_0 + phase - 1)] = std::max(current, raw::kNoCurrent);
    analog[size_t(MUX1_4 + phase - 1)] = supplied ? voltage : 0;
  }
  analog[MUX1_3] = raw::kNoCurrent;
}

}  // namespace TestKit
