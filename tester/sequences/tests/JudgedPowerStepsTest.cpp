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
#include "tester/sequences/RelayboardPowerSteps.h"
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

// The table of the kit's hardware faults.
std::vector<KnobCase> KnobCases() {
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
      // The welded EVAP-HIGH relay's fans draw 44 to 63 mV whenever phase relay 2 is closed: above the maxima of
      // the items with the fans off. With EVAP-LOW on both draw (above 100 mV on a phase: no deep-freeze sign, and
      // above the EVAP-LOW limit, so the evaporator counts as a standard one whose EVAP-HIGH current is too low).
      {"VFD evaporator, EVAP-HIGH welded", [](PowerKnobs& k) { Fault(k, Relay::EvapHigh, RelayFault::WeldedClosed); },
       {"21001.141616", "21001.14172", "21001.141801", "21001.141907"}, UnitKind::VfdEvaporator, -1, {}},
      {"VFD evaporator, EVAP-LOW never closes",
       [](PowerKnobs& k) { Fault(k, Relay::EvapLow, RelayFault::NeverCloses); }, {"21002.121926"},
       UnitKind::VfdEvaporator, -1, {rejectSuperFreezer, {kVfdConfirmation, 1}}},
  };
  return cases;
}

// Runs the cases [first, last) of the table: a whole relay board run each, judged by the real test language.
void RunKnobCases(size_t first, size_t last) {
  using TestKit::UnitKind;
  const std::vector<KnobCase> all = KnobCases();
  ASSERT_LE(last, all.size());
  for (size_t i = first; i < last; ++i) {
    const KnobCase& c = all[i];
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
  }
}

// Split in four, so that each part stays short under the sanitizers.
TEST(JudgedRelayboardPower, EachHardwareFaultFailsExactlyTheItemsOfABoardWithThatFault1) { RunKnobCases(0, 8); }
TEST(JudgedRelayboardPower, EachHardwareFaultFailsExactlyTheItemsOfABoardWithThatFault2) { RunKnobCases(8, 16); }
TEST(JudgedRelayboardPower, EachHardwareFaultFailsExactlyTheItemsOfABoardWithThatFault3) { RunKnobCases(16, 24); }
TEST(JudgedRelayboardPower, EachHardwareFaultFailsExactlyTheItemsOfABoardWithThatFault4) {
  RunKnobCases(24, KnobCases().size());
}

TEST(JudgedRelayboardPower, EveryFailableHighPowerItemIsFailedByAKnobOfTheTable) {
  std::set<std::string> covered;
  for (const KnobCase& c : KnobCases()) covered.insert(c.failed.begin(), c.failed.end());
  for (const std::string& id : kFailableHighPowerItems) EXPECT_TRUE(covered.count(id)) << id << " fails by no knob";
  EXPECT_GE(KnobCases().size(), 25u);
}

// ---------------------------------------------------------------------------------------------------------------
// What the operator reads: the high-power relay test called directly inside an open relay board run.

void RunHighPowerRelays(JudgedPowerRun& run) { run.RunHighPowerRelays(); }

struct Texts {
  std::string testID;
  std::string errorDescription;
  std::string testValues;
};

void ExpectTexts(JudgedPowerRun& run, const std::vector<Texts>& expected) {
  for (const Texts& t : expected) {
    const cls_UDT_TestItem_Execution e = run.Execution(t.testID);
    EXPECT_EQ(e.str_ErrorDescription, t.errorDescription) << t.testID;
    EXPECT_EQ(e.str_TestValues, t.testValues) << t.testID;
  }
}

