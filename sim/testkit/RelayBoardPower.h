// The relay board fixture's power side: the phase voltages at the board and the phase and zero currents of the
// loads behind the high-power relays, on the process clock (a virtual clock in tests). Phase relays 1 (B5) and
// 2 (B4) close a set time after their output was first seen on and open at once when it is seen off; the
// CONDENSOR (B3) and the evaporator fans (B1 high, B2 low) draw current only through a closed phase relay, the
// heater (B0) always.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace TestKit {

enum class UnitKind {
  Standard,          // standard evaporator, not a 'Super Freezer' unit
  SuperFreezerOld,   // 'Super Freezer' unit, heater on the board (heater currents measurable)
  SuperFreezerNew,   // 'Super Freezer' unit, heater behind an external contactor (heater currents low)
  VfdEvaporator      // VFD evaporator: low EVAP-HIGH and EVAP-LOW currents
};

// Where the relay board sits: in a unit, or on the bench with a new-type or an old-type board.
enum class PowerSite { Unit, BenchNewBoard, BenchOldBoard };

struct PowerKnobs {
  UnitKind unit = UnitKind::Standard;
  PowerSite site = PowerSite::Unit;
  std::array<double, 2> phaseRelayDelay{8.0, 8.0};  // seconds from output on to contact closed, relay 1 and 2
  bool condensorDead = false;
  bool heaterDead = false;
  bool evapLowDead = false;
  std::optional<int32_t> fuseBlown;  // phase 1..3 reads no voltage
  bool hi0Stuck = false;             // the WATER-COOLED input reads active whatever the outputs
  bool klixonDead = false;           // COMP_KLIXON (D0) never follows the compressor
};

// Raw values (5000 mV over 1023 steps) of the power side.
namespace raw {
constexpr int32_t kPhaseVoltageUnit = 915;      // 4472 mV
constexpr int32_t kPhaseVoltageBenchNew = 847;  // 4140 mV
constexpr int32_t kPhaseVoltageBenchOld = 138;  // 674 mV
constexpr int32_t kNoCurrent = 2;               // 10 mV
constexpr int32_t kLoadCurrent = 51;            // 249 mV
constexpr int32_t kLowCurrent = 10;             // 49 mV
}  // namespace raw

// The phase relays' switching state between replies.
class PowerSide {
 public:
  // Channels 14 to 20 from the outputs seen now (`on` in the order of TestKit::Output), at `nowSeconds`.
  void Compute(const PowerKnobs& knobs, const std::array<bool, 18>& on, double nowSeconds,
               std::array<int32_t, 26>& analog);
  // Whether phase relay 1 or 2 was closed at the last computation.
  bool Closed(int32_t relay) const { return closed_[size_t(relay - 1)]; }

 private:
  std::array<std::optional<double>, 2> onSince_{};
  std::array<bool, 2> closed_{};
};

}  // namespace TestKit
