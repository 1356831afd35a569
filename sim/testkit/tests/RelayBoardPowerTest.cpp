// The relay board fixture's power side: phase relay timing and which loads draw current.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "sim/testkit/RelayBoardPower.h"
#include "sim/testkit/TestKit.h"

namespace {

using namespace TestKit;

std::array<bool, 18> On(std::initializer_list<Output> outputs) {
  std::array<bool, 18> on{};
  for (Output o : outputs) on[size_t(o)] = true;
  return on;
}

TEST(RelayBoardPower, PhaseRelaysCloseAfterTheirDelayAndOpenAtOnce) {
  PowerKnobs knobs;
  knobs.phaseRelayDelay = {8.0, 4.0};
  PowerSide side;
  std::array<int32_t, 26> a{};
  struct Step {
    double t;
    std::array<bool, 18> on;
    bool closed1;
    bool closed2;
    int32_t current;
  };
  for (const Step& s : {Step{100.0, On({B3, B5}), false, false, raw::kNoCurrent},
                        Step{107.9, On({B3, B5}), false, false, raw::kNoCurrent},
                        Step{108.0, On({B3, B5}), true, false, raw::kLoadCurrent},
                        Step{109.0, On({B3}), false, false, raw::kNoCurrent},  // opens at once
                        Step{110.0, On({B3, B5}), false, false, raw::kNoCurrent},  // starts over
                        Step{110.0, On({B3, B4}), false, false, raw::kNoCurrent},
                        Step{114.0, On({B4}), false, true, raw::kNoCurrent},  // no load switched
                        Step{115.0, On({B1, B4}), false, true, raw::kLoadCurrent}}) {
    side.Compute(knobs, s.on, s.t, a);
    EXPECT_EQ(side.Closed(1), s.closed1) << s.t;
    EXPECT_EQ(side.Closed(2), s.closed2) << s.t;
    EXPECT_EQ(a[MUX1_0], s.current) << s.t;
    EXPECT_EQ(a[MUX1_2], s.current) << s.t;
    EXPECT_EQ(a[MUX1_3], raw::kNoCurrent);
  }
}

TEST(RelayBoardPower, UnitKindsSitesAndFaults) {
  struct Case {
    const char* name;
    PowerKnobs knobs;
    std::array<bool, 18> on;
    int32_t current;
    std::array<int32_t, 3> voltages;
  };
  const auto with = [](auto change) {
    PowerKnobs k;
    change(k);
    return k;
  };
  const int32_t u = raw::kPhaseVoltageUnit;
  const std::vector<Case> cases{
      {"heater", {}, On({B0, B7}), raw::kLoadCurrent, {u, u, u}},
      {"heater of a new 'Super Freezer'", with([](PowerKnobs& k) { k.unit = UnitKind::SuperFreezerNew; }), On({B0}),
       raw::kLowCurrent, {u, u, u}},
      {"heater dead", with([](PowerKnobs& k) { k.heaterDead = true; }), On({B0}), raw::kNoCurrent, {u, u, u}},
      {"VFD EVAP-LOW", with([](PowerKnobs& k) { k.unit = UnitKind::VfdEvaporator; }), On({B2, B4}), raw::kLowCurrent,
       {u, u, u}},
      {"EVAP-LOW dead", with([](PowerKnobs& k) { k.evapLowDead = true; }), On({B2, B4}), raw::kNoCurrent, {u, u, u}},
      {"CONDENSOR dead", with([](PowerKnobs& k) { k.condensorDead = true; }), On({B3, B4}), raw::kNoCurrent,
       {u, u, u}},
      {"bench, new board", with([](PowerKnobs& k) { k.site = PowerSite::BenchNewBoard; }), On({}), raw::kNoCurrent,
       {raw::kPhaseVoltageBenchNew, raw::kPhaseVoltageBenchNew, raw::kPhaseVoltageBenchNew}},
      {"bench, old board, fuse 3 blown", with([](PowerKnobs& k) {
         k.site = PowerSite::BenchOldBoard;
         k.fuseBlown = 3;
       }),
       On({}), raw::kNoCurrent, {raw::kPhaseVoltageBenchOld, raw::kPhaseVoltageBenchOld, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PowerKnobs knobs = c.knobs;
    knobs.phaseRelayDelay = {0.0, 0.0};  // closed as soon as seen on
    PowerSide side;
    std::array<int32_t, 26> a{};
    side.Compute(knobs, c.on, 1.0, a);
    EXPECT_EQ(a[MUX1_1], c.current);
    EXPECT_EQ((std::array<int32_t, 3>{a[MUX1_4], a[MUX1_5], a[MUX1_6]}), c.voltages);
  }
}

}  // namespace
