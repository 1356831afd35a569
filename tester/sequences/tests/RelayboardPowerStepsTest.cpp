// The relay board's power steps and the gate-issue re-test: the sequence's calls on a recording test language whose
// output settings reach the simulated controller in the relay board fixture (the kit's relays follow them on the
// virtual clock), and the phase relay delay measurement and whole relay board runs judged by the real test language.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/TesterTime.h"
#include "tester/sequences/RelayboardPowerSteps.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/cls_Test_Seq3_Ctrl_Fairch.h"
#include "tester/testsupport/RecordingTestLanguage.h"
#include "tester/sequences/tests/JudgedPowerRun.h"
#include "tester/sequences/tests/TracingTestLanguage.h"
#include "tester/sequences/tests/RelayboardRunItems.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;
using Toolbox37::Variant;

// Matches a part of a line, so one search text covers calls whose tail carries changing values.
// Given a full TestID it also works as a membership test on an item list.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The power steps on a recording test language whose output settings go through the real command set to the
// simulated controller in the relay board fixture; nothing is judged but what the sequence decides itself
// (EvaluateCondition_). The Confirm/Reject dialogs are answered from Answers.
struct TracedKitRun {
  // Takes the relay board options from JudgedPowerRun but puts the tracing language on the bench,
  // so a run sees the same kit while the verdicts stay with the sequence. The parts are wired in
  // the constructor because the power step functions take no bench argument: a TracedKitRun must
  // exist before one of them is called.
  explicit TracedKitRun(TestKit::PowerKnobs power = {}, bool benchMode = false)
      : bench(JudgedPowerRun::Options(power, {})) {
    tl.SendOutputsTo = &bench.sim.tlg;
    bench.UseTestLanguage(&tl);
    bench.app->settings.BenchTestMode = benchMode;
    // The responder captures this, so the object has to stay where it was built until the
    // destructor has put the former responder back. Checking buttons and icon here applies the
    // same expectation to each dialog the sequence shows, without the tests repeating it.
    previousDialog = Toolbox37::cls_frmUtil_MsgDlg::SetResponder([this](const Toolbox37::MsgDlgShowing& s) {
      Dialogs.push_back(s.Caption);
      EXPECT_EQ(s.Buttons, (std::vector<std::string>{"&Confirm", "&Reject"}));
      EXPECT_EQ(s.Icon, Variant(Toolbox37::ucIconQuestion_));
      // A dialog nobody prepared an answer for is reported as a failure but still answered, with 2
      // for Reject, so that the sequence runs on to its end instead of reading from an empty
      // vector.
      if (Answers.empty()) {
        ADD_FAILURE() << "unexpected dialog " << s.Caption;
        return int16_t(2);
      }
      // Answers are used up front to back, one per dialog, so their order in a test has to be the
      // order in which the sequence shows its dialogs.
      const int16_t answer = Answers.front();
      Answers.erase(Answers.begin());
      return answer;
    });
  }
  // Undoes the global settings a test leaves behind: the responder and the quasi-modal hold, which
  // the tests set themselves and do not reset. Answers left over count as a failure, because they
  // mean a dialog that was expected did not appear; a test that knowingly stops early has to clear
  // Answers first.
  ~TracedKitRun() {
    Toolbox37::cls_frmUtil_MsgDlg::SetResponder(std::move(previousDialog));
    Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(0);
    EXPECT_TRUE(Answers.empty()) << "unused dialog answers";
  }
  double Now() const { return Timer(); }
  // The outputs the controller has on now (A0 ... HO3).
  std::vector<bool> ControllerOutputs() const {
    std::vector<bool> on;
    // The state is fetched once before the loop, so the 18 flags belong to the same moment. They
    // come from the simulated controller and not from tl.Outputs, which makes this a check that a
    // setting really arrived there.
    const auto state = bench.sim.ctl.State();
    for (int32_t o = 0; o < TestKit::kOutputCount; ++o) on.push_back(TestKit::Kit::OutputOn(state, TestKit::Output(o)));
    return on;
  }
  // The TestIDs whose EvaluateCondition_ reported a failure, in order.
  std::vector<std::string> FailedConditions() const {
    std::vector<std::string> ids;
    // A condition line carries no TestID, so the scan remembers the one of the latest New_ line.
    // From "New_ 90528.130657 Miscellaneous" it cuts at position 5 up to the blank at 17, which
    // gives the 12 characters "90528.130657". An item that fails again after a retry is listed
    // again.
    std::string current;
    for (const std::string& call : tl.Calls) {
      if (call.rfind("New_ ", 0) == 0) current = call.substr(5, call.find(' ', 5) - 5);
      if (call.rfind("EvaluateCondition_ True", 0) == 0) ids.push_back(current);
    }
    return ids;
  }
  // The settling times handed to EvaluateExpected_, as texts.
  std::vector<std::string> Waits() const {
    std::vector<std::string> waits;
    for (const std::string& call : tl.Calls)
      if (call.rfind("EvaluateExpected_ ", 0) == 0) waits.push_back(call.substr(18, call.find(' ', 18) - 18));
    return waits;
  }

  // Declared before the bench on purpose: members are destroyed in reverse order, so the bench,
  // which was given a pointer to this test language, is gone before the language is. Swapping the
  // two lines would leave the bench with a dangling pointer during its teardown.
  TracingTestLanguage tl;
  TesterBench bench;
  std::vector<std::string> Dialogs;
  std::vector<int16_t> Answers;
  Toolbox37::cls_frmUtil_MsgDlg::Responder previousDialog;
};

// ---------------------------------------------------------------------------------------------------------------

TEST(GateIssueRetest, RecordsOneFailedItemWithoutADialogAndClosesTheRun) {
  RecordingTestLanguage tl;
  TesterBench bench;
  bench.UseTestLanguage(&tl);
  // Cleared after the set-up, so that the check for sent telegrams at the end speaks about RunTest
  // alone.
  bench.sim.Clear();
  cls_Test_Seq3_Ctrl_Fairch().RunTest(0);
  // The whole call list is compared, not just the failed item, so an extra output setting, a
  // second item or a missing TerminateTest_ shows up as well.
  EXPECT_EQ(tl.Calls, (std::vector<std::string>{
                          "InitializeTest_ 4 CTL-20090602-00 Controller In-Unit test",
                          "New_ 90528.130657 Miscellaneous tests option 8",
                          "EvaluateCondition_ True Gate faulty. 0 -> 4",
                          "SetAllDone_ True",
                          "TerminateTest_",
                      }));
  EXPECT_TRUE(bench.sim.Sent().empty());  // no telegram
}