TEST(JudgedRelayboardPower, MeasuredValueDifferenceAndErrorTextsOfAHealthyAndAFaultyBoard) {
  {
    // A passed item keeps its error text in brackets.
    JudgedPowerRun run;
    RunHighPowerRelays(run);
    EXPECT_TRUE(run.Failed().empty());
    const std::string current = " (102-4230), ";
    ExpectTexts(
        run,
        {{"20719.1532", "[ Phase voltage out of range ]",
          "Ph1= 4472 (3091-5855), Ph2= 4423 (3091-5855), Ph3= 4521 (3091-5855) "},
         {"20719.1533", "[ Phase voltage difference too high ]",
          "Ph1-Ph2= 49 (<=300), Ph1-Ph3= 49 (<=300), Ph2-Ph3= 98 (<=300) "},
         {"20506.163202", "[ Analog input error ]",
          "MUX1-0= 10 (<=50), MUX1-1= 10 (<=50), MUX1-2= 10 (<=50), MUX1-3= 10 (<=70)"},
         {"20719.1601", "[ Phase currents out of range ]",
          "Ph1= 1500 (102-4230), Ph2= 1457 (102-4230), Ph3= 1544 (102-4230) "},
         {"20719.1602", "[ Phase current difference too high ]",
          "Ph1-Ph2= 43 (<=500), Ph1-Ph3= 44 (<=500), Ph2-Ph3= 87 (<=500) "},
         {"21015.171439", "[ Phase currents out of range ]",
          "Ph1= 249 (102-4230), Ph2= 239 (102-4230), Ph3= 259 (102-4230) "},
         {"21001.141834", "[ Phase currents out of range ]",
          "Ph1= 239 (81-4230), Ph2= 259 (81-4230), Ph3= 249 (81-4230) "}});
    const cls_UDT_TestItem_Execution on = run.Execution("21001.140407");
    EXPECT_EQ(on.str_TestValues.rfind("Turn-on delay (sec.): 7.9", 0), 0u) << on.str_TestValues;
    EXPECT_NE(on.str_TestValues.find(" (6 - 13.5). Curr-1 = 249, Curr-2 = 239, Curr-3 = 259 (mV). "), std::string::npos)
        << on.str_TestValues;
    const cls_UDT_TestItem_Execution off = run.Execution("21001.140526");
    EXPECT_EQ(off.str_TestValues.rfind("Turn-off delay (sec.): 0.", 0), 0u) << off.str_TestValues;
    EXPECT_NE(off.str_TestValues.find(" (0 - 3.5). Curr-1 = 10, Curr-2 = 10, Curr-3 = 10 (mV). "), std::string::npos)
        << off.str_TestValues;
  }
  {
    // Fuse 2 blown and the heater's phase 3 weak: the failed items' texts as the failed-test dialog shows them.
    PowerKnobs power;
    power.fuseBlown = 2;
    JudgedPowerRun run(power);
    run.ContinueAtFailures(8);
    RunHighPowerRelays(run);
    ExpectTexts(run, {{"20719.1532", "Phase voltage out of range",
                       "Ph1= 4472 (3091-5855), Ph2= 0 (3091-5855), Ph3= 4521 (3091-5855) "},
                      {"20719.1533", "Phase voltage difference too high",
                       "Ph1-Ph2= 4472 (<=300), Ph1-Ph3= 49 (<=300), Ph2-Ph3= 4521 (<=300) "},
                      {"20719.1601", "Phase currents out of range",
                       "Ph1= 1500 (102-4230), Ph2= 10 (102-4230), Ph3= 1544 (102-4230) "},
                      {"20719.1602", "Phase current difference too high",
                       "Ph1-Ph2= 1490 (<=500), Ph1-Ph3= 44 (<=500), Ph2-Ph3= 1534 (<=500) "}});
    EXPECT_EQ(run.Execution("20719.1532").str_ErrorAdvice,
              "Check the input voltage on J1A and the high power fuses. Test again before replacing the Relay board.");
    EXPECT_EQ(run.Execution("20719.1532").str_UserResponse, "Continue");
  }
  {
    // A heater relay welded closed: the expected-inputs item names the currents above their maximum.
    PowerKnobs power;
    power.Fault(Relay::Heater) = RelayFault::WeldedClosed;
    JudgedPowerRun run(power);
    run.ContinueAtFailures(9);
    RunHighPowerRelays(run);
    ExpectTexts(run, {{"20506.163202", "Analog input error",
                       "MUX1-0= 1500 (<=50), MUX1-1= 1457 (<=50), MUX1-2= 1544 (<=50), MUX1-3= 78 (<=70)"}});
    const cls_UDT_TestItem_Execution off = run.Execution("21001.140526");
    EXPECT_EQ(off.str_ErrorDescription, "Timeout while awaiting PHASE-RELAY-1 relay to become inactive");
    EXPECT_EQ(off.str_TestValues.rfind("Timeout (sec.): 6.", 0), 0u) << off.str_TestValues;
    EXPECT_NE(off.str_TestValues.find(" (<=6). Curr-1 = 1500, Curr-2 = 1457, Curr-3 = 1544 (mV). "), std::string::npos)
        << off.str_TestValues;
    EXPECT_EQ(run.Execution("21001.140407").str_ErrorDescription,
              "PHASE-RELAY-1 turn-on delay out of expected time-range");
  }
}

