// The relay board fixture's power side: relays in time, per-phase voltages and currents, and the hardware faults.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

#include "sim/testkit/RelayBoardPower.h"
#include "sim/testkit/TestKit.h"
#include "tester/common/TesterTime.h"
#include "tester/testsupport/SimBench.h"

namespace {

using namespace TestKit;

std::array<bool, 18> On(std::initializer_list<Output> outputs) {
  std::array<bool, 18> on{};
  for (Output o : outputs) on[size_t(o)] = true;
  return on;
}

std::array<int32_t, 3> Currents(const std::array<int32_t, 26>& a) { return {a[MUX1_0], a[MUX1_1], a[MUX1_2]}; }
std::array<int32_t, 3> Voltages(const std::array<int32_t, 26>& a) { return {a[MUX1_4], a[MUX1_5], a[MUX1_6]}; }

TEST(RelayBoardPower, RelaysFollowTheOutputsInTimeWhetherOrNotAnythingIsMeasured) {
  PowerKnobs knobs;
  knobs.phaseRelayDelay = {8.0, 4.0};
  PowerSide side;
  // The coils are driven at these times; the contacts are looked at only at the end of each row.
  struct Step {
    double driven;
    std::array<bool, 18> on;
    double lookedAt;
    bool phase1, phase2, condensor;
  };
  for (const Step& s : {Step{100.0, On({B3, B5}), 107.9, false, false, true},
                        Step{107.95, On({B3, B5}), 108.0, true, false, true},  // still the start at 100
                        Step{109.0, On({B3}), 109.0, false, false, true},      // opens at once
                        Step{110.0, On({B5}), 117.0, false, false, false},     // starts over at 110
                        Step{118.0, On({B5}), 118.0, true, false, false},
                        // Off for 5 s and on again with no reading in between: the delay starts again.
                        Step{119.0, On({}), 119.0, false, false, false},
                        Step{124.0, On({B3, B4}), 127.9, false, false, true},
                        Step{128.0, On({B3, B4}), 128.0, false, true, true}}) {
    side.Drive(s.on, s.driven);
    EXPECT_EQ(side.Closed(knobs, Relay::Phase1, s.lookedAt), s.phase1) << s.lookedAt;
    EXPECT_EQ(side.Closed(knobs, Relay::Phase2, s.lookedAt), s.phase2) << s.lookedAt;
    EXPECT_EQ(side.Closed(knobs, Relay::Condensor, s.lookedAt), s.condensor) << s.lookedAt;
  }
  // A welded relay is closed and a dead one open whatever their coils.
  knobs.Fault(Relay::Phase2) = RelayFault::NeverCloses;
  knobs.Fault(Relay::Heater) = RelayFault::WeldedClosed;
  EXPECT_FALSE(side.Closed(knobs, Relay::Phase2, 200.0));
  EXPECT_TRUE(side.Closed(knobs, Relay::Heater, 200.0));
}

TEST(RelayBoardPower, PhaseVoltagesAndCurrentsPerLoadSiteAndFault) {
  struct Case {
    const char* name;
    std::function<void(PowerKnobs&)> knob;
    std::array<bool, 18> on;
    std::array<int32_t, 3> currents;
    std::array<int32_t, 3> voltages;
  };
  const int32_t u = raw::kPhaseVoltageUnit, n = raw::kNoCurrent, h = raw::kHeaterCurrent, l = raw::kLoadCurrent,
                low = raw::kLowCurrent;
  const std::vector<Case> cases{
      {"no load", [](PowerKnobs&) {}, On({B5, B4}), {n, n, n}, {u, u, u}},
      {"heater, no phase relay needed", [](PowerKnobs&) {}, On({B0, B7}), {h, h, h}, {u, u, u}},
      {"CONDENSOR without a phase relay", [](PowerKnobs&) {}, On({B3}), {n, n, n}, {u, u, u}},
      {"CONDENSOR through phase relay 2", [](PowerKnobs&) {}, On({B3, B4}), {l, l, l}, {u, u, u}},
      {"EVAP-HIGH through phase relay 1", [](PowerKnobs&) {}, On({B1, B5}), {l, l, l}, {u, u, u}},
      {"two loads add up", [](PowerKnobs&) {}, On({B0, B2, B4}), {h + l, h + l, h + l}, {u, u, u}},
      {"heater of a new 'Super Freezer'", [](PowerKnobs& k) { k.unit = UnitKind::SuperFreezerNew; }, On({B0}),
       {low, low, low}, {u, u, u}},
      {"VFD EVAP-LOW", [](PowerKnobs& k) { k.unit = UnitKind::VfdEvaporator; }, On({B2, B4}), {low, low, low},
       {u, u, u}},
      {"EVAP-LOW fans missing", [](PowerKnobs& k) { k.evapLowFansMissing = true; }, On({B2, B4}), {n, n, n},
       {u, u, u}},
      {"heater relay never closes", [](PowerKnobs& k) { k.Fault(Relay::Heater) = RelayFault::NeverCloses; },
       On({B0}), {n, n, n}, {u, u, u}},
      {"CONDENSOR welded, phase relay 2 on",
       [](PowerKnobs& k) { k.Fault(Relay::Condensor) = RelayFault::WeldedClosed; },
       On({B4}), {l, l, l}, {u, u, u}},
      {"phase relay 1 welded", [](PowerKnobs& k) { k.Fault(Relay::Phase1) = RelayFault::WeldedClosed; }, On({B3}),
       {l, l, l}, {u, u, u}},
      {"phase relay 2 never closes", [](PowerKnobs& k) { k.Fault(Relay::Phase2) = RelayFault::NeverCloses; },
       On({B3, B4}), {n, n, n}, {u, u, u}},
      {"heater phase 3 open", [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::Heater, 3}; }, On({B0}),
       {h, h, n}, {u, u, u}},
      {"heater phase 2 weak", [](PowerKnobs& k) { k.loadPhaseWeak = LoadPhase{Load::Heater, 2}; }, On({B0}),
       {h, h / 2, h}, {u, u, u}},
      {"CONDENSOR phase 1 open, heater on", [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::Condensor, 1}; },
       On({B0, B3, B5}), {h, h + l, h + l}, {u, u, u}},
      {"fuse 2 blown: voltage and currents", [](PowerKnobs& k) { k.fuseBlown = 2; }, On({B0, B3, B4}),
       {h + l, n, h + l}, {u, 0, u}},
      {"bench, new board", [](PowerKnobs& k) { k.site = PowerSite::BenchNewBoard; }, On({}), {n, n, n},
       {raw::kPhaseVoltageBenchNew, raw::kPhaseVoltageBenchNew, raw::kPhaseVoltageBenchNew}},
      {"bench, old board, fuse 3 blown",
       [](PowerKnobs& k) {
         k.site = PowerSite::BenchOldBoard;
         k.fuseBlown = 3;
       },
       On({B0}), {h, h, n}, {raw::kPhaseVoltageBenchOld, raw::kPhaseVoltageBenchOld, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PowerKnobs knobs;
    c.knob(knobs);
    knobs.phaseRelayDelay = {0.0, 0.0};  // closed as soon as driven
    PowerSide side;
    side.Drive(c.on, 1.0);
    std::array<int32_t, 26> a{};
    side.Measure(knobs, 1.0, a);
    EXPECT_EQ(Currents(a), c.currents);
    EXPECT_EQ(Voltages(a), c.voltages);
    EXPECT_EQ(a[MUX1_3], raw::kNoCurrent);
  }
}

// Through the controller: outputs switched off and on again between two readings restart the phase relay's delay,
// and what an operator watching the board sees follows the clock.
TEST(RelayBoardPower, TheKitSeesEveryOutputChangeOnTheControllersClock) {
  RZ5KTest::testsupport::SimBench bench(2);
  bench.ctl.Identify(HealthyIdentity(2));
  Kit kit(Fixture::RelayBoard);
  kit.Install(bench.ctl);
  const auto set = [&](std::initializer_list<Output> on) {
    for (int32_t o = 0; o < kOutputCount; ++o) bench.tlg.Tlg_DigitalOutExternal_Value_(o, false);
    for (Output o : on) bench.tlg.Tlg_DigitalOutExternal_Value_(o, true);
    ASSERT_EQ(bench.tlg.Tlg_DigitalOutExternal_Command_(), 0);
  };
  const auto phase1 = [&] {
    EXPECT_EQ(bench.tlg.Tlg_AnalogInput_Query_(false), 0);
    return bench.tlg.Tlg_AnalogInput_Value_(14, 2);
  };
  set({B3, B5});
  RZ5KTest::Delay(9.0);
  EXPECT_GT(phase1(), 200);
  EXPECT_TRUE(kit.RelayClosed(Relay::Phase1));
  set({});
  EXPECT_FALSE(kit.RelayClosed(Relay::Phase1));  // opens at once
  RZ5KTest::Delay(5.0);
  set({B3, B5});  // no reading while the outputs were off
  RZ5KTest::Delay(6.0);
  EXPECT_LT(phase1(), 50);  // 6 s after switching on again: still open
  EXPECT_FALSE(kit.RelayClosed(Relay::Phase1));
  RZ5KTest::Delay(2.5);
  EXPECT_GT(phase1(), 200);
}

}  // namespace
