// The relay board's power side judged by the real test language on the simulated test kit: each fault of the
// simulated hardware fails exactly the items that a real relay board with that fault fails, and the texts and
// limits the operator sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/tests/JudgedPowerRun.h"
#include "tester/sequences/tests/RelayboardRunItems.h"

namespace RZ5KTest::testsupport {
namespace {

using TestKit::LoadPhase;
using TestKit::PowerKnobs;
using TestKit::Relay;
using TestKit::RelayFault;

const char kSuperFreezerCheck[] = "'Super Freezer' Check";
const char kVfdConfirmation[] = "VFD Evaporator Relay Test";
const char kVfdStep1[] = "VFD Evaporator Relay Test - Step 1 of 2";
const char kVfdStep2[] = "VFD Evaporator Relay Test - Step 2 of 2";
const char kManualHeater[] = "Manual Heater Relay Test";

// Every item of the high-power relay test that can fail (the "NO TEST" items never do), and the phase relay 2
// turn-on delay of the deep-freeze check.
const std::vector<std::string> kFailableHighPowerItems{
    "31201.142156", "20719.1532",   "50627.104701", "50627.104501", "20719.1533",   "20506.163202",
    "20719.1601",   "20719.1602",   "31204.180851", "31204.175456", "20513.160401", "21001.140407",
    "21015.171439", "21001.140526", "21001.140538", "21001.141446", "21001.141616", "21001.14172",
    "21001.141801", "21001.141834", "21001.141907", "21001.140641", "21001.140758", "21002.121205",
    "21002.121926"};

// A knob of the simulated hardware and the items a relay board with that fault fails, in the order of the run.
struct KnobCase {
  const char* name;
  std::function<void(PowerKnobs&)> knob;
  std::vector<std::string> failed;
  TestKit::UnitKind unit = TestKit::UnitKind::Standard;
  int32_t benchModel = -1;  // the bench with this relay board model (0 old, 1 new); -1 in a unit
  // The operator's own prompts: Confirm/Reject answers by caption, in order (the VFD relay checks are answered
  // by looking at the relays), and the responses at the failures (Continue when none are given).
  std::vector<std::pair<const char*, int32_t>> dialogs = {};
  std::vector<int32_t> responses = {};
};

void Fault(PowerKnobs& k, Relay relay, RelayFault fault) { k.Fault(relay) = fault; }

TEST(JudgedRelayboardPower, EachHardwareFaultFailsExactlyTheItemsOfABoardWithThatFault) {
  using TestKit::Load;
  using TestKit::UnitKind;
  const std::pair<const char*, int32_t> rejectSuperFreezer{kSuperFreezerCheck, 2};
  const std::vector<KnobCase> cases{
      {"healthy", [](PowerKnobs&) {}, {}},
      {"phase relay 1 closes after 4 s", [](PowerKnobs& k) { k.phaseRelayDelay[0] = 4.0; }, {"21001.140407"}},
      {"phase relay 1 closes after 15 s", [](PowerKnobs& k) { k.phaseRelayDelay[0] = 15.0; }, {"21001.140407"}},
      {"phase relay 2 closes after 4 s", [](PowerKnobs& k) { k.phaseRelayDelay[1] = 4.0; },
       {"31201.142156", "21001.140538"}},
      {"phase relay 1 never closes", [](PowerKnobs& k) { Fault(k, Relay::Phase1, RelayFault::NeverCloses); },
       {"21001.140407", "21015.171439"}},
      // No EVAP-LOW current looks like a 'Super Freezer' unit, no fan current like a VFD evaporator: the operator
      // knows better and rejects both.
      {"phase relay 2 never closes", [](PowerKnobs& k) { Fault(k, Relay::Phase2, RelayFault::NeverCloses); },
       {"31201.142156", "21001.140538", "21001.141446", "21001.14172", "21001.141834"},
       UnitKind::Standard, -1, {rejectSuperFreezer, {kVfdConfirmation, 2}}},
      {"phase relay 1 welded", [](PowerKnobs& k) { Fault(k, Relay::Phase1, RelayFault::WeldedClosed); },
       {"31201.142156", "21001.140407", "21001.140526", "21001.140538", "21001.140641"}},
      // Retry at the PHASE-2 turn-off: the turn-on is measured again (21001.140758) before the turn-off.
      {"phase relay 2 welded, the turn-off retried",
       [](PowerKnobs& k) { Fault(k, Relay::Phase2, RelayFault::WeldedClosed); },
       {"31201.142156", "21001.140407", "21001.140526", "21001.140538", "21001.140641", "21001.140758",
        "21001.140641"},
       UnitKind::Standard, -1, {}, {4, 4, 4, 4, 2, 4, 4}},
      {"CONDENSOR never closes", [](PowerKnobs& k) { Fault(k, Relay::Condensor, RelayFault::NeverCloses); },
       {"31201.142156", "21001.140407", "21015.171439", "21001.140538", "21001.141446"}},
      {"CONDENSOR welded", [](PowerKnobs& k) { Fault(k, Relay::Condensor, RelayFault::WeldedClosed); },
       {"21001.141616", "21001.141801", "21001.141907"}},
      {"heater relay never closes", [](PowerKnobs& k) { Fault(k, Relay::Heater, RelayFault::NeverCloses); },
       {"20719.1601"}},
      {"heater relay welded", [](PowerKnobs& k) { Fault(k, Relay::Heater, RelayFault::WeldedClosed); },
       {"31201.142156", "20506.163202", "20513.160401", "21001.140407", "21001.140526", "21001.140538",
        "21001.141616", "21001.141801", "21001.141907", "21001.140641"}},
      {"EVAP-HIGH never closes", [](PowerKnobs& k) { Fault(k, Relay::EvapHigh, RelayFault::NeverCloses); },
       {"21001.14172"}},
      {"EVAP-HIGH welded", [](PowerKnobs& k) { Fault(k, Relay::EvapHigh, RelayFault::WeldedClosed); },
       {"21001.141616", "21001.141801", "21001.141907"}},
      {"EVAP-LOW never closes", [](PowerKnobs& k) { Fault(k, Relay::EvapLow, RelayFault::NeverCloses); },
       {"21001.141834"}, UnitKind::Standard, -1, {rejectSuperFreezer}},
      {"EVAP-LOW welded", [](PowerKnobs& k) { Fault(k, Relay::EvapLow, RelayFault::WeldedClosed); },
       {"21001.141616", "21001.141801", "21001.141907"}},
      {"fuse 2 blown", [](PowerKnobs& k) { k.fuseBlown = 2; },
       {"20719.1532", "20719.1533", "20719.1601", "20719.1602", "21015.171439", "21001.141446", "21001.14172",
        "21001.141834"}},
      {"heater phase 3 open", [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::Heater, 3}; },
       {"20719.1601", "20719.1602"}},
      {"CONDENSOR phase 1 open", [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::Condensor, 1}; },
       {"21015.171439", "21001.141446"}},
      {"EVAP-HIGH phase 2 open", [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::EvapHigh, 2}; },
       {"21001.14172"}},
      {"unequal heater currents (phase 2 weak)", [](PowerKnobs& k) { k.loadPhaseWeak = LoadPhase{Load::Heater, 2}; },
       {"20719.1602"}},
      {"fuse 1 blown, new board on the bench", [](PowerKnobs& k) { k.fuseBlown = 1; },
       {"50627.104701", "20719.1533", "20719.1601", "20719.1602", "21015.171439", "21001.141446", "21001.14172",
        "21001.141834"},
       UnitKind::Standard, 1},
      {"fuse 3 blown, old board on the bench", [](PowerKnobs& k) { k.fuseBlown = 3; },
       {"50627.104501", "20719.1533", "20719.1601", "20719.1602", "21015.171439", "21001.141446", "21001.14172",
        "21001.141834"},
       UnitKind::Standard, 0},
      {"old 'Super Freezer', heater phase 1 open", [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::Heater, 1}; },
       {"31204.175456"}, UnitKind::SuperFreezerOld, -1, {{kSuperFreezerCheck, 1}}},
      // The heater relay of a new 'Super Freezer' does not toggle: the operator rejects.
      {"new 'Super Freezer', heater relay never closes",
       [](PowerKnobs& k) { Fault(k, Relay::Heater, RelayFault::NeverCloses); }, {"31204.180851"},
       UnitKind::SuperFreezerNew, -1, {{kSuperFreezerCheck, 1}, {kManualHeater, 2}}},
      {"healthy VFD evaporator", [](PowerKnobs&) {}, {}, UnitKind::VfdEvaporator, -1,
       {rejectSuperFreezer, {kVfdConfirmation, 1}}},
      {"VFD evaporator, EVAP-HIGH never closes",
       [](PowerKnobs& k) { Fault(k, Relay::EvapHigh, RelayFault::NeverCloses); }, {"21002.121205"},
       UnitKind::VfdEvaporator, -1, {rejectSuperFreezer, {kVfdConfirmation, 1}}},
      // With EVAP-LOW on, the welded EVAP-HIGH relay draws as well: together above the EVAP-LOW limit, so the
      // evaporator counts as a standard one whose EVAP-HIGH current alone is too low.
      {"VFD evaporator, EVAP-HIGH welded", [](PowerKnobs& k) { Fault(k, Relay::EvapHigh, RelayFault::WeldedClosed); },
       {"21001.14172"}, UnitKind::VfdEvaporator, -1, {rejectSuperFreezer}},
      {"VFD evaporator, EVAP-LOW never closes",
       [](PowerKnobs& k) { Fault(k, Relay::EvapLow, RelayFault::NeverCloses); }, {"21002.121926"},
       UnitKind::VfdEvaporator, -1, {rejectSuperFreezer, {kVfdConfirmation, 1}}},
  };
  std::set<std::string> covered;
  for (const KnobCase& c : cases) {
    SCOPED_TRACE(c.name);
    PowerKnobs power;
    power.unit = c.unit;
    if (c.benchModel >= 0)
      power.site = c.benchModel == 1 ? TestKit::PowerSite::BenchNewBoard : TestKit::PowerSite::BenchOldBoard;
    c.knob(power);
    JudgedPowerRun run(power, c.benchModel >= 0);
    for (const auto& [caption, answer] : c.dialogs) run.bench.op.Answer(caption, answer);
    if (c.unit == UnitKind::SuperFreezerNew) Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(2);
    if (std::count(c.dialogs.begin(), c.dialogs.end(), std::pair<const char*, int32_t>{kVfdConfirmation, 1})) {
      // The operator confirms what the relays show.
      const TestKit::Kit& kit = run.bench.kit;
      run.bench.op.AnswerBy(kVfdStep1, [&kit] { return kit.RelayClosed(Relay::EvapHigh) ? 1 : 2; });
      run.bench.op.AnswerBy(kVfdStep2, [&kit] {
        return !kit.RelayClosed(Relay::EvapHigh) && kit.RelayClosed(Relay::EvapLow) ? 1 : 2;
      });
    }
    if (c.responses.empty())
      run.ContinueAtFailures(c.failed.size());
    else
      for (int32_t r : c.responses) run.bench.op.Answer("frm_UserResponse", r);
    cls_Test_Seq2_Relayboard().RunTest(c.benchModel >= 0 ? c.benchModel : 0);
    EXPECT_EQ(run.Failed(), c.failed);
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    if (c.failed.empty() && c.unit == UnitKind::Standard) {
      EXPECT_EQ(run.Items(), RelayboardRunItems(c.benchModel >= 0, std::max(c.benchModel, 0)));
    }
    EXPECT_EQ(run.ControllerOutputs(), std::vector<bool>(18, false));
    covered.insert(c.failed.begin(), c.failed.end());
  }
  for (const std::string& id : kFailableHighPowerItems) EXPECT_TRUE(covered.count(id)) << id << " fails by no knob";
}

}  // namespace
}  // namespace RZ5KTest::testsupport