// A phase value equal to a limit passes, one beyond it fails; a difference equal to its maximum passes.
TEST(JudgedRelayboardPower, LimitsAreInclusiveAtBothEdges) {
  struct Case {
    const char* testID;
    const char* key;
    const char* value;
    bool fails;
  };
  // The values: phases 4472, 4423, 4521 mV; heater 1500, 728 (phase 2 weak), 1544 mV (largest difference 816 mV).
  const Case cases[] = {
      {"20719.1532", "MUX1_4_Min", "4472", false}, {"20719.1532", "MUX1_4_Min", "4473", true},
      {"20719.1532", "MUX1_6_Max", "4521", false}, {"20719.1532", "MUX1_6_Max", "4520", true},
      {"20719.1601", "MUX1_1_Min", "728", false},  {"20719.1601", "MUX1_1_Min", "729", true},
      {"20719.1601", "MUX1_0_Max", "1500", false}, {"20719.1601", "MUX1_0_Max", "1499", true},
      {"20719.1602", "PhaseCurr_HeaterOn_MaxDiff", "816", false},
      {"20719.1602", "PhaseCurr_HeaterOn_MaxDiff", "815", true},
      {"20506.163202", "MUX1_2_Max", "10", false}, {"20506.163202", "MUX1_2_Max", "9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.testID) + " " + c.key + " " + c.value);
    PowerKnobs power;
    power.loadPhaseWeak = LoadPhase{TestKit::Load::Heater, 2};
    JudgedPowerRun run(power);
    run.SetParameter(c.testID, c.key, c.value);
    if (std::string(c.testID) != "20719.1602") run.SetParameter("20719.1602", "PhaseCurr_HeaterOn_MaxDiff", "900");
    if (c.fails) run.ContinueAtFailures(1);
    RunHighPowerRelays(run);
    EXPECT_EQ(run.Failed(), c.fails ? std::vector<std::string>{c.testID} : std::vector<std::string>{});
  }
}

// The time-out ends the measurement only when the elapsed time is above it: a first pass at 0.000 s with a time-out
// of 0 s still looks at the currents.
TEST(JudgedRelayboardPower, AnElapsedTimeEqualToTheTimeOutIsNoTimeOut) {
  PowerKnobs power;
  power.phaseRelayDelay = {0.0, 0.0};
  JudgedPowerRun run(power);
  run.SetParameter("21001.140407", "TurnOn_TimeOut", "0");
  run.SetParameter("21001.140407", "PhaseRelay1_TurnOnDelay_Min", "0");
  run.Open();
  int32_t stepResult = -1;
  MeasurePhaseRelayDelay(Toolbox37::Variant(21001.140407), "Test high power relays and voltage/current inputs", 3, 0,
                         stepResult);
  run.Close();
  EXPECT_EQ(stepResult, 0);
  EXPECT_TRUE(run.Failed().empty());
  EXPECT_EQ(run.Execution("21001.140407").str_TestValues,
            "Turn-on delay (sec.): 0.000 (0 - 13.5). Curr-1 = 249, Curr-2 = 239, Curr-3 = 259 (mV). ");
}

// The operator retries a turn-on measurement that failed: all outputs go off for 5 s with nothing measured, and the
// relay starts over, so a board that is healthy by then passes.
TEST(JudgedRelayboardPower, ARetriedTurnOnMeasurementPassesOnAHealthyBoard) {
  for (int32_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    PowerKnobs slow;
    slow.phaseRelayDelay = {15.0, 15.0};
    JudgedPowerRun run(slow);
    TestKit::Kit& kit = run.bench.kit;
    run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kRetry, [&kit] { kit.SetKnobs(TestKit::Knobs{}); });
    run.Open();
    int32_t stepResult = -1;
    const std::string id = mode == 0 ? "21001.140407" : "21001.140538";
    do {
      MeasurePhaseRelayDelay(Toolbox37::Variant(std::stod(id)), "Test high power relays and voltage/current inputs", 3,
                             mode, stepResult);
    } while (stepResult == 2);
    run.Close();
    EXPECT_EQ(stepResult, 0);
    EXPECT_EQ(run.Items(), (std::vector<std::string>{id, id}));
    EXPECT_EQ(run.Failed(), std::vector<std::string>{id});
    const std::string relay = mode == 0 ? "1" : "2";
    EXPECT_EQ(run.Execution(id, 0).str_ErrorDescription,
              "PHASE-RELAY-" + relay + " turn-on delay out of expected time-range");
    EXPECT_EQ(run.Execution(id, 0).str_UserResponse, "Retry");
    const std::string second = run.Execution(id, 1).str_TestValues;
    EXPECT_EQ(second.rfind("Turn-on delay (sec.): 7.9", 0), 0u) << second;
  }
}

