// The relay board fixture's power side: relays in time, per-phase voltages and currents, and the hardware faults.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <initializer_list>
#include <optional>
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

// The outputs on, the knobs, and what the three phases and the zero current read (once every relay is closed).
struct MeasureCase {
  const char* name;
  std::function<void(PowerKnobs&)> knob;
  std::array<bool, 18> on;
  std::array<int32_t, 3> currents;
  std::array<int32_t, 3> voltages;
  std::optional<int32_t> zero = std::nullopt;
};

void RunMeasureCases(const std::vector<MeasureCase>& cases, bool equalPhases) {
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    PowerKnobs knobs;
    if (equalPhases) {
      knobs.supply = {100.0, 100.0, 100.0};
      knobs.loads.fill({100.0, 100.0, 100.0});
    }
    c.knob(knobs);
    knobs.phaseRelayDelay = {0.0, 0.0};  // closed as soon as driven
    PowerSide side;
    side.Drive(c.on, 1.0);
    std::array<int32_t, 26> a{};
    side.Measure(knobs, 1.0, a);
    EXPECT_EQ(Currents(a), c.currents);
    EXPECT_EQ(Voltages(a), c.voltages);
    if (c.zero) {
      EXPECT_EQ(a[MUX1_3], *c.zero);
    }
  }
}