// ---------------------------------------------------------------------------------------------------------------
// Phase relay delay

// Judged by the real test language: the logged texts and outputs, the operator's response as StepResult, the waits.
TEST(PhaseRelayDelay, ModesAndOutcomes) {
  // The scenarios are produced by different means: kit knobs set before the run is built, a
  // parameter set before Open, a relay welded in mid-run, or an overridden controller answer. A
  // new case has to use a combination of mode and scenario that the code below really prepares.
  enum Scenario { InRange, OutOfRange, Timeout, CommFailure };
  struct Case {
    int32_t mode;
    Scenario scenario;
    int32_t response;  // the operator's answer to the failure (none for a passed item)
    int32_t stepResult;
    std::string error;   // the logged error description
    std::string values;  // the start of the logged test values
  };
  const std::string onRange1 = "PHASE-RELAY-1 turn-on delay out of expected time-range";
  // Zero stands for a passed item. The response of a case thus decides two things below: whether
  // an operator answer is queued, and whether the item's test result must be non-zero.
  const int32_t none = 0;
  const std::vector<Case> cases{
      // The relay closes 8 s (4 s) after its output went on; the pass that sees it started a little earlier.
      {0, InRange, none, 0, "- - -", "Turn-on delay (sec.): 7.9"},
      {2, InRange, none, 0, "- - -", "Turn-on delay (sec.): 7.9"},
      {0, OutOfRange, tlr_Retry_, 2, onRange1, "Turn-on delay (sec.): 3.9"},
      {2, OutOfRange, tlr_End_, 1, "PHASE-RELAY-2 turn-on delay out of expected time-range",
       "Turn-on delay (sec.): 3.9"},
      {2, Timeout, tlr_Continue_, 0, "Timeout while awaiting PHASE-RELAY-2 and CONDENSOR relay to become active",
       "Timeout (sec.): 20."},
      // The failed query counts as a communication error: the engine's texts replace the sequence's.
      {0, CommFailure, tlr_Continue_, 0, "Controller offline or communication error!", "Error-count= "},
      {1, InRange, none, 0, "- - -", "Turn-off delay (sec.): 0."},
      {3, InRange, none, 0, "- - -", "Turn-off delay (sec.): 0."},
      {3, OutOfRange, tlr_End_, 1, "PHASE-RELAY-2 turn-off delay out of expected time-range",
       "Turn-off delay (sec.): 0."},
      {1, Timeout, tlr_Retry_, 2, "Timeout while awaiting PHASE-RELAY-1 relay to become inactive",
       "Timeout (sec.): 6."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " scenario " + std::to_string(c.scenario));
    // The mode packs relay and direction into one number: even modes switch on and odd ones off, 0
    // and 1 belong to phase relay 1, 2 and 3 to phase relay 2. Mode 3 gives 3 % 2 = 1, a turn-off,
    // and is not below 2, so it means relay 2.
    const bool turnOn = c.mode % 2 == 0;
    const int32_t relay = c.mode < 2 ? 1 : 2;
    TestKit::PowerKnobs power;
    // A delay of 4 s lies below the lower limit of 6 s, so the relay is seen closing but too
    // early, which is a range failure and not a time-out.
    if (c.scenario == OutOfRange && turnOn) power.phaseRelayDelay = {4.0, 4.0};
    // The turn-on measurement waits for current through the phase relay and CONDENSOR together.
    // With CONDENSOR dead no current flows although the phase relay closes normally, so the
    // measurement runs into its 20 s limit.
    if (c.scenario == Timeout && turnOn) power.Fault(TestKit::Relay::Condensor) = TestKit::RelayFault::NeverCloses;
    JudgedPowerRun run(power);
    // A turn-off is measured as about 0 s, so no smaller positive maximum would fail it reliably;
    // a negative one does. The key belongs to phase relay 2, so this scenario works for mode 3 and
    // would leave a mode 1 case within its range.
    if (c.scenario == OutOfRange && !turnOn) run.SetParameter("21001.140538", "PhaseRelay2_TurnOffDelay_Max", "-0.5");
    run.Open();
    if (!turnOn) {
      // The phase relay is on and closed, as the turn-on measurement leaves it.
      int32_t onResult = -1;
      // Mode minus one is the turn-on of the same relay: 1 becomes 0 and 3 becomes 2. The
      // preparation runs under another TestID, so looking up 21001.140538 later finds the turn-off
      // measurement and not this one.
      MeasurePhaseRelayDelay(Variant(21001.140407), "Caption", 3, c.mode - 1, onResult);
      ASSERT_EQ(onResult, 0);
      ASSERT_TRUE(run.ControllerOutputs()[relay == 1 ? TestKit::B5 : TestKit::B4]);
      if (c.scenario == Timeout) {
        // The relay is welded only now, after it has closed and its turn-on has passed. Editing a
        // copy of the current knobs keeps the other settings of the kit as they were.
        TestKit::Knobs welded = run.bench.kit.CurrentKnobs();
        welded.power.Fault(relay == 1 ? TestKit::Relay::Phase1 : TestKit::Relay::Phase2) =
            TestKit::RelayFault::WeldedClosed;
        run.bench.kit.SetKnobs(welded);
      }
    }
    // Set once the run is open, so that the measurement itself is what meets the failing query.
    if (c.scenario == CommFailure) run.bench.sim.ctl.Override(0x0112, std::nullopt, 100);
    if (c.response != none) run.Respond({c.response});
    // Starts at a value that is no valid outcome, so a step that returns without setting its
    // result cannot pass for 0. The other tests use -1 in the same way.
    int32_t stepResult = -1;
    const double start = Timer();
    MeasurePhaseRelayDelay(Variant(21001.140538), "Test high power relays and voltage/current inputs", 3, c.mode,
                           stepResult);
    const double took = Timer() - start;
    EXPECT_EQ(stepResult, c.stepResult);
    // Read before Close, so that the outputs are those the measurement left behind and not those
    // after the run was closed.
    const std::vector<bool> after = run.ControllerOutputs();
    run.Close();
    const cls_UDT_TestItem_Execution e = run.Execution("21001.140538");
    EXPECT_EQ(e.udc_TestResult != 0, c.response != none);
    EXPECT_EQ(e.str_ErrorDescription, c.error);
    EXPECT_EQ(e.str_TestValues.rfind(c.values, 0), 0u) << e.str_TestValues;
    // The output setting: CONDENSOR with the phase relay kept on, or CONDENSOR alone for a turn-off.
    const std::string active = turnOn ? std::string("Active outputs: B3, ") + (relay == 1 ? "B5" : "B4") +
                                            "!,  ! = KeepUnconditionally"
                                      : "Active outputs: B3";
    EXPECT_EQ(e.str_InternalRemarks.rfind(active + "  -  ", 0), 0u) << e.str_InternalRemarks;
    // After the evaluation the kept phase relay stays on; a Retry after a turn-on switches everything off.
    const bool retryOff = turnOn && c.response == tlr_Retry_;
    // CONDENSOR appears in none of the expected states: its setting has no keep mark, so it drops
    // out after the evaluation, while the phase relay marked with "!" stays on. That kept relay is
    // what the later power steps rely on.
    std::vector<bool> expected(18, false);
    if (turnOn && !retryOff) expected[relay == 1 ? TestKit::B5 : TestKit::B4] = true;
    EXPECT_EQ(after, expected);
    if (c.scenario == InRange && turnOn) {
      EXPECT_NE(e.str_TestValues.find(" (6 - 13.5). Curr-1 = 249, Curr-2 = 239, Curr-3 = 259 (mV). "),
                std::string::npos);
    }
    if (c.scenario == InRange && !turnOn) {
      EXPECT_NE(e.str_TestValues.find(" (0 - 3.5). Curr-1 = 10, Curr-2 = 10, Curr-3 = 10 (mV). "), std::string::npos);
    }
    if (c.scenario == Timeout) {
      // The currents tell the two time-outs apart. A turn-on that never succeeds shows 10 mV since
      // CONDENSOR stays open, a turn-off that never succeeds shows 249 mV since the welded relay
      // still conducts.
      EXPECT_NE(e.str_TestValues.find(turnOn ? " (<=20). Curr-1 = 10," : " (<=6). Curr-1 = 249,"), std::string::npos)
          << e.str_TestValues;
    }
    // The waits: 2 s before, 4 s after a turn-off switching, 5 s after a turn-on Retry, plus the polling.
    double waits = 2.0 + (turnOn ? 0.0 : 4.0) + (retryOff ? 5.0 : 0.0);
    // Adds the polling time up to the event. An early turn-on of relay 1 answered with Retry gives
    // 2 + 5 + 4 = 11 s, accepted from 10.9 up to 12; a turn-off time-out gives 2 + 4 + 6 = 12 s. A
    // communication failure adds nothing, as the measurement must give up at once.
    if (c.scenario == InRange || c.scenario == OutOfRange) waits += turnOn ? (c.scenario == InRange ? 8.0 : 4.0) : 0.0;
    if (c.scenario == Timeout) waits += turnOn ? 20.0 : 6.0;
    EXPECT_GE(took, waits - 0.1);
    EXPECT_LT(took, waits + 1.0);
  }
}

