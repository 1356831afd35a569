// The relay board fixture's power side as hardware in time: the three supply phases behind their fuses, the
// relays and the loads behind them, on the process clock (a virtual clock in tests). A relay's coil follows its
// output whenever the output changes, whether or not the controller is asked for a reading meanwhile; its
// contact closes a set time after the coil was energised (the phase relays take seconds, the others close at
// once) and opens a set time after the coil was released (at once unless a relay is slow to let go). The heater
// (K3, B0) hangs on the supply directly; the CONDENSOR (K4, B3) and the evaporator fans (EVAP-HIGH K6 on B1,
// EVAP-LOW K5 on B2) draw current only while a phase relay (PHASE-1 on B5, PHASE-2 on B4) is closed. Every contact
// has one pole per phase. The three phases are distinct: each phase has its own supply voltage, and each load draws
// its own current on each phase (a healthy kit is slightly unbalanced, so no two phases read alike). A phase's
// current is the sum of what the loads draw on it, never below the sensor's noise; the zero current is what the
// three phase currents leave over (their sum as phasors 120 degrees apart, zero for equal currents) plus any leak
// to earth, never below the noise either.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace TestKit {

enum class UnitKind {
  Standard,          // standard evaporator, not a 'Super Freezer' unit
  SuperFreezerOld,   // 'Super Freezer' unit, heater on the board (heater currents measurable)
  SuperFreezerNew,   // 'Super Freezer' unit, heater behind an external contactor (heater currents low)
  VfdEvaporator      // VFD evaporator: low EVAP-HIGH and EVAP-LOW currents
};

// Where the relay board sits: in a unit, or on the bench with a new-type or an old-type board.
enum class PowerSite { Unit, BenchNewBoard, BenchOldBoard };

// The relays of the power side.
enum class Relay : int32_t { Heater, EvapHigh, EvapLow, Condensor, Phase2, Phase1, kCount };
// The loads; each hangs behind the relay of the same number.
enum class Load : int32_t { Heater, EvapHigh, EvapLow, Condensor, kCount };

enum class RelayFault {
  None,
  NeverCloses,   // the contact stays open whatever the coil (a burnt coil, a broken contact)
  WeldedClosed,  // the contact stays closed whatever the coil
};

// One phase of one load.
struct LoadPhase {
  Load load;
  int32_t phase;  // 1..3
};

// One pole (phase 1..3) of a relay's contact.
struct RelayPole {
  Relay relay;
  int32_t phase;  // 1..3
};

// Phases 1, 2, 3 in per cent of a nominal value.
using PhasePercent = std::array<double, 3>;

struct PowerKnobs {
  UnitKind unit = UnitKind::Standard;
  PowerSite site = PowerSite::Unit;
  std::array<double, 2> phaseRelayDelay{8.0, 8.0};  // seconds from coil on to contact closed, relay 1 and 2
  std::array<RelayFault, size_t(Relay::kCount)> relays{};
  std::optional<LoadPhase> loadPhaseOpen;  // that phase of the load draws nothing (a broken wire or element)
  // That phase of the load draws half its current (a worn contact, a weak element): unequal phase currents.
  std::optional<LoadPhase> loadPhaseWeak;
  std::optional<int32_t> fuseBlown;  // phase 1..3: no voltage, and no load draws current on it
  // Each phase's supply voltage in per cent of the site's nominal voltage (a low or a high phase, an unbalance).
  PhasePercent supply{100.0, 98.9, 101.1};
  // Each load's current on each phase in per cent of the load's nominal current (in the order of Load).
  std::array<PhasePercent, size_t(Load::kCount)> loads{PhasePercent{100.0, 97.0, 103.0},   // heater
                                                       PhasePercent{104.0, 100.0, 96.0},   // EVAP-HIGH
                                                       PhasePercent{96.0, 104.0, 100.0},   // EVAP-LOW
                                                       PhasePercent{100.0, 96.0, 104.0}};  // CONDENSOR
  // Seconds from coil released to contact open, per relay (in the order of Relay): a relay that opens late.
  std::array<double, size_t(Relay::kCount)> openDelay{};
  std::optional<RelayPole> poleWelded;  // that pole stays closed whatever the coil: its phase of the load draws
  double zeroLeakMilliVolts = 0.0;      // a leak to earth that the zero current sensor sees besides the phases
  bool evapLowFansMissing = false;   // the unit's EVAP-LOW fans draw nothing (as a deep-freeze unit's)
  bool hi0Stuck = false;             // the WATER-COOLED input reads active whatever the outputs
  bool klixonDead = false;           // COMP_KLIXON (D0) never follows the compressor