// Equal phases: the sums of the loads, the sites and the faults.
TEST(RelayBoardPower, PhaseVoltagesAndCurrentsPerLoadSiteAndFault) {
  using Case = MeasureCase;
  const int32_t u = raw::kPhaseVoltageUnit, n = raw::kNoCurrent, h = raw::kHeaterCurrent, l = raw::kLoadCurrent;
  const std::vector<Case> cases{
      {"no load", [](PowerKnobs&) {}, On({B5, B4}), {n, n, n}, {u, u, u}},
      {"heater, no phase relay needed", [](PowerKnobs&) {}, On({B0, B7}), {h, h, h}, {u, u, u}},
      {"CONDENSOR without a phase relay", [](PowerKnobs&) {}, On({B3}), {n, n, n}, {u, u, u}},
      {"CONDENSOR through phase relay 2", [](PowerKnobs&) {}, On({B3, B4}), {l, l, l}, {u, u, u}},
      {"EVAP-HIGH through phase relay 1", [](PowerKnobs&) {}, On({B1, B5}), {l, l, l}, {u, u, u}},
      {"two loads add up", [](PowerKnobs&) {}, On({B0, B2, B4}), {h + l, h + l, h + l}, {u, u, u}},
      {"heater of a new 'Super Freezer'", [](PowerKnobs& k) { k.unit = UnitKind::SuperFreezerNew; }, On({B0}),
       {17, 19, 15}, {u, u, u}},
      {"VFD EVAP-LOW", [](PowerKnobs& k) { k.unit = UnitKind::VfdEvaporator; }, On({B2, B4}), {11, 13, 9},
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
       {h, (h + 1) / 2, h}, {u, u, u}},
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
  RunMeasureCases(cases, true);
}

// The three phases are distinct: each its own supply voltage and, per load, its own current (a healthy kit reads
// no two phases alike); the zero current is what the phase currents leave over, plus a leak.
TEST(RelayBoardPower, DistinctPhasesAndTheZeroCurrentFollowingTheLoads) {
  using Case = MeasureCase;
  const int32_t n = raw::kNoCurrent;
  const auto equal = [](PowerKnobs& k) { k.loads.fill({100.0, 100.0, 100.0}); };
  const std::vector<Case> cases{
      {"healthy, no load", [](PowerKnobs&) {}, On({}), {n, n, n}, {915, 905, 925}, n},
      {"healthy heater", [](PowerKnobs&) {}, On({B0}), {307, 298, 316}, {915, 905, 925}, 16},
      {"healthy CONDENSOR", [](PowerKnobs&) {}, On({B3, B4}), {51, 49, 53}, {915, 905, 925}, 3},
      {"healthy EVAP-HIGH", [](PowerKnobs&) {}, On({B1, B5}), {53, 51, 49}, {915, 905, 925}, 3},
      {"healthy EVAP-LOW", [](PowerKnobs&) {}, On({B2, B5}), {49, 53, 51}, {915, 905, 925}, 3},
      {"one phase low, one high beyond full scale", [](PowerKnobs& k) { k.supply = {60.0, 100.0, 140.0}; }, On({}),
       {n, n, n}, {549, 915, raw::kFullScale}, n},
      {"a heater phase beyond full scale", [](PowerKnobs& k) { k.Currents(Load::Heater)[0] = 400.0; }, On({B0}),
       {raw::kFullScale, 298, 316}, {915, 905, 925}},
      // Small loads differ per phase too, with the healthy shares on top.
      {"healthy heater of a new 'Super Freezer'", [](PowerKnobs& k) { k.unit = UnitKind::SuperFreezerNew; }, On({B0}),
       {17, 18, 15}, {915, 905, 925}},
      {"healthy VFD EVAP-HIGH", [](PowerKnobs& k) { k.unit = UnitKind::VfdEvaporator; }, On({B1, B4}), {11, 13, 9},
       {915, 905, 925}},
      {"healthy VFD EVAP-LOW", [](PowerKnobs& k) { k.unit = UnitKind::VfdEvaporator; }, On({B2, B4}), {11, 14, 9},
       {915, 905, 925}},
      {"equal heater: nothing left over", equal, On({B0}), {307, 307, 307}, {915, 905, 925}, n},
      {"equal heater, phase 2 at 150 %",
       [&](PowerKnobs& k) {
         equal(k);
         k.Currents(Load::Heater)[1] = 150.0;
       },
       On({B0}), {307, 461, 307}, {915, 905, 925}, 154},
      {"equal heater, phase 3 open",
       [&](PowerKnobs& k) {
         equal(k);
         k.loadPhaseOpen = LoadPhase{Load::Heater, 3};
       },
       On({B0}), {307, 307, n}, {915, 905, 925}, 307},
      {"a leak of 100 mV, no load", [](PowerKnobs& k) { k.zeroLeakMilliVolts = 100.0; }, On({}), {n, n, n},
       {915, 905, 925}, 20},
      {"a leak of 100 mV, equal heater",
       [&](PowerKnobs& k) {
         equal(k);
         k.zeroLeakMilliVolts = 100.0;
       },
       On({B0}), {307, 307, 307}, {915, 905, 925}, 20},
      // One welded pole: that phase of the load draws with the coil off.
      {"heater pole 2 welded", [](PowerKnobs& k) { k.poleWelded = RelayPole{Relay::Heater, 2}; }, On({}),
       {n, 298, n}, {915, 905, 925}, 298},
      {"phase relay 1 pole 3 welded, CONDENSOR on",
       [](PowerKnobs& k) { k.poleWelded = RelayPole{Relay::Phase1, 3}; }, On({B3}), {n, n, 53}, {915, 905, 925}, 53},
  };
  RunMeasureCases(cases, false);
}

// A relay that opens late stays closed for its open delay after the coil is released, if it had closed.
TEST(RelayBoardPower, ARelayThatOpensLate) {
  PowerKnobs knobs;
  knobs.openDelay[size_t(Relay::Condensor)] = 3.0;
  knobs.openDelay[size_t(Relay::Phase1)] = 5.0;
  PowerSide side;
  side.Drive(On({B3, B5}), 10.0);
  side.Drive(On({}), 12.0);  // phase relay 1 had not closed yet (8 s): it stays open
  for (const auto& [at, condensor] : {std::pair{12.0, true}, {14.99, true}, {15.0, false}}) {
    EXPECT_EQ(side.Closed(knobs, Relay::Condensor, at), condensor) << at;
    EXPECT_FALSE(side.Closed(knobs, Relay::Phase1, at)) << at;
  }
  side.Drive(On({B5}), 20.0);
  side.Drive(On({}), 29.0);
  EXPECT_TRUE(side.Closed(knobs, Relay::Phase1, 33.99));
  EXPECT_FALSE(side.Closed(knobs, Relay::Phase1, 34.0));
}

// The knobs in their text form, as kelbus-sim --kit takes them.
TEST(RelayBoardPower, KnobsInTheirTextForm) {
  PowerKnobs k;
  std::string error;
  for (const char* setting :
       {"supply=100,60,140", "current.evap-low=0,0,100", "relay.condensor=welded", "relay.heater=never",
        "pole-welded=phase-1:3", "open-delay.phase-2=9.5", "phase-relay-delay=4,15", "open=condensor:1",
        "weak=heater:2", "fuse-blown=2", "zero-leak=60", "unit=vfd", "site=bench-old", "evap-low-fans-missing=1"})
    EXPECT_TRUE(SetPowerKnob(k, setting, error)) << setting << ": " << error;
  EXPECT_EQ(k.supply, (PhasePercent{100.0, 60.0, 140.0}));
  EXPECT_EQ(k.Currents(Load::EvapLow), (PhasePercent{0.0, 0.0, 100.0}));
  EXPECT_EQ(k.Fault(Relay::Condensor), RelayFault::WeldedClosed);
  EXPECT_EQ(k.Fault(Relay::Heater), RelayFault::NeverCloses);
  ASSERT_TRUE(k.poleWelded);
  EXPECT_EQ(k.poleWelded->relay, Relay::Phase1);
  EXPECT_EQ(k.poleWelded->phase, 3);
  EXPECT_EQ(k.openDelay[size_t(Relay::Phase2)], 9.5);
  EXPECT_EQ(k.phaseRelayDelay, (std::array<double, 2>{4.0, 15.0}));
  ASSERT_TRUE(k.loadPhaseOpen && k.loadPhaseWeak);
  EXPECT_EQ(k.loadPhaseOpen->load, Load::Condensor);
  EXPECT_EQ(k.loadPhaseWeak->phase, 2);
  EXPECT_EQ(k.fuseBlown, 2);
  EXPECT_EQ(k.zeroLeakMilliVolts, 60.0);
  EXPECT_EQ(k.unit, UnitKind::VfdEvaporator);
  EXPECT_EQ(k.site, PowerSite::BenchOldBoard);
  EXPECT_TRUE(k.evapLowFansMissing);
  const PowerKnobs before = k;
  for (const char* bad : {"supply", "supply=100,100", "supply=100,100,x", "current.fan=1,2,3", "relay.heater=stuck",
                          "pole-welded=heater:4", "pole-welded=heater", "fuse-blown=1.5", "zero-leak=-1",
                          "unit=mini", "nonsense=1", "open-delay.phase-3=1"}) {
    EXPECT_FALSE(SetPowerKnob(k, bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_EQ(k.supply, before.supply);
  EXPECT_EQ(k.fuseBlown, before.fuseBlown);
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
