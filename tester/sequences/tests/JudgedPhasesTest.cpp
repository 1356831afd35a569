// The three phases of the relay board's power side judged by the real test language on the simulated test kit:
// a fault on one phase (or one phase pair) at a time, each phase in turn, fails exactly the items that a relay
// board with that fault fails, and the items' texts show the faulty phase's value at its own place.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/tests/JudgedPowerRun.h"

namespace RZ5KTest::testsupport {
namespace {

using TestKit::Load;
using TestKit::PowerKnobs;
using TestKit::Relay;

// The numbers that follow the labels in a text, each label searched after the previous one (-1 when missing).
std::vector<int32_t> ValuesAfter(const std::string& text, const std::vector<std::string>& labels) {
  std::vector<int32_t> values;
  size_t from = 0;
  for (const std::string& label : labels) {
    const size_t at = text.find(label, from);
    if (at == std::string::npos) {
      values.push_back(-1);
      continue;
    }
    from = at + label.size();
    values.push_back(int32_t(std::strtol(text.c_str() + from, nullptr, 10)));
  }
  return values;
}

const std::vector<std::string> kPhaseLabels{"Ph1= ", "Ph2= ", "Ph3= "};
const std::vector<std::string> kMaxLabels{"MUX1-0= ", "MUX1-1= ", "MUX1-2= "};
const std::vector<std::string> kCurrLabels{"Curr-1 = ", "Curr-2 = ", "Curr-3 = "};
const std::vector<std::string> kPairLabels{"Ph1-Ph2= ", "Ph1-Ph3= ", "Ph2-Ph3= "};

// How an item's text shows the fault: at the faulty place (phase or phase pair) the value lies beyond the
// threshold (above it, or below it), at the other two places it does not.
struct Seen {
  const char* item;
  const std::vector<std::string>* labels;
  bool above;
  int32_t threshold;
};

enum class Setting { Unit, BenchNew, BenchOld, WholeRun };

// One fault, put on place 0, 1, 2 in turn: a phase 1..3, or a phase pair Ph1-Ph2, Ph1-Ph3, Ph2-Ph3.
struct PlaceCase {
  const char* name;
  std::function<void(PowerKnobs&, int32_t place)> fault;
  std::vector<std::string> failed;  // the same items for every place
  std::vector<Seen> seen;
  Setting setting = Setting::Unit;
  TestKit::UnitKind unit = TestKit::UnitKind::Standard;
  std::vector<std::pair<const char*, int32_t>> dialogs = {};  // Confirm/Reject answers by caption
  std::vector<std::pair<std::string, std::string>> parameters = {};  // item, key=value
  bool typeRegisters = false;  // the controller's type registers say deep-freeze
};

// The two phases of a pair place and the third.
std::array<size_t, 3> Pair(int32_t place) {
  switch (place) {
    case 0: return {0, 1, 2};
    case 1: return {0, 2, 1};
    default: return {1, 2, 0};
  }
}

// One phase of the pair 5 % above, the other 5 % below, the third at 100 % (per cent of the nominal value).
TestKit::PhasePercent Unbalanced(int32_t place, double percent) {
  const std::array<size_t, 3> p = Pair(place);
  TestKit::PhasePercent v{};
  v[p[0]] = 100.0 + percent;
  v[p[1]] = 100.0 - percent;
  v[p[2]] = 100.0;
  return v;
}

// The expected-inputs items read the zero current too; their maximum is lifted so that the phases alone decide.
std::vector<std::pair<std::string, std::string>> ZeroCurrentLifted() {
  std::vector<std::pair<std::string, std::string>> p;
  for (const char* id : {"20506.163202", "20513.160401", "21001.141616", "21001.141801", "21001.141907"})
    p.emplace_back(id, "MUX1_3_Max=5000");
  return p;
}

const char kSuperFreezerCheck[] = "'Super Freezer' Check";

void RunPlaceCase(const PlaceCase& c, int32_t place) {
  SCOPED_TRACE(std::string(c.name) + ", place " + std::to_string(place + 1));
  PowerKnobs power;
  power.unit = c.unit;
  if (c.setting == Setting::BenchNew) power.site = TestKit::PowerSite::BenchNewBoard;
  if (c.setting == Setting::BenchOld) power.site = TestKit::PowerSite::BenchOldBoard;
  c.fault(power, place);
  TestKit::Knobs knobs;
  knobs.typeRegister1DeepFreeze = knobs.typeRegister2DeepFreeze = c.typeRegisters;
  const bool bench = c.setting == Setting::BenchNew || c.setting == Setting::BenchOld;
  JudgedPowerRun run(power, bench, knobs);
  for (const auto& [item, setting] : c.parameters) {
    const size_t eq = setting.find('=');
    run.SetParameter(item, setting.substr(0, eq), setting.substr(eq + 1));
  }
  for (const auto& [caption, answer] : c.dialogs) run.bench.op.Answer(caption, answer);
  run.ContinueAtFailures(c.failed.size());
  if (c.setting == Setting::WholeRun)
    cls_Test_Seq2_Relayboard().RunTest(0);
  else
    run.RunHighPowerRelays(c.setting == Setting::BenchOld ? 0 : 1);
  EXPECT_EQ(run.Failed(), c.failed);
  EXPECT_EQ(run.bench.op.Pending(), 0u);
  for (const Seen& s : c.seen) {
    const std::string text = run.Execution(s.item).str_TestValues;
    const std::vector<int32_t> values = ValuesAfter(text, *s.labels);
    for (int32_t at = 0; at < 3; ++at) {
      const int32_t v = values[size_t(at)];
      const bool beyond = s.above ? v > s.threshold : (v >= 0 && v < s.threshold);
      EXPECT_EQ(beyond, at == place) << s.item << " place " << at + 1 << ": " << text;
    }
  }
}

void RunPlaceCases(const std::vector<PlaceCase>& cases) {
  for (const PlaceCase& c : cases)
    for (int32_t place = 0; place < 3; ++place) RunPlaceCase(c, place);
}

// Phase voltages: one phase low or high fails the voltage item (and the difference), whichever variant is judged.
// In a unit the converter's full scale (5000 mV) lies below the voltage item's maximum: a high phase (111 %, 4966
// mV) shows in the voltage item and fails the difference only.
TEST(JudgedRelayboardPhases, OnePhaseVoltageLowOrHighFailsTheVoltageItemAtItsPlace) {
  RunPlaceCases({
      {"phase low, in a unit", [](PowerKnobs& k, int32_t p) { k.supply[size_t(p)] = 60.0; },
       {"20719.1532", "20719.1533"}, {{"20719.1532", &kPhaseLabels, false, 3091}}},
      {"phase high, in a unit", [](PowerKnobs& k, int32_t p) { k.supply[size_t(p)] = 111.0; },
       {"20719.1533"}, {{"20719.1532", &kPhaseLabels, true, 4900}}},
      {"phase low, new board on the bench", [](PowerKnobs& k, int32_t p) { k.supply[size_t(p)] = 60.0; },
       {"50627.104701", "20719.1533"}, {{"50627.104701", &kPhaseLabels, false, 2862}}, Setting::BenchNew},
      // On the old board 140 % lies within the difference limit.
      {"phase high, old board on the bench", [](PowerKnobs& k, int32_t p) { k.supply[size_t(p)] = 140.0; },
       {"50627.104501"}, {{"50627.104501", &kPhaseLabels, true, 850}}, Setting::BenchOld},
  });
}

// Each phase pair of a difference item fails it alone.
TEST(JudgedRelayboardPhases, EachPhasePairFailsADifferenceItemAlone) {
  RunPlaceCases({
      {"supply unbalanced on one pair", [](PowerKnobs& k, int32_t p) { k.supply = Unbalanced(p, 5.0); },
       {"20719.1533"}, {{"20719.1533", &kPairLabels, true, 300}}},
      {"heater unbalanced on one pair",
       [](PowerKnobs& k, int32_t p) { k.Currents(Load::Heater) = Unbalanced(p, 25.0); }, {"20719.1602"},
       {{"20719.1602", &kPairLabels, true, 500}}},
  });
}

// A load with one phase open (or drawing too much) fails the items that measure it with the load on.
TEST(JudgedRelayboardPhases, OneLoadPhaseOpenOrHighFailsTheLoadsItemsAtItsPlace) {
  using TestKit::LoadPhase;
  RunPlaceCases({
      {"heater phase open", [](PowerKnobs& k, int32_t p) { k.loadPhaseOpen = LoadPhase{Load::Heater, p + 1}; },
       {"20719.1601", "20719.1602"}, {{"20719.1601", &kPhaseLabels, false, 102}}},
      {"heater phase high", [](PowerKnobs& k, int32_t p) { k.Currents(Load::Heater)[size_t(p)] = 300.0; },
       {"20719.1601", "20719.1602"}, {{"20719.1601", &kPhaseLabels, true, 4230}}},
      {"CONDENSOR phase open", [](PowerKnobs& k, int32_t p) { k.loadPhaseOpen = LoadPhase{Load::Condensor, p + 1}; },
       {"21015.171439", "21001.141446"},
       {{"21015.171439", &kPhaseLabels, false, 102}, {"21001.141446", &kPhaseLabels, false, 102}}},
      {"EVAP-HIGH phase open", [](PowerKnobs& k, int32_t p) { k.loadPhaseOpen = LoadPhase{Load::EvapHigh, p + 1}; },
       {"21001.14172"}, {{"21001.14172", &kPhaseLabels, false, 102}}},
      {"EVAP-LOW phase open", [](PowerKnobs& k, int32_t p) { k.loadPhaseOpen = LoadPhase{Load::EvapLow, p + 1}; },
       {"21001.141834"}, {{"21001.141834", &kPhaseLabels, false, 81}}},
  });
}

// One welded pole of a load's relay: that phase draws where every phase must stay below its maximum.
TEST(JudgedRelayboardPhases, OneWeldedPoleFailsTheMaximumItemsAtItsPlace) {
  using TestKit::RelayPole;
  RunPlaceCases({
      // The heater draws on its phase from the start: the turn-on measurements see a current at once, so the
      // current items after them come before their phase relay has closed.
      {"heater pole welded", [](PowerKnobs& k, int32_t p) { k.poleWelded = RelayPole{Relay::Heater, p + 1}; },
       {"20506.163202", "20513.160401", "21001.140407", "21015.171439", "21001.140538", "21001.141446",
        "21001.141616", "21001.141801", "21001.141907"},
       {{"20506.163202", &kMaxLabels, true, 50}, {"20513.160401", &kMaxLabels, true, 50}},
       Setting::Unit, TestKit::UnitKind::Standard, {}, ZeroCurrentLifted()},
      {"CONDENSOR pole welded", [](PowerKnobs& k, int32_t p) { k.poleWelded = RelayPole{Relay::Condensor, p + 1}; },
       {"21001.141616", "21001.141801", "21001.141907"}, {{"21001.141616", &kMaxLabels, true, 50}}, Setting::Unit,
       TestKit::UnitKind::Standard, {}, ZeroCurrentLifted()},
      {"EVAP-HIGH pole welded", [](PowerKnobs& k, int32_t p) { k.poleWelded = RelayPole{Relay::EvapHigh, p + 1}; },
       {"21001.141616", "21001.141801", "21001.141907"}, {{"21001.141801", &kMaxLabels, true, 50}}, Setting::Unit,
       TestKit::UnitKind::Standard, {}, ZeroCurrentLifted()},
      {"EVAP-LOW pole welded", [](PowerKnobs& k, int32_t p) { k.poleWelded = RelayPole{Relay::EvapLow, p + 1}; },
       {"21001.141616", "21001.141801", "21001.141907"}, {{"21001.141907", &kMaxLabels, true, 50}}, Setting::Unit,
       TestKit::UnitKind::Standard, {}, ZeroCurrentLifted()},
  });
}

// The delay measurements need one phase only: a current above the active limit on one phase ends a turn-on,
// a current below the inactive limit on one phase ends a turn-off.
TEST(JudgedRelayboardPhases, OnePhaseIsEnoughToTimeAPhaseRelay) {
  using TestKit::RelayPole;
  RunPlaceCases({
      {"CONDENSOR drawing on one phase only",
       [](PowerKnobs& k, int32_t p) {
         k.Currents(Load::Condensor) = {0.0, 0.0, 0.0};
         k.Currents(Load::Condensor)[size_t(p)] = 100.0;
       },
       {"21015.171439", "21001.141446"},
       {{"21001.140407", &kCurrLabels, true, 100}, {"21001.140538", &kCurrLabels, true, 100}}},
      // The welded pole keeps the CONDENSOR's current on its phase: the other two phases end the turn-off (the
      // turn-ons end at once, before the relays close for the current items).
      {"phase relay 1 pole welded", [](PowerKnobs& k, int32_t p) { k.poleWelded = RelayPole{Relay::Phase1, p + 1}; },
       {"21001.140407", "21015.171439", "21001.140538", "21001.141446"},
       {{"21001.140526", &kCurrLabels, true, 50}, {"21001.140641", &kCurrLabels, true, 50}}},
  });
}

// Detections: the evaporator type needs one phase above its limit for a standard evaporator; the deep-freeze
// indication and the new 'Super Freezer' need all three phases below theirs.
TEST(JudgedRelayboardPhases, OnePhaseDecidesTheEvaporatorType) {
  using TestKit::UnitKind;
  RunPlaceCases({
      // A VFD evaporator with one EVAP-HIGH phase drawing: a standard evaporator, whose currents are too low.
      {"VFD evaporator, EVAP-HIGH drawing on one phase",
       [](PowerKnobs& k, int32_t p) { k.Currents(Load::EvapHigh)[size_t(p)] = 300.0; },
       {"21001.14172", "21001.141834"}, {{"21001.171014", &kPhaseLabels, true, 92}}, Setting::Unit,
       UnitKind::VfdEvaporator},
      {"VFD evaporator, EVAP-LOW drawing on one phase",
       [](PowerKnobs& k, int32_t p) { k.Currents(Load::EvapLow)[size_t(p)] = 300.0; },
       {"21001.14172", "21001.141834"},
       {{"21001.171309", &kPhaseLabels, true, 73}}, Setting::Unit,
       UnitKind::VfdEvaporator},
  });
}

TEST(JudgedRelayboardPhases, OnePhaseDecidesTheDeepFreezeDetections) {
  using TestKit::UnitKind;
  RunPlaceCases({
      // Deep-freeze type registers, EVAP-LOW drawing on one phase only: possibly deep-freeze, the operator rejects.
      {"deep-freeze registers, EVAP-LOW drawing on one phase",
       [](PowerKnobs& k, int32_t p) {
         k.Currents(Load::EvapLow) = {0.0, 0.0, 0.0};
         k.Currents(Load::EvapLow)[size_t(p)] = 100.0;
       },
       {"21001.141834"}, {{"31201.142234", &kPhaseLabels, true, 100}}, Setting::WholeRun, UnitKind::Standard,
       {{kSuperFreezerCheck, 2}}, {}, true},
      // A new 'Super Freezer' whose heater draws on one phase is an old one: its heater item judges the currents.
      {"new 'Super Freezer', heater drawing on one phase",
       [](PowerKnobs& k, int32_t p) {
         k.evapLowFansMissing = true;
         k.Currents(Load::Heater)[size_t(p)] = 300.0;
       },
       {"31204.175456"}, {{"31204.170223", &kPhaseLabels, true, 102}, {"31204.175456", &kPhaseLabels, true, 102}},
       Setting::WholeRun, UnitKind::SuperFreezerNew},
      {"old 'Super Freezer', heater phase open",
       [](PowerKnobs& k, int32_t p) {
         k.evapLowFansMissing = true;
         k.loadPhaseOpen = TestKit::LoadPhase{Load::Heater, p + 1};
       },
       {"31204.175456"}, {{"31204.175456", &kPhaseLabels, false, 102}}, Setting::WholeRun, UnitKind::SuperFreezerOld},
  });
}

// The detections at their limits: a current equal to a limit is neither above nor below it. The healthy kit's
// CONDENSOR draws 249, 239, 259 mV, EVAP-HIGH 259, 249, 239 and EVAP-LOW 239, 259, 249 mV; the noise is 10 mV.
TEST(JudgedRelayboardPhases, DetectionsAtTheirLimits) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> parameters;  // item, key=value
    std::vector<std::string> failed;
    bool evapLowStep;     // the EVAP-LOW step of the evaporator type check runs
    bool vfdConfirmation;  // a VFD evaporator is detected (the operator rejects it)
  };
  const std::vector<Case> cases{
      {"turn-on: the highest phase equal to the active limit", {{"21001.140407", "Curr_CondensorActive_Min_=259"}},
       {"21001.140407"}, false, false},
      {"turn-on: the highest phase one above it", {{"21001.140407", "Curr_CondensorActive_Min_=258"}}, {}, false,
       false},
      {"turn-off: the noise equal to the inactive limit", {{"21001.140526", "Curr_CondensorInActive_Max_=10"}},
       {"21001.140526"}, false, false},
      {"turn-off: the noise one below it", {{"21001.140526", "Curr_CondensorInActive_Max_=11"}}, {}, false, false},
      {"EVAP-HIGH: the highest phase equal to the limit", {{"21001.171014", "PhaseCurr_EvapHigh_StdEvap_Min=259"}},
       {}, true, false},
      {"EVAP-HIGH: the highest phase one above it", {{"21001.171014", "PhaseCurr_EvapHigh_StdEvap_Min=258"}}, {},
       false, false},
      {"EVAP-LOW: the highest phase equal to the limit",
       {{"21001.171014", "PhaseCurr_EvapHigh_StdEvap_Min=259"}, {"21001.171309", "PhaseCurr_EvapLow_StdEvap_Min=259"}},
       {}, true, true},
      {"EVAP-LOW: the highest phase one above it",
       {{"21001.171014", "PhaseCurr_EvapHigh_StdEvap_Min=259"}, {"21001.171309", "PhaseCurr_EvapLow_StdEvap_Min=258"}},
       {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JudgedPowerRun run;
    for (const auto& [item, setting] : c.parameters) {
      const size_t eq = setting.find('=');
      run.SetParameter(item, setting.substr(0, eq), setting.substr(eq + 1));
    }
    if (c.vfdConfirmation) run.bench.op.Answer("VFD Evaporator Relay Test", 2);
    run.ContinueAtFailures(c.failed.size());
    run.RunHighPowerRelays();
    EXPECT_EQ(run.Failed(), c.failed);
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    const std::vector<std::string> items = run.Items();
    EXPECT_EQ(std::count(items.begin(), items.end(), "21001.171309"), c.evapLowStep ? 1 : 0);
  }
}

}  // namespace
}  // namespace RZ5KTest::testsupport