TEST(PhaseRelayDelay, KeysAreReadPerComparisonAndABadModeDoesNothing) {
  TracedKitRun run;
  int32_t stepResult = -1;
  MeasurePhaseRelayDelay(Variant(21001.140407), "C", 3, 0, stepResult);
  // Every pass reads the time-out and the current limit three times.
  const auto count = [&](const std::string& key) {
    // Compares whole lines, so a key that is merely the beginning of a longer key is not counted
    // with it.
    return std::count(run.tl.Calls.begin(), run.tl.Calls.end(), "GetTestParameter " + key);
  };
  // How many passes there are depends on when the relay closes, so only the ratio is fixed: three
  // reads of the current limit to one of the time-out. Reading a key once and keeping its value
  // would break this check.
  EXPECT_GT(count("TurnOn_TimeOut"), 1);
  EXPECT_EQ(count("Curr_CondensorActive_Min_"), 3 * count("TurnOn_TimeOut"));
  EXPECT_EQ(run.tl.Defaults["PhaseRelay1_TurnOnDelay_Max"], Variant(13.5));

  // The two values just outside the valid modes 0 to 3. The error has to come before the first
  // call on the test language and before the initial 2 s wait, hence the empty call list and the
  // limit of 0.5 s.
  for (int32_t mode : {4, -1}) {
    // Built while the outer run still exists, so its saved responder is the outer run's, and
    // leaving the loop body hands the dialogs back to that one. Such runs have to be nested and
    // must not overlap in another way.
    TracedKitRun bad;
    const double start = bad.Now();
    try {
      MeasurePhaseRelayDelay(Variant(21001.140407), "C", 3, mode, stepResult);
      ADD_FAILURE() << "no error";
    } catch (const Toolbox37::Error& e) {
      EXPECT_EQ(e.Number(), 20000);
      EXPECT_EQ(e.Description(), "SW-Err 131113");
    }
    EXPECT_TRUE(bad.tl.Calls.empty());
    EXPECT_LT(bad.Now() - start, 0.5);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Evaporator type

TEST(EvaporatorType, StandardVfdBenchAndEnd) {
  struct Case {
    TestKit::UnitKind unit;
    bool benchMode;
    std::vector<int32_t> responses;
    // Number 1 leads to output B5; 2 and 7 are both expected on B4, so a number other than 1 is
    // not rejected but handled as phase relay 2.
    int32_t relayNo;
    // 0 stands for a standard evaporator, 1 for a VFD evaporator and 2 for End by the operator.
    // End wins over the finding: the third case has a VFD unit and still expects 2.
    int32_t result;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases{
      {TestKit::UnitKind::Standard, false, {}, 2, 0, {"21001.171014"}},
      {TestKit::UnitKind::VfdEvaporator, false, {}, 7, 1, {"21001.171014", "21001.171309"}},
      {TestKit::UnitKind::VfdEvaporator, false, {tlr_Retry_, tlr_Continue_, tlr_End_}, 1, 2,
       {"21001.171014", "21001.171014", "21001.171309"}},
      {TestKit::UnitKind::VfdEvaporator, true, {}, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << int(c.unit) << " relay " << c.relayNo);
    TestKit::PowerKnobs power;
    power.unit = c.unit;
    TracedKitRun run(power, c.benchMode);
    // One response is used per evaluation. Retry, Continue, End therefore runs the first item
    // twice, goes on to 21001.171309 and stops there, which is the item list of the third case.
    run.tl.Responses = {c.responses.begin(), c.responses.end()};
    // The phase relay must be closed already for the fans to draw current.
    if (!c.benchMode) {
      // Writes to the simulated controller directly, past the test language. Nothing of this is
      // recorded, so the first entry of Outputs is still the first setting made by the check
      // itself.
      run.bench.sim.ctl.Edit([&](ControllerSim::ControllerState& s) {
        TestKit::Kit::SetOutput(s, c.relayNo == 1 ? TestKit::B5 : TestKit::B4, true);
      });
      run.bench.sim.tlg.Tlg_AnalogInput_Query_(false);
      // One second more than the 8 s a healthy phase relay takes to close. Without this wait the
      // fans would carry no current and a standard unit would be taken for a VFD one.
      Delay(9.0);
    }
    int32_t result = -1;
    CheckEvaporatorType(c.relayNo, 102, 81, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(run.tl.Items(), c.items);
    if (c.benchMode) {
      EXPECT_TRUE(run.tl.Calls.empty());
    }
    if (!c.items.empty()) {
      std::vector<int32_t> expected(18, 0);
      // The settings are bit values: 1 switches an output on, and 3 adds the bit that keeps it on
      // after an evaluation whatever the verdict. The fan output may drop between items, but the
      // phase relay must not, or its closing delay would have to be waited for again.
      expected[TestKit::B1] = 1;
      expected[c.relayNo == 1 ? TestKit::B5 : TestKit::B4] = 3;
      EXPECT_EQ(run.tl.Outputs.front(), expected);
      EXPECT_TRUE(run.FailedConditions().empty());  // never fails
    }
    const std::string first = run.tl.TestValues.empty() ? "" : run.tl.TestValues.front();
    if (c.unit == TestKit::UnitKind::Standard) {
      EXPECT_EQ(first, "Ph1= 259, Ph2= 249, Ph3= 239 [ One or more > 92 => Std. evap. ]");
    }
    // With a VFD unit no phase exceeds a limit: the largest value, 68, stays below 73, so the last
    // evaluation passes with the remark that a VFD was detected. Detection is a finding and not a
    // failure.
    if (c.result == 1) {
      EXPECT_EQ(run.tl.TestValues.back(), "Ph1= 54, Ph2= 68, Ph3= 44 [ One or more > 73 => Std. evap. ]");
      EXPECT_TRUE(Contains(run.tl.Calls, "EvaluateCondition_ False NO TEST - VFD evaporator detected 0"));
    }
  }
}

TEST(EvaporatorType, LimitsAreStrictAndDefaultsRoundHalfToEven) {
  // The healthy fans draw at most 259 mV (EVAP-HIGH on phase 1, EVAP-LOW on phase 2): 259 is not exceeded, 258 is.
  struct Case {
    int32_t highLimit;
    int32_t lowLimit;
    int32_t result;
  };
  // The first two cases put one limit 1 mV below the largest current and leave the other equal to
  // it, so each limit is shown to decide on its own. In the third both equal 259, and since equal
  // is not above, the unit counts as VFD.
  for (const Case& c : {Case{258, 259, 0}, Case{259, 258, 0}, Case{259, 259, 1}}) {
    TracedKitRun run;
    run.tl.Parameters["PhaseCurr_EvapHigh_StdEvap_Min"] = Variant(c.highLimit);
    run.tl.Parameters["PhaseCurr_EvapLow_StdEvap_Min"] = Variant(c.lowLimit);
    run.bench.sim.ctl.Edit([](ControllerSim::ControllerState& s) { TestKit::Kit::SetOutput(s, TestKit::B4, true); });
    run.bench.sim.tlg.Tlg_AnalogInput_Query_(false);
    Delay(9.0);
    int32_t result = -1;
    CheckEvaporatorType(2, 102, 81, result);
    EXPECT_EQ(result, c.result) << c.highLimit << "/" << c.lowLimit;
  }
  struct Rounding {
    int32_t high;
    int32_t low;
    int32_t highDefault;
    int32_t lowDefault;
  };
  // The defaults are 90 % of the measured currents, rounded. 102 gives 91.8 and so 92, 81 gives
  // 72.9 and so 73. The second row hits exact halves, which go to the even neighbour: 85 gives
  // 76.5 and so 76, 95 gives 85.5 and so 86. Rounding halves up would yield 77 in the first of
  // these.
  for (const Rounding& r : {Rounding{102, 81, 92, 73}, Rounding{85, 95, 76, 86}}) {
    TestKit::PowerKnobs vfd;
    vfd.unit = TestKit::UnitKind::VfdEvaporator;
    // The low limit is read in the second item, which a unit already recognised as standard does
    // not reach. With a VFD unit both items run and both defaults are recorded. The phase relay is
    // not closed beforehand, as the result is not looked at.
    TracedKitRun run(vfd);
    int32_t result = -1;
    CheckEvaporatorType(2, r.high, r.low, result);
    EXPECT_EQ(run.tl.Defaults["PhaseCurr_EvapHigh_StdEvap_Min"], Variant(r.highDefault));
    EXPECT_EQ(run.tl.Defaults["PhaseCurr_EvapLow_StdEvap_Min"], Variant(r.lowDefault));
    EXPECT_EQ(run.tl.Defaults["SRDelay"], Variant(4));
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Low-power relays and klixons

const std::vector<std::string> kLowPowerItems{
    "30303.1515",   "30303.151501", "50209.143617", "30303.151502", "30303.151503", "30303.151504", "30303.151505",
    "30303.151506", "30303.151507", "30303.151508", "50209.143652", "30303.15151",  "30303.151511", "30303.151512",
    "30303.151513", "30303.151514", "30303.151515", "30303.151516", "30303.151517", "30303.151518"};

TEST(LowPowerRelays, TheStepTableDrivesOutputsAndExpectations) {
  TracedKitRun run;
  int32_t result = -1;
  TestLowPowerRelaysAndKlixon(result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(run.tl.Items(), kLowPowerItems);
  // Twenty steps make one setting each, and one more at the end switches everything off. The size
  // is asserted before the loop below indexes into the list.
  ASSERT_EQ(run.tl.Outputs.size(), 21u);
  EXPECT_EQ(run.tl.Outputs.back(), std::vector<int32_t>(18, 0));
  // The outputs switched on per step (steps 3 and 11 send HO3 alone and B7 alone).
  using TestKit::Output;
  const std::vector<std::vector<Output>> on{{}, {TestKit::B7, TestKit::HO3}, {TestKit::HO3}, {TestKit::C1}, {},
                                            {TestKit::C2}, {}, {TestKit::C3}, {}, {TestKit::B7, TestKit::HO3},
                                            {TestKit::B7}, {TestKit::A0}, {}, {TestKit::A1}, {}, {TestKit::A2}, {},
                                            {TestKit::A3}, {}, {}};
  for (size_t i = 0; i < on.size(); ++i) {
    std::vector<int32_t> expected(18, 0);
    for (Output o : on[i]) expected[size_t(o)] = 1;
    EXPECT_EQ(run.tl.Outputs[i], expected) << "step " << i + 1;
  }
  EXPECT_EQ(run.Waits(), std::vector<std::string>(20, "0.1"));
}

TEST(LowPowerRelays, EndRetryAndStuckOrDeadInputs) {
  {
    TracedKitRun run;
    // End at the second item gives result 1 and no third item, yet the closing setting with every
    // output off must still be sent and must reach the controller.
    run.tl.Responses = {tlr_Continue_, tlr_End_};
    int32_t result = -1;
    TestLowPowerRelaysAndKlixon(result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(run.tl.Items(), (std::vector<std::string>{"30303.1515", "30303.151501"}));
    EXPECT_EQ(run.tl.Outputs.back(), std::vector<int32_t>(18, 0));
    EXPECT_EQ(run.ControllerOutputs(), std::vector<bool>(18, false));
  }
  {
    TracedKitRun run;
    // Three items continue and the fourth, 30303.151502, is repeated. Item and output lists then
    // hold the repetition at index 4, where C1 has to be switched on anew, and the total grows
    // from 20 to 21.
    run.tl.Responses = {tlr_Continue_, tlr_Continue_, tlr_Continue_, tlr_Retry_};
    run.tl.Parameters["SRDelay"] = Variant(0.5);
    int32_t result = -1;
    TestLowPowerRelaysAndKlixon(result);
    EXPECT_EQ(result, 0);
    ASSERT_GE(run.tl.Items().size(), 5u);
    EXPECT_EQ(run.tl.Items()[3], "30303.151502");
    EXPECT_EQ(run.tl.Items()[4], "30303.151502");
    EXPECT_EQ(run.tl.Outputs[4][TestKit::C1], 1);
    EXPECT_EQ(run.tl.Items().size(), 21u);
    EXPECT_EQ(run.Waits().front(), "0.5");
  }
}

// Judged by the real test language: a healthy board passes every step, a stuck or dead input fails exactly the
// steps that look at it.
TEST(LowPowerRelays, JudgedHealthyStuckAndDeadInputs) {
  // A stuck HI0 input fails the odd steps, where no output or only one of B7 and HO3 is on. A dead
  // klixon fails step 2 alone, although step 10 switches the same outputs, because the two steps
  // do not look at the same inputs.
  struct Fault {
    bool hi0Stuck;
    bool klixonDead;
    std::vector<std::string> failed;
  };
  for (const Fault& f : {Fault{false, false, {}},
                         Fault{true, false,
                               {"30303.1515", "50209.143617", "30303.151503", "30303.151505", "30303.151507",
                                "50209.143652", "30303.151511", "30303.151513", "30303.151515", "30303.151517"}},
                         Fault{false, true, {"30303.151501"}}}) {
    TestKit::PowerKnobs power;
    power.hi0Stuck = f.hi0Stuck;
    power.klixonDead = f.klixonDead;
    JudgedPowerRun run(power);
    // Queues as many Continue answers as failures are expected, so that the run goes through to
    // its last step and the complete failure list can be compared.
    run.ContinueAtFailures(f.failed.size());
    run.Open();
    int32_t result = -1;
    TestLowPowerRelaysAndKlixon(result);
    run.Close();
    // The result tells how the steps ended, not whether they passed: it is 0 here even with ten
    // failed items that the operator continued.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(run.Items(), kLowPowerItems);
    EXPECT_EQ(run.Failed(), f.failed);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// High-power relays

DeepFreezeCheck FixedDeepFreeze(int32_t result, int32_t code = 0) {
  // Replaces the sequence's own check by a fixed outcome. As the tests below use it, 0 is a
  // standard unit, 1 asks the operator to confirm, 2 is a 'Super Freezer' at once, 3 ends the
  // test, and 4 is invalid and raises an error. The values are captured by copy, since the
  // function is called after this one has returned.
  return [result, code](const std::string& caption, float srDelay, int32_t& checkCode, int32_t& r) {
    EXPECT_EQ(caption, "Test high power relays and voltage/current inputs");
    EXPECT_EQ(srDelay, 4.0f);
    checkCode = code;
    r = result;
  };
}

// The first six items of a unit that is no 'Super Freezer'. The others replace the fourth and
// fifth item, the heater part, and so spell out their list.
const std::vector<std::string> kSupplyStandard{"20719.1532", "20719.1533", "20506.163202", "20719.1601",
                                               "20719.1602", "20513.160401"};
const std::vector<std::string> kRelays1And2{"21001.140407", "21015.171439", "21001.140526", "21001.140538",
                                            "21001.141446", "21001.141616"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  // Keeps the order of the parts and drops no duplicates, since a retried or repeated item has to
  // appear as often as it ran.
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(HighPowerRelays, ItemOrderPerUnitKind) {
  struct Case {
    std::string name;
    TestKit::UnitKind unit;
    int32_t deepFreeze;
    std::vector<int16_t> answers;
    std::vector<std::string> items;
    std::vector<std::string> notifications;
    int32_t hold = 0;
  };
  const std::vector<Case> cases{
      {"standard", TestKit::UnitKind::Standard, 0, {},
       Join({kSupplyStandard, kRelays1And2,
             {"21001.171014", "21001.14172", "21001.141801", "21001.141834", "21001.141907", "21001.140641"}}),
       {}},
      {"old Super Freezer", TestKit::UnitKind::SuperFreezerOld, 2, {},
       Join({{"20719.1532", "20719.1533", "20506.163202", "31204.170223", "31204.175456", "20513.160401"},
             kRelays1And2, {"21001.171014", "21001.14172", "21001.141801", "21001.141907", "21001.140641"}}),
       {"INFO: 'Super Freezer' unit.", "INFO: Old 'Super Freezer' unit - Modification required."}},
      {"new Super Freezer, confirmed by the operator", TestKit::UnitKind::SuperFreezerNew, 1, {1, 1},
       Join({{"31201.173608", "20719.1532", "20719.1533", "20506.163202", "31204.170223", "31204.180851",
              "20513.160401"},
             kRelays1And2, {"21001.171014", "21001.14172", "21001.141801", "21001.141907", "21001.140641"}}),
       {"INFO: Possibly 'Super Freezer' unit (code 17) - Confirmed by operator.",
        "INFO: New 'Super Freezer' unit w/ ext. contactor."},
       2},
      {"VFD confirmed", TestKit::UnitKind::VfdEvaporator, 0, {1, 1, 1},
       Join({kSupplyStandard, kRelays1And2,
             {"21001.171014", "21001.171309", "21013.120729", "21001.140641", "21002.121205", "21002.121926"}}),
       {"INFO:\r\nVFD Evaporator was detected and confirmed by operator."}},
      {"VFD rejected", TestKit::UnitKind::VfdEvaporator, 0, {2},
       Join({kSupplyStandard, kRelays1And2,
             {"21001.171014", "21001.171309", "21013.120729", "21001.14172", "21001.141801", "21001.141834",
              "21001.141907", "21001.140641"}}),
       {"INFO:\r\nVFD Evaporator was detected but rejected by operator."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestKit::PowerKnobs power;
    power.unit = c.unit;
    TracedKitRun run(power);
    run.Answers = c.answers;
    // A global setting that holds back the dialog answer; a case that needs none writes 0. The
    // destructor of the run resets it.
    Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(c.hold);
    int32_t result = -1;
    // The code 17 reaches the notifications only when the outcome is 1; with 0 and 2 it must not
    // show up anywhere in them.
    TestHighPowerRelays(1, FixedDeepFreeze(c.deepFreeze, 17), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(run.tl.Items(), c.items);
    std::vector<std::string> notes;
    for (const std::string& line : run.tl.Calls)
      if (line.rfind("AddNotification ", 0) == 0) notes.push_back(line.substr(16));
    EXPECT_EQ(notes, c.notifications);
    // The sequence's own decisions pass for a healthy unit of its kind, except the EVAP current items of a rejected
    // VFD (the judged runs: JudgedPowerStepsTest.cpp).
    if (c.name == "VFD rejected")
      EXPECT_EQ(run.FailedConditions(), (std::vector<std::string>{"21001.14172", "21001.141834"}));
    else
      EXPECT_EQ(run.FailedConditions(), std::vector<std::string>{});
    EXPECT_EQ(run.tl.Calls.front(), "ShowWarning_ True");
    EXPECT_EQ(run.tl.Calls.back(), "ShowWarning_ False");
    // Both ends are checked: the last setting shows that the sequence asked for everything off,
    // the controller's state that no kept output survived it.
    EXPECT_EQ(run.tl.Outputs.back(), std::vector<int32_t>(18, 0));
    EXPECT_EQ(run.ControllerOutputs(), std::vector<bool>(18, false));
  }
}

TEST(HighPowerRelays, KnobsFailTheirItems) {
  struct Case {
    std::string name;
    // The two slow and fast relays fail on different sides of the range 6 to 13.5 s: 4 s is too
    // early, and 15 s is too late but still within the 20 s time-out, so both are range failures.
    // Index 0 of the delays is phase relay 1.
    std::function<void(TestKit::PowerKnobs&)> knob;
    std::vector<std::string> failed;
  };
  const std::vector<Case> cases{
      {"phase relay 2 closes after 4 s", [](TestKit::PowerKnobs& k) { k.phaseRelayDelay[1] = 4.0; },
       {"21001.140538"}},
      {"phase relay 1 closes after 15 s", [](TestKit::PowerKnobs& k) { k.phaseRelayDelay[0] = 15.0; },
       {"21001.140407"}},
      {"CONDENSOR dead",
       [](TestKit::PowerKnobs& k) { k.Fault(TestKit::Relay::Condensor) = TestKit::RelayFault::NeverCloses; },
       {"21001.140407", "21015.171439", "21001.140538", "21001.141446"}},
      {"heater dead", [](TestKit::PowerKnobs& k) { k.Fault(TestKit::Relay::Heater) = TestKit::RelayFault::NeverCloses; },
       {"20719.1601"}},
      // The fuse takes phase 2's voltage and every current of phase 2.
      {"fuse blown", [](TestKit::PowerKnobs& k) { k.fuseBlown = 2; },
       {"20719.1532", "20719.1533", "20719.1601", "20719.1602", "21015.171439", "21001.141446", "21001.14172",
        "21001.141834"}},
      {"EVAP-LOW dead",
       [](TestKit::PowerKnobs& k) { k.Fault(TestKit::Relay::EvapLow) = TestKit::RelayFault::NeverCloses; },
       {"21001.141834"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestKit::PowerKnobs power;
    c.knob(power);
    TracedKitRun run(power);
    int32_t result = -1;
    TestHighPowerRelays(1, FixedDeepFreeze(0), result);
    EXPECT_EQ(result, 0);
    // Covers the conditions the sequence works out itself. Expected inputs are merely recorded by
    // this test language, so an item that judges by them does not appear here even if the fault
    // affects it.
    EXPECT_EQ(run.FailedConditions(), c.failed);
    if (c.name == "CONDENSOR dead") {
      EXPECT_TRUE(Contains(run.tl.TestValues, "Timeout (sec.): 20."));
      EXPECT_TRUE(Contains(run.tl.TestValues, " (<=20). "));
    }
  }
}

TEST(HighPowerRelays, RetriesEndsBenchVariantsAndInternalErrors) {
  {
    // Retry of the phase-1 turn-off goes back to the turn-on and item 10; Retry of the phase-2 turn-off measures
    // the turn-on again (21001.140758) first.
    TracedKitRun run;
    // Forty entries are more than the 23 evaluations of this run. Counting from 0, six supply
    // items come first, so index 8 is the first phase-1 turn-off; its retry inserts three items,
    // which moves the phase-2 turn-off from index 17 to 20.
    std::vector<int32_t> responses(40, tlr_Continue_);
    responses[8] = tlr_Retry_;   // 21001.140526
    responses[20] = tlr_Retry_;  // 21001.140641 (after the retry's three extra items)
    run.tl.Responses = {responses.begin(), responses.end()};
    int32_t result = -1;
    TestHighPowerRelays(1, FixedDeepFreeze(0), result);
    const std::vector<std::string> items = run.tl.Items();
    const std::vector<std::string> tail(items.begin() + 6, items.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"21001.140407", "21015.171439", "21001.140526", "21001.140407",
                                              "21015.171439", "21001.140526", "21001.140538", "21001.141446",
                                              "21001.141616", "21001.171014", "21001.14172", "21001.141801",
                                              "21001.141834", "21001.141907", "21001.140641", "21001.140758",
                                              "21001.140641"}));
    EXPECT_EQ(result, 0);
  }
  {
    // End in the heater item: the ending switches everything off and hides the warning.
    TracedKitRun run;
    // The fourth evaluation is the heater item, so End falls while a power output has just been
    // used.
    run.tl.Responses = {tlr_Continue_, tlr_Continue_, tlr_Continue_, tlr_End_};
    int32_t result = -1;
    TestHighPowerRelays(1, FixedDeepFreeze(0), result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(run.tl.Items().back(), "20719.1601");
    EXPECT_EQ(run.tl.Calls.back(), "ShowWarning_ False");
    EXPECT_EQ(run.ControllerOutputs(), std::vector<bool>(18, false));
  }
  {
    // The deep-freeze check ends the test: nothing measured.
    TracedKitRun run;
    int32_t result = -1;
    TestHighPowerRelays(1, FixedDeepFreeze(3), result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(run.tl.Items().empty());
  }
  struct Bench {
    TestKit::PowerSite site;
    int32_t model;
    std::string voltageItem;
  };
  for (const Bench& b : {Bench{TestKit::PowerSite::BenchNewBoard, 1, "50627.104701"},
                         Bench{TestKit::PowerSite::BenchOldBoard, 0, "50627.104501"}}) {
    TestKit::PowerKnobs power;
    power.site = b.site;
    TracedKitRun run(power, true);
    int32_t result = -1;
    TestHighPowerRelays(b.model, FixedDeepFreeze(0), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(run.tl.Items().front(), b.voltageItem);
    EXPECT_FALSE(Contains(run.tl.Items(), "21001.171014"));  // no evaporator type check on the bench
    // A standard unit in the field has 18 items; without the evaporator type check 17 remain.
    EXPECT_EQ(run.tl.Items().size(), 17u);
    EXPECT_TRUE(run.FailedConditions().empty());
  }
  struct Internal {
    bool benchMode;
    int32_t model;
    int32_t deepFreeze;
    std::string error;
  };
  // The first case combines bench mode with a model the bench has no variant for, the second an
  // outcome of the deep-freeze check outside 0 to 3. Both must raise their error before an item is
  // declared.
  for (const Internal& i : {Internal{true, 2, 0, "Err: 132736"}, Internal{false, 1, 4, "SW-Err 174023"}}) {
    TracedKitRun run(TestKit::PowerKnobs{}, i.benchMode);
    int32_t result = 0;
    try {
      TestHighPowerRelays(i.model, FixedDeepFreeze(i.deepFreeze), result);
      ADD_FAILURE() << "no error";
    } catch (const Toolbox37::Error& e) {
      EXPECT_EQ(e.Number(), 20000);
      EXPECT_EQ(e.Description(), i.error);
    }
    EXPECT_TRUE(run.tl.Items().empty());
  }
}

TEST(HighPowerRelays, ManualHeaterToggleRunsUntilTheOperatorAnswers) {
  struct Case {
    int32_t hold;       // reads of ButtonPressed the answer is held back for
    int16_t answer;     // 1 confirm, 2 reject, -1 time-out
    size_t toggles;
    bool failed;
  };
  // The heater is toggled once before the answer is first looked at and once more per held-back
  // read, so the toggles are the hold plus one: a hold of 3 gives 4. A time-out fails the item
  // just as a rejection does.
  for (const Case& c : {Case{0, 1, 1, false}, Case{3, 1, 4, false}, Case{2, -1, 3, true}, Case{0, 2, 1, true}}) {
    SCOPED_TRACE(testing::Message() << "hold " << c.hold << " answer " << c.answer);
    TestKit::PowerKnobs power;
    power.unit = TestKit::UnitKind::SuperFreezerNew;
    TracedKitRun run(power);
    run.Answers = {c.answer, 1};
    Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(c.hold);
    run.tl.Responses = {tlr_Continue_, tlr_Continue_, tlr_Continue_, tlr_Continue_, tlr_Continue_, tlr_End_};
    int32_t result = -1;
    // Outcome 2 skips the question whether this is a 'Super Freezer', so the heater dialog is the
    // first one shown and takes the first answer.
    TestHighPowerRelays(1, FixedDeepFreeze(2), result);
    // 20719.1532, .1533, 20506.163202, 31204.170223, 31204.180851, then End at the heater-off item.
    ASSERT_GE(run.tl.Items().size(), 5u);
    EXPECT_EQ(run.tl.Items()[4], "31204.180851");
    EXPECT_EQ(run.Dialogs.front(), "Manual Heater Relay Test");
    // Per toggle: B0 and B7 on, then B7 alone.
    std::vector<int32_t> heaterOn(18, 0), heaterOff(18, 0);
    heaterOn[TestKit::B0] = heaterOn[TestKit::B7] = heaterOff[TestKit::B7] = 1;
    // Compares complete settings of 18 outputs, so a setting with a further output on is not
    // counted as a toggle. B7 is on in both halves; the difference between them is B0 alone.
    const size_t ons = size_t(std::count(run.tl.Outputs.begin(), run.tl.Outputs.end(), heaterOn));
    const size_t offs = size_t(std::count(run.tl.Outputs.begin(), run.tl.Outputs.end(), heaterOff));
    EXPECT_EQ(ons, c.toggles + 1);   // and the one of 31204.170223
    EXPECT_EQ(offs, c.toggles + 1);  // and the heater-off item
    EXPECT_EQ(Contains(run.FailedConditions(), "31204.180851"), c.failed);
    // The run is ended early by the sixth response, so the second answer may be left over. Without
    // clearing it the destructor would report it as unused.
    run.Answers.clear();
  }
}

// The whole relay board run in a unit per unit kind, judged by the real test language, with the sequence's own
// deep-freeze check on the kit: the controller of a 'Super Freezer' unit has both type registers set, so the
// operator is asked to confirm.
TEST(RelayboardRun, WholeRunPerUnitKind) {
  struct Case {
    std::string name;
    TestKit::UnitKind unit;
    std::vector<std::pair<std::string, int32_t>> answers;  // dialog caption, button
    int32_t hold;
    std::vector<std::string> highPower;  // the items after the deep-freeze check
    std::string notes;
  };
  const std::vector<std::string> relays = {"20513.160401", "21001.140407", "21015.171439", "21001.140526",
                                           "21001.140538", "21001.141446", "21001.141616", "21001.171014"};
  const std::string superFreezer = "'Super Freezer' Check";
  const std::vector<Case> cases{
      {"standard", TestKit::UnitKind::Standard, {}, 0,
       Join({{"20719.1532", "20719.1533", "20506.163202", "20719.1601", "20719.1602"}, relays,
             {"21001.14172", "21001.141801", "21001.141834", "21001.141907", "21001.140641"}}),
       ""},
      {"old Super Freezer", TestKit::UnitKind::SuperFreezerOld, {{superFreezer, 1}}, 0,
       Join({{"31201.173608", "20719.1532", "20719.1533", "20506.163202", "31204.170223", "31204.175456"}, relays,
             {"21001.14172", "21001.141801", "21001.141907", "21001.140641"}}),
       "INFO: Possibly 'Super Freezer' unit (code 6) - Confirmed by operator.\r\n\r\n"
       "INFO: Old 'Super Freezer' unit - Modification required."},
      {"new Super Freezer", TestKit::UnitKind::SuperFreezerNew, {{superFreezer, 1}, {"Manual Heater Relay Test", 1}},
       2,
       Join({{"31201.173608", "20719.1532", "20719.1533", "20506.163202", "31204.170223", "31204.180851"}, relays,
             {"21001.14172", "21001.141801", "21001.141907", "21001.140641"}}),
       "INFO: Possibly 'Super Freezer' unit (code 6) - Confirmed by operator.\r\n\r\n"
       "INFO: New 'Super Freezer' unit w/ ext. contactor."},
      // The low EVAP-LOW currents of a VFD evaporator look like a 'Super Freezer' unit: the operator rejects it.
      {"VFD confirmed", TestKit::UnitKind::VfdEvaporator,
       {{superFreezer, 2},
        {"VFD Evaporator Relay Test", 1},
        {"VFD Evaporator Relay Test - Step 1 of 2", 1},
        {"VFD Evaporator Relay Test - Step 2 of 2", 1}},
       0,
       Join({{"31201.173608", "20719.1532", "20719.1533", "20506.163202", "20719.1601", "20719.1602"}, relays,
             {"21001.171309", "21013.120729", "21001.140641", "21002.121205", "21002.121926"}}),
       "INFO: Possibly 'Super Freezer' unit (code 1) - Rejected by operator.\r\n\r\n"
       "INFO:\r\nVFD Evaporator was detected and confirmed by operator."},
  };
  // Analog inputs, low-power relays and klixons, PT100, then the phase relay 2 delay and the deep-freeze steps.
  std::vector<std::string> start = RelayboardRunItems(false, 0);
  // Keeps the first 28 items, which are the same for the unit kinds below; what follows depends on
  // the kind and comes from highPower. A change to the number of items before that point has to be
  // made here too.
  start.resize(28);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestKit::PowerKnobs power;
    power.unit = c.unit;
    JudgedPowerRun run(power);
    for (const auto& [caption, button] : c.answers) run.bench.op.Answer(caption, button);
    Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(c.hold);
    cls_Test_Seq2_Relayboard().RunTest(0);
    EXPECT_EQ(run.Items(), Join({start, c.highPower}));
    // 28 common items plus 18 give 46. The VFD unit has 19 of its own and so 47: it gets the
    // confirmation item like a 'Super Freezer', but keeps the five supply items and five closing
    // items.
    EXPECT_EQ(run.Items().size(), c.unit == TestKit::UnitKind::VfdEvaporator ? 47u : 46u);
    EXPECT_EQ(run.Failed(), std::vector<std::string>{});
    EXPECT_TRUE(run.Log().Passed_());
    EXPECT_EQ(run.Log().ReportData_(rdi_Notes_).value_or(""), c.notes);
    // Answers are matched by dialog caption, so a dialog that was not shown would leave its answer
    // pending without disturbing the others. This check catches that.
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    // The high-power banner hidden again, and every output off at the end.
    EXPECT_FALSE(run.bench.ctm.TestProgress().WarningShown());
    EXPECT_EQ(run.ControllerOutputs(), std::vector<bool>(18, false));
  }
}

}  // namespace
