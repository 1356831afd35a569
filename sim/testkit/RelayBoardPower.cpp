/*
 * Computes the raw current and voltage readings of the relay board from the history of its coils
 * and a set of knobs, and reads those knobs from text. Drive stores just the latest energised
 * period of each coil; contact states are not stored but worked out for the time asked. Measure
 * asks PoleClosed for each load and phase, which adds a welded pole to what Closed derives from
 * the coil, the delays and the relay faults. Drive has to see every output change at its own time,
 * in rising order, or the delays count from the wrong moment. SetPowerKnob is separate from this
 * path and changes only the knobs passed in.
 */
#include "sim/testkit/RelayBoardPower.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "sim/testkit/TestKit.h"

namespace TestKit {
namespace {

// The output driving each relay's coil, in the order of Relay.
constexpr Output kCoil[size_t(Relay::kCount)] = {B0, B1, B2, B3, B4, B5};

// The phase must be 1 to 3, as it indexes the per-phase tables after subtracting one. Missing
// EVAP-LOW fans are tested before the unit kind, so they draw 0 on a VFD unit as well.
int32_t NominalCurrent(const PowerKnobs& knobs, Load load, int32_t phase) {
  const size_t at = size_t(phase - 1);
  switch (load) {
    case Load::Heater:
      return knobs.unit == UnitKind::SuperFreezerNew ? raw::kContactorCurrent[at] : raw::kHeaterCurrent;
    case Load::EvapHigh:
    case Load::EvapLow:
      if (load == Load::EvapLow && knobs.evapLowFansMissing) return 0;
      return knobs.unit == UnitKind::VfdEvaporator ? raw::kVfdFanCurrent[at] : raw::kLoadCurrent;
    case Load::Condensor:
    case Load::kCount:
      break;
  }
  return raw::kLoadCurrent;
}

// Limits only the top; callers apply the noise floor themselves where a reading has one.
int32_t Capped(int32_t rawValue) { return std::min(rawValue, raw::kFullScale); }

// False when the knob is unset, so an empty optional matches no load or phase.
bool Is(const std::optional<LoadPhase>& fault, Load load, int32_t phase) {
  return fault && fault->load == load && fault->phase == phase;
}

// Rounds to the nearest step: 97 % of 307 is 297.79 and gives 298.
int32_t Percent(int32_t nominal, double percent) { return int32_t(std::lround(double(nominal) * percent / 100.0)); }

}  // namespace

void PowerSide::Drive(const std::array<bool, 18>& on, double nowSeconds) {
  for (size_t r = 0; r < coil_.size(); ++r) {
    std::optional<Period>& coil = coil_[r];
    if (on[size_t(kCoil[r])]) {
      // Starts a new period only on a change from off to on. Repeated calls with the output on
      // keep the old start, without which a phase relay polled often would never reach its close
      // delay.
      if (!coil || coil->released) coil = Period{nowSeconds, std::nullopt};
    } else if (coil && !coil->released) {
      // Stamped once per release, so later calls with the output still off do not extend the open
      // delay.
      coil->released = nowSeconds;
    }
  }
}

// A relay fault overrides the coil history altogether. Otherwise a coil that was never energised
// means an open contact.
bool PowerSide::Closed(const PowerKnobs& knobs, Relay relay, double nowSeconds) const {
  switch (knobs.Fault(relay)) {
    case RelayFault::NeverCloses: return false;
    case RelayFault::WeldedClosed: return true;
    case RelayFault::None: break;
  }
  const std::optional<Period>& coil = coil_[size_t(relay)];
  if (!coil) return false;
  const double closeDelay = CloseDelay(knobs, relay);
  // With a close delay of 8 s, a coil on at 0 s closes its contact at 8 s. Released at 5 s, it
  // never closes; released at 10 s with an open delay of 2 s, it stays closed until just before 12
  // s. A delay of 0 acts at once in both directions.
  if (!coil->released) return nowSeconds - coil->since >= closeDelay;
  // Released: open unless it had closed and has not yet let go.
  return *coil->released - coil->since >= closeDelay && nowSeconds - *coil->released < OpenDelay(knobs, relay);
}

double CloseDelay(const PowerKnobs& knobs, Relay relay) {
  // Index 0 belongs to Phase1 although Phase2 comes first in the enum, so the relay's number
  // cannot be used as an index here.
  return relay == Relay::Phase1 ? knobs.phaseRelayDelay[0] : relay == Relay::Phase2 ? knobs.phaseRelayDelay[1] : 0.0;
}

double OpenDelay(const PowerKnobs& knobs, Relay relay) { return knobs.openDelay[size_t(relay)]; }

int32_t CoilOutput(Relay relay) { return kCoil[size_t(relay)]; }

bool PowerSide::PoleClosed(const PowerKnobs& knobs, Relay relay, int32_t phase, double nowSeconds) const {
  // Checked before the relay's fault, so a welded pole conducts even on a relay set to
  // NeverCloses, but on its own phase only.
  if (knobs.poleWelded && knobs.poleWelded->relay == relay && knobs.poleWelded->phase == phase) return true;
  return Closed(knobs, relay, nowSeconds);
}

// Writes seven channels and leaves the rest of the array as it was, so the caller fills in the
// others.
void PowerSide::Measure(const PowerKnobs& knobs, double nowSeconds, std::array<int32_t, 26>& analog) const {
  const int32_t voltage = knobs.site == PowerSite::Unit            ? raw::kPhaseVoltageUnit
                          : knobs.site == PowerSite::BenchNewBoard ? raw::kPhaseVoltageBenchNew
                                                                   : raw::kPhaseVoltageBenchOld;
  std::array<double, 3> currents{};
  for (int32_t phase = 1; phase <= 3; ++phase) {
    // An unset fuse knob compares unequal to every phase, so all three are supplied.
    const bool supplied = knobs.fuseBlown != phase;
    const bool phaseBus = PoleClosed(knobs, Relay::Phase1, phase, nowSeconds) ||
                          PoleClosed(knobs, Relay::Phase2, phase, nowSeconds);
    int32_t current = 0;
    for (int32_t l = 0; l < int32_t(Load::kCount); ++l) {
      const Load load = Load(l);
      // Each load hangs behind the relay of its number; all but the heater behind a phase relay as well.
      if (!PoleClosed(knobs, Relay(l), phase, nowSeconds) || (load != Load::Heater && !phaseBus)) continue;
      if (!supplied || Is(knobs.loadPhaseOpen, load, phase)) continue;
      const double percent = knobs.Currents(load)[size_t(phase - 1)] * (Is(knobs.loadPhaseWeak, load, phase) ? 0.5 : 1.0);
      // Each load is rounded before it is added. A weak heater on phase 3 draws 103 % × 0.5 = 51.5
      // % of 307, which gives 158.
      current += Percent(NominalCurrent(knobs, load, phase), percent);
    }
    // The sum is kept here without noise floor or cap, so the zero current below comes from what
    // the loads draw and not from the limited readings.
    currents[size_t(phase - 1)] = current;
    analog[size_t(MUX1_0 + phase - 1)] = Capped(std::max(current, raw::kNoCurrent));
    // At 98.9 % a unit's 915 reads 905. A blown fuse gives a plain 0, with no noise floor as the
    // currents have. The cap matters because the supply knob accepts up to 1000 %.
    analog[size_t(MUX1_4 + phase - 1)] = supplied ? Capped(Percent(voltage, knobs.supply[size_t(phase - 1)])) : 0;
  }
  // What the phase currents leave over: the magnitude of their sum as phasors 120 degrees apart.
  const double a = currents[0], b = currents[1], c = currents[2];
  // A healthy heater alone draws 307, 298 and 316, which leaves the square root of 243, about
  // 15.6, so the channel reads 16 without a leak. Equal currents cancel to 0.
  const double unbalance = std::sqrt(std::max(0.0, a * a + b * b + c * c - a * b - b * c - a * c));
  // Converts millivolts to steps: 100 mV is 20.46. The leak is added to the magnitude as a plain
  // number, and only the total is rounded.
  const double leak = knobs.zeroLeakMilliVolts * 1023.0 / 5000.0;
  analog[MUX1_3] = Capped(std::max(int32_t(std::lround(unbalance + leak)), raw::kNoCurrent));
}

// ---------------------------------------------------------------------------------------------------------------
// Knobs in their text form

namespace {

// The order must follow the Relay enum, since a position found here is cast to Relay. The four
// loads come first in the same order, so the same table serves for Load.
constexpr const char* kRelayNames[size_t(Relay::kCount)] = {"heater",    "evap-high", "evap-low",
                                                             "condensor", "phase-2",   "phase-1"};

}  // namespace

const char* RelayName(Relay relay) { return kRelayNames[size_t(relay)]; }

namespace {

// The count limits which names are known: with the number of loads, phase-2 and phase-1 are
// refused.
std::optional<int32_t> NameIndex(const std::string& name, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (name == kRelayNames[i]) return int32_t(i);
  return std::nullopt;
}

std::optional<double> Number(const std::string& text, double lo, double hi) {
  // The C library's number parse follows the locale: a knob reads the same under every LC_NUMERIC.
  double v = 0.0;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, v);
  // The whole text must be one number, so "5V" fails on the leftover character. Infinity and NaN
  // can be parsed but are refused here; both bounds are themselves allowed.
  if (text.empty() || ec != std::errc() || end != last || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
  return v;
}

// Empty parts are kept, so "1,,3" gives three parts and fails later on the empty one, and an empty
// text gives one empty part.
std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(by, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Needs exactly N numbers, all in range. They are gathered aside and copied at the end, so a bad
// third value does not leave the knob half changed.
template <size_t N>
bool Numbers(const std::string& text, double lo, double hi, std::array<double, N>& out) {
  const std::vector<std::string> parts = Split(text, ',');
  if (parts.size() != N) return false;
  std::array<double, N> values{};
  for (size_t i = 0; i < N; ++i) {
    const std::optional<double> v = Number(parts[i], lo, hi);
    if (!v) return false;
    values[i] = *v;
  }
  out = values;
  return true;
}

// "NAME:PHASE" with NAME among the first `count` relay names.
std::optional<std::pair<int32_t, int32_t>> NamePhase(const std::string& text, size_t count) {
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.size() != 2) return std::nullopt;
  const std::optional<int32_t> index = NameIndex(parts[0], count);
  const std::optional<double> phase = Number(parts[1], 1, 3);
  // The range check alone would let 1.5 through; a phase has to be whole. "heater:2" gives the
  // pair 0 and 2.
  if (!index || !phase || *phase != std::floor(*phase)) return std::nullopt;
  return std::pair<int32_t, int32_t>{*index, int32_t(*phase)};
}

}  // namespace

bool SetPowerKnob(PowerKnobs& knobs, const std::string& setting, std::string& error) {
  const size_t eq = setting.find('=');
  const std::string name = setting.substr(0, eq);
  const std::string value = eq == std::string::npos ? std::string() : setting.substr(eq + 1);
  error.clear();
  bool ok = eq != std::string::npos;
  constexpr size_t kLoads = size_t(Load::kCount);
  constexpr size_t kRelays = size_t(Relay::kCount);
  // A setting without '=' skips the name lookup, so it ends as a bad value and not as an unknown
  // knob.
  if (!ok) {
  } else if (name == "unit") {
    const char* names[] = {"standard", "superfreezer-old", "superfreezer-new", "vfd"};
    ok = false;
    // The comma keeps both assignments under the condition, and the position in the list becomes
    // the enum value, so the names must stay in the order of UnitKind.
    for (int32_t i = 0; i < 4; ++i)
      if (value == names[i]) knobs.unit = UnitKind(i), ok = true;
  } else if (name == "site") {
    const char* names[] = {"unit", "bench-new", "bench-old"};
    ok = false;
    for (int32_t i = 0; i < 3; ++i)
      if (value == names[i]) knobs.site = PowerSite(i), ok = true;
  } else if (name == "supply") {
    ok = Numbers(value, 0.0, 1000.0, knobs.supply);
  } else if (name.rfind("current.", 0) == 0) {
    const std::optional<int32_t> load = NameIndex(name.substr(8), kLoads);
    // The name is tested first, so the index is used only when it exists. An unknown load after
    // the prefix counts as a bad value.
    ok = load && Numbers(value, 0.0, 10000.0, knobs.loads[size_t(*load)]);
  } else if (name == "phase-relay-delay") {
    ok = Numbers(value, 0.0, 1e6, knobs.phaseRelayDelay);
  } else if (name.rfind("open-delay.", 0) == 0) {
    const std::optional<int32_t> relay = NameIndex(name.substr(11), kRelays);
    const std::optional<double> seconds = Number(value, 0.0, 1e6);
    ok = relay && seconds;
    if (ok) knobs.openDelay[size_t(*relay)] = *seconds;
  } else if (name.rfind("relay.", 0) == 0) {
    const std::optional<int32_t> relay = NameIndex(name.substr(6), kRelays);
    ok = relay && (value == "never" || value == "welded" || value == "ok");
    if (ok)
      knobs.relays[size_t(*relay)] = value == "never"    ? RelayFault::NeverCloses
                                     : value == "welded" ? RelayFault::WeldedClosed
                                                         : RelayFault::None;
  } else if (name == "pole-welded") {
    const auto pole = NamePhase(value, kRelays);
    ok = pole.has_value();
    if (ok) knobs.poleWelded = RelayPole{Relay(pole->first), pole->second};
  } else if (name == "open" || name == "weak") {
    const auto phase = NamePhase(value, kLoads);
    ok = phase.has_value();
    // Each of the two knobs holds a single load and phase, so a later setting replaces the earlier
    // one.
    if (ok) (name == "open" ? knobs.loadPhaseOpen : knobs.loadPhaseWeak) = LoadPhase{Load(phase->first), phase->second};
  } else if (name == "fuse-blown") {
    const std::optional<double> phase = Number(value, 1, 3);
    ok = phase && *phase == std::floor(*phase);
    if (ok) knobs.fuseBlown = int32_t(*phase);
  } else if (name == "zero-leak") {
    const std::optional<double> mv = Number(value, 0.0, 5000.0);
    ok = mv.has_value();
    if (ok) knobs.zeroLeakMilliVolts = *mv;
  } else if (name == "evap-low-fans-missing") {
    ok = value == "0" || value == "1";
    if (ok) knobs.evapLowFansMissing = value == "1";
  } else {
    error = "unknown knob '" + name + "'";
    return false;
  }
  // Reached by every known name. On failure the knobs are unchanged and the message quotes the
  // whole setting.
  if (!ok) error = "bad value in '" + setting + "'";
  return ok;
}

}  // namespace TestKit