// The VFD evaporator's confirmation and the two relay checks by sight: the dialogs, the recorded answers and the
// notes, for an operator who confirms and one who rejects the VFD evaporator.
TEST(JudgedRelayboardPower, VfdConfirmAndRejectDialogsAndTheirRecords) {
  struct Case {
    int16_t confirmation;
    std::vector<std::string> dialogs;  // caption: text
    std::vector<std::string> failed;
    std::string note;
  };
  const std::string confirmation =
      "VFD Evaporator Relay Test: It has been detected that this unit is equipped with a VFD Evaporator.\n\nPlease "
      "confirm or reject this.\n\nNote:\nIf you confirm, you will be promted for response on the following two tests.";
  const Case cases[] = {
      {1,
       {confirmation,
        "VFD Evaporator Relay Test - Step 1 of 2: Please confirm - or reject - that the EVAP-HIGH relay K6 is ON.",
        "VFD Evaporator Relay Test - Step 2 of 2: Please confirm - or reject - that EVAP-HIGH relay K6 is OFF AND that "
        "EVAP-LOW relay K5 is ON."},
       {"21002.121205"},
       "INFO:\r\nVFD Evaporator was detected and confirmed by operator."},
      {2, {confirmation}, {"21001.14172", "21001.141834"},
       "INFO:\r\nVFD Evaporator was detected but rejected by operator."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirmation);
    PowerKnobs power;
    power.unit = TestKit::UnitKind::VfdEvaporator;
    JudgedPowerRun run(power);
    std::vector<Toolbox37::MsgDlgShowing> showings;
    auto previous = Toolbox37::cls_frmUtil_MsgDlg::SetResponder(nullptr);
    Toolbox37::cls_frmUtil_MsgDlg::SetResponder([&](const Toolbox37::MsgDlgShowing& s) {
      showings.push_back(s);
      return previous(s);
    });
    run.bench.op.Answer(kVfdConfirmation, c.confirmation);
    if (c.confirmation == 1) run.bench.op.Answer(kVfdStep1, 2).Answer(kVfdStep2, 1);
    run.ContinueAtFailures(c.failed.size());
    RunHighPowerRelays(run);
    Toolbox37::cls_frmUtil_MsgDlg::SetResponder(std::move(previous));
    EXPECT_EQ(run.Failed(), c.failed);
    std::vector<std::string> dialogs;
    for (const std::string& line : run.bench.op.Transcript())
      if (line.rfind("dialog ", 0) == 0) dialogs.push_back(line.substr(7, line.rfind(" -> ") - 7));
    EXPECT_EQ(dialogs, c.dialogs);
    for (const auto& s : showings) {
      EXPECT_EQ(s.Buttons, (std::vector<std::string>{"&Confirm", "&Reject"})) << s.Caption;
      EXPECT_EQ(s.Icon, Toolbox37::Variant(Toolbox37::ucIconQuestion_)) << s.Caption;
      EXPECT_EQ(s.Style, Toolbox37::ucMsgDlg_Modal_) << s.Caption;
    }
    const cls_UDT_TestItem_Execution vfd = run.Execution("21013.120729");
    EXPECT_EQ(vfd.udc_TestResult, 0);
    EXPECT_EQ(vfd.str_TestCaption, "NO TEST - Evaporator type check");
    EXPECT_EQ(vfd.str_TestValues, c.confirmation == 1 ? "Operator pressed 'Confirm'" : "Operator pressed 'Reject'");
    EXPECT_EQ(run.Log().ReportData_(rdi_Notes_).value_or(""), c.note);
    if (c.confirmation == 1) {
      const cls_UDT_TestItem_Execution step1 = run.Execution("21002.121205");
      EXPECT_EQ(step1.str_ErrorDescription, "Operator did not confirm EVAP-HIGH K6 ON");
      EXPECT_EQ(step1.str_TestValues, "Operator pressed 'Reject'");
      const cls_UDT_TestItem_Execution step2 = run.Execution("21002.121926");
      EXPECT_EQ(step2.str_ErrorDescription, "[ Operator did not confirm K6 OFF and K5 ON ]");
      EXPECT_EQ(step2.str_TestValues, "Operator pressed 'Confirm'");
    }
  }
}

}  // namespace
}  // namespace RZ5KTest::testsupport