  RelayFault& Fault(Relay relay) { return relays[size_t(relay)]; }
  RelayFault Fault(Relay relay) const { return relays[size_t(relay)]; }
  PhasePercent& Currents(Load load) { return loads[size_t(load)]; }
  const PhasePercent& Currents(Load load) const { return loads[size_t(load)]; }
};

// Sets a knob of the power side from its text form NAME=VALUE (kelbus-sim's --kit option); false with a reason in
// `error` when the name or the value is not one of these:
//   unit=standard|superfreezer-old|superfreezer-new|vfd     site=unit|bench-new|bench-old
//   supply=P1,P2,P3 (per cent)      current.LOAD=P1,P2,P3 (per cent of the load's nominal current)
//   phase-relay-delay=S1,S2 (seconds to close)       open-delay.RELAY=S (seconds to open after release)
//   relay.RELAY=never|welded|ok      pole-welded=RELAY:PHASE      fuse-blown=PHASE      zero-leak=MV
//   open=LOAD:PHASE            weak=LOAD:PHASE              evap-low-fans-missing=0|1
// RELAY is heater, evap-high, evap-low, condensor, phase-2 or phase-1; LOAD one of the first four.
bool SetPowerKnob(PowerKnobs& knobs, const std::string& setting, std::string& error);

// Raw values (5000 mV over 1023 steps) of the power side.
namespace raw {
constexpr int32_t kPhaseVoltageUnit = 915;      // 4472 mV
constexpr int32_t kPhaseVoltageBenchNew = 847;  // 4140 mV
constexpr int32_t kPhaseVoltageBenchOld = 138;  // 674 mV
constexpr int32_t kNoCurrent = 2;               // 10 mV: the sensor's noise
constexpr int32_t kHeaterCurrent = 307;         // 1500 mV per phase
constexpr int32_t kLoadCurrent = 51;            // 249 mV per phase: condenser and evaporator fans
// Small loads draw unequal currents per phase (phases 1, 2, 3; the load's shares apply on top): a VFD evaporator's
// fans through the drive's rectifier (54, 63, 44 mV), the heater of a new 'Super Freezer' unit, which the board
// only switches through an external contactor (83, 93, 73 mV: below 102 mV on every phase).
constexpr std::array<int32_t, 3> kVfdFanCurrent{11, 13, 9};
constexpr std::array<int32_t, 3> kContactorCurrent{17, 19, 15};
// The converter's full scale (5000 mV): no reading goes beyond it.
constexpr int32_t kFullScale = 1023;
}  // namespace raw

// The relay's name in the knobs' text form ("heater", ... "phase-1").
const char* RelayName(Relay relay);
// Seconds from coil energised to contact closed, and from coil released to contact open.
double CloseDelay(const PowerKnobs& knobs, Relay relay);
double OpenDelay(const PowerKnobs& knobs, Relay relay);
// The output (in the order of TestKit::Output) that drives the relay's coil.
int32_t CoilOutput(Relay relay);

// The coils' switching history and what the contacts and sensors show at a time.
class PowerSide {
 public:
  // The coils follow the outputs (`on` in the order of TestKit::Output) from `nowSeconds` on; a coil that stays
  // energised keeps its start.
  void Drive(const std::array<bool, 18>& on, double nowSeconds);
  // Whether the relay's contact is closed at `nowSeconds` (all three poles; a welded pole aside).
  bool Closed(const PowerKnobs& knobs, Relay relay, double nowSeconds) const;
  // Whether the relay's pole of a phase (1..3) is closed at `nowSeconds`.
  bool PoleClosed(const PowerKnobs& knobs, Relay relay, int32_t phase, double nowSeconds) const;
  // Channels 14 to 20 (phase currents, zero current, phase voltages) at `nowSeconds`.
  void Measure(const PowerKnobs& knobs, double nowSeconds, std::array<int32_t, 26>& analog) const;

 private:
  // A coil's last energised period: from `since` until `released` (none while it is still energised).
  struct Period {
    double since = 0.0;
    std::optional<double> released;
  };
  std::array<std::optional<Period>, size_t(Relay::kCount)> coil_{};
};

}  // namespace TestKit
