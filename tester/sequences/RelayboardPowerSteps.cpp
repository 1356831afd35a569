/*
 * Drives the relay board through its low-power, phase relay, evaporator and high-power tests. A
 * typical step declares an item, sets the complete output pattern, waits, reads inputs and hands a
 * verdict to the test language, whose user response decides whether the sequence goes on, repeats
 * or ends. Outputs keep their state between steps, so later steps build on relays that earlier
 * ones left on, and the order of the steps matters. Results travel back as integers: 0 to go on, 1
 * when the operator ended the test and, for a delay measurement, 2 for a retry. The high-power
 * test also carries the unit type it found from step to step, because that selects the later
 * steps.
 */
#include "tester/sequences/RelayboardPowerSteps.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/AppContext.h"
#include "tester/common/ShellInterfaces.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/sequences/SequenceServices.h"
#include "tester/sequences/StepLoop.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;

// The 18 outputs in the order of SetDigitalOut_.
enum Out : int32_t { A0, A1, A2, A3, B0, B1, B2, B3, B4, B5, B6, B7, C1, C2, C3, D6, D7, HO3, kOutCount };
using Outputs = std::array<int32_t, kOutCount>;

// Outputs that are not named stay 0, so a pattern also switches off whatever an earlier step had
// left on. With({{B3, 1}, {B5, 3}}) gives B3 = 1, B5 = 3 and 0 for the rest. If an output is
// listed twice, the later value wins.
Outputs With(std::initializer_list<std::pair<Out, int32_t>> values) {
  Outputs o{};
  for (const auto& [out, value] : values) o[out] = value;
  return o;
}

// Sends the whole pattern in one call. The argument order here has to follow the enum, since the
// values are passed by position and a swapped pair would still compile.
void SetOutputs(ITestLanguage& tl, const Outputs& o) {
  tl.SetDigitalOut_(o[A0], o[A1], o[A2], o[A3], o[B0], o[B1], o[B2], o[B3], o[B4], o[B5], o[B6], o[B7], o[C1],
                    o[C2], o[C3], o[D6], o[D7], o[HO3]);
}

void AllOff(ITestLanguage& tl) { SetOutputs(tl, Outputs{}); }

// The shortest decimal text of a single-precision limit (6, 13.5).
std::string SingleText(float value) {
  // The shortest form of a float fits easily in 32 characters, so the error code of to_chars is
  // not looked at. to_chars writes no terminating zero, which is why the string is built from the
  // begin and end pointers.
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

std::string Long(int32_t value) { return NumberText(Variant(value)); }

// The three phase currents (channels 14..16, or 18..20 for the voltages) in millivolts.
using Phases = std::array<int32_t, 3>;

// Issues a single query and then picks three consecutive channels out of it, so the phases belong
// to the same reading. A non-zero status counts as a failed query. The values are fetched even
// then, so a caller that must tell a failure from a real reading has to pass queryFailed.
Phases ReadPhases(int32_t firstChannel, bool* queryFailed = nullptr) {
  clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
  const int32_t status = tlg.Tlg_AnalogInput_Query_(false);
  if (queryFailed) *queryFailed = status != 0;
  Phases p{};
  for (int32_t i = 0; i < 3; ++i) p[size_t(i)] = tlg.Tlg_AnalogInput_Value_(firstChannel + i, 2);
  return p;
}

constexpr int32_t kCurrentChannel = 14;
constexpr int32_t kVoltageChannel = 18;

const char* const kCaption = "Test high power relays and voltage/current inputs";
const char* const kZeroCurrentDetails = "Phase-1 = MUX1-0, Phase-2 = MUX1-1, Phase-3 = MUX1-2, ZeroCurr = MUX1-3.";
const char* const kPhaseDetails = "Phase-1 = MUX1-0, Phase-2 = MUX1-1, Phase-3 = MUX1-2.";
const char* const kCurrentsOutOfRange = "Phase currents out of range";

// Asks the settings on each call, so a caller that loops sees the current mode on every pass.
bool BenchTestMode() { return MainApp().Settings().BenchTestMode_(); }

// The Confirm/Reject dialog of the message dialog: button 1 confirms.
Toolbox37::cls_frmUtil_MsgDlg& ConfirmRejectDialog() {
  // One dialog instance serves the whole program run. The heater toggle step relies on this: it
  // shows the dialog in one call and polls the pressed button of the same object afterwards.
  static Toolbox37::cls_frmUtil_MsgDlg dialog;
  return dialog;
}

// Returns the pressed button, with 1 for Confirm. In quasi-modal style it returns 0, meaning no
// answer yet, because the dialog is still open at that moment. The caller must then poll
// ConfirmRejectDialog().ButtonPressed() itself.
int16_t ShowConfirmReject(int32_t style, const std::string& caption, const std::string& text) {
  Toolbox37::cls_frmUtil_MsgDlg& dialog = ConfirmRejectDialog();
  dialog.Buttons(Variant(std::string("&Confirm")), "&Reject");
  dialog.Show(style, Variant(caption), Toolbox37::ucIconQuestion_, Variant(text), -1);
  return style == Toolbox37::ucMsgDlg_QuasiModal_ ? 0 : dialog.ButtonPressed();
}

// Whatever is not button 1 is reported as a rejection, which matches the checks elsewhere that
// accept only 1 as a confirmation.
std::string OperatorPressed(int16_t button) {
  return button == 1 ? "Operator pressed 'Confirm'" : "Operator pressed 'Reject'";
}

void Beep(int32_t count) { Utl().Snd()->Bip(count, 0); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Phase relay delay

void MeasurePhaseRelayDelay(const Variant& TestID, const std::string& TestCaption, int32_t UserResponseOption,
                            int32_t DelayMode, int32_t& StepResult) {
  // Makes one measurement per call and leaves repeating to the caller. StepResult becomes 0 for
  // Continue, 1 for End and 2 for Retry. The outputs stay as the measurement set them, except
  // after a Retry of a turn-on, so the next step can work with the relay in its new position.
  ITestLanguage& tl = SequenceTL();
  if (DelayMode < 0 || DelayMode > 3) RaiseSwErr("131113");
  // The mode packs relay and direction: 0 is relay 1 on, 1 is relay 1 off, 2 is relay 2 on, 3 is
  // relay 2 off. Mode 3, for example, is not below 2, so relay = 2, and 3 % 2 = 1, so turnOn is
  // false.
  const int32_t relay = DelayMode < 2 ? 1 : 2;
  const bool turnOn = DelayMode % 2 == 0;
  const std::string n = Long(relay);
  const std::string direction = turnOn ? "turn-on" : "turn-off";

  Delay(2.0);
  const std::string advice =
      turnOn ? "Check the Phase-" + n +
                   " relay, the Condensor relay and the connection J9 to the Condensor. Check also cable P1. Test "
                   "again before replacing the Relayboard."
             : "Check that the Phase-" + n +
                   " relay and the Condensor relay K4 are in the not activated position. Check also cable P1. Test "
                   "again before replacing the Relayboard.";
  tl.New_(TestID, TestCaption, "Check PHASE-RELAY-" + n + " " + direction + " delay (via CONDENSOR relay)",
          kZeroCurrentDetails, UserResponseOption, "", advice);

  // Each relay and direction has its own pair of limits. Mode 2 reads PhaseRelay2_TurnOnDelay_Min
  // and PhaseRelay2_TurnOnDelay_Max, with 6 and 13.5 as defaults. Both are read once, before the
  // outputs change, so these lookups do not add to the measured time.
  const std::string keyStem = "PhaseRelay" + n + (turnOn ? "_TurnOnDelay_" : "_TurnOffDelay_");
  const float min = Limit(tl, keyStem + "Min", Variant(turnOn ? 6.0 : 0.0)).ToSingle();
  const float max = Limit(tl, keyStem + "Max", Variant(turnOn ? 13.5 : 3.5)).ToSingle();

  // B3 is on in both directions because the phase relay is observed through the condensor current.
  // Turning on adds B5 for relay 1 or B4 for relay 2 with the value 3. Turning off names B3 alone,
  // which drops both phase relays. A turn-off therefore needs the relay to be on already when this
  // function is called.
  if (turnOn)
    SetOutputs(tl, With({{B3, 1}, {relay == 1 ? B5 : B4, 3}}));
  else
    SetOutputs(tl, With({{B3, 1}}));
  // For a turn-off this wait lies between switching the outputs and starting the clock, so the
  // reported delay and its limits count from the end of the wait and not from the switching
  // itself.
  if (!turnOn) Delay(4.0);

  // Unlike the delay limits, the timeout and current keys carry no relay number, so both relays
  // share them. The timeout defaults lie above the delay maxima, 20 against 13.5 and 6 against
  // 3.5. A relay that is merely slow is thus reported with its measured delay and not as a
  // timeout.
  const std::string timeoutKey = turnOn ? "TurnOn_TimeOut" : "TurnOff_TimeOut";
  const Variant timeoutDefault(turnOn ? 20 : 6);
  const std::string limitKey = turnOn ? "Curr_CondensorActive_Min_" : "Curr_CondensorInActive_Max_";
  const Variant limitDefault(turnOn ? 100 : 50);

  std::string errorText;
  std::string values;
  // Polls the currents until the relay has switched, the timeout has passed or a query has failed.
  // An empty errorText at the end means the delay was within its limits.
  const double t0 = Timer();
  for (;;) {
    // Taken before the query, so the time of the query that detects the change is not part of the
    // reported delay. The resolution is one pass of this loop.
    const double elapsed = Timer() - t0;
    bool failed = false;
    const Phases c = ReadPhases(kCurrentChannel, &failed);
    const std::string currents = "Curr-1 = " + Long(c[0]) + ", Curr-2 = " + Long(c[1]) + ", Curr-3 = " +
                                 Long(c[2]) + " (mV). ";
    // Must come before the current comparison. Values from a failed query could otherwise look
    // like a relay that has dropped out and end a turn-off measurement with a false delay.
    if (failed) {
      errorText = "Offline/comm-error while reading analog inputs";
      break;
    }
    // Checked ahead of the currents, so a change first seen in a pass that began after the timeout
    // still counts as a timeout. With the turn-on defaults, a change at 15.0 ends as out of range,
    // while a pass starting at 20.1 ends here.
    if (elapsed > Limit(tl, timeoutKey, timeoutDefault).ToDouble()) {
      errorText = turnOn ? "Timeout while awaiting PHASE-RELAY-" + n + " and CONDENSOR relay to become active"
                         : "Timeout while awaiting PHASE-RELAY-" + n + " relay to become inactive";
      values = "Timeout (sec.): " + Toolbox37::Format(Variant(elapsed), "0.000") + " (<=" +
               NumberText(Limit(tl, timeoutKey, timeoutDefault)) + "). " + currents;
      break;
    }
    // One phase is enough in either direction. For a turn-on with readings of 12, 140 and 90 mV,
    // 140 lies above the default limit of 100 and the change is accepted. For a turn-off, one
    // phase below 50 does the same. The comparisons are strict, so a reading equal to the limit
    // does not count.
    bool crossed = false;
    for (int32_t current : c) {  // the key is read for each comparison
      const double limit = Limit(tl, limitKey, limitDefault).ToDouble();
      if (turnOn ? current > limit : current < limit) crossed = true;
    }
    if (crossed) {
      // Compared in single precision, the same type as the limits, with both ends included. A
      // delay of 7.2 passes the default range 6 to 13.5, while 5.9 leaves the loop with an error
      // although the relay did switch.
      const float delay = static_cast<float>(elapsed);
      if (!(min <= delay && delay <= max)) errorText = "PHASE-RELAY-" + n + " " + direction + " delay out of expected time-range";
      values = (turnOn ? "Turn-on delay (sec.): " : "Turn-off delay (sec.): ") +
               Toolbox37::Format(Variant(elapsed), "0.000") + " (" + SingleText(min) + " - " + SingleText(max) +
               "). " + currents;
      break;
    }
  }

  tl.EvaluateCondition_(!errorText.empty(), errorText, values, tle_None_);
  switch (tl.UserResponse_()) {
    case tlr_End_: StepResult = 1; break;
    case tlr_Retry_:
      // A repeated turn-on is only meaningful from the off state, so the outputs are cleared and
      // given time before the caller measures again. A repeated turn-off needs the opposite, an
      // active relay, and the caller arranges that by running the turn-on once more.
      if (turnOn) {
        AllOff(tl);
        Delay(5.0);
      }
      StepResult = 2;
      break;
    case tlr_Continue_: StepResult = 0; break;
    default: RaiseSwErr(turnOn ? "110238" : "110258");
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Evaporator type

void CheckEvaporatorType(int32_t PhaseRelayNo, int32_t EvapHighRefCurrent, int32_t EvapLowRefCurrent,
                         int32_t& EvapTypeResult) {
  // Sets EvapTypeResult to 0 for a standard evaporator, 1 for VFD and 2 when the operator ended
  // the test. In bench mode nothing is measured or switched and the evaporator counts as standard.
  if (BenchTestMode()) {
    EvapTypeResult = 0;
    return;
  }
  ITestLanguage& tl = SequenceTL();
  // Rounded to the even neighbour on a tie, as the number conversion does.
  const auto longDefault = [](int32_t ref) { return int32_t(std::nearbyint(double(ref) * 0.9)); };
  const int32_t highDefault = longDefault(EvapHighRefCurrent);
  const int32_t lowDefault = longDefault(EvapLowRefCurrent);
  // Relay 1 is output B5, and any other number selects B4. Callers are expected to pass 1 or 2.
  const Out phaseRelay = PhaseRelayNo == 1 ? B5 : B4;

  struct EvapStep {
    double id;
    const char* fans;
    Out relay;
    const char* key;
    int32_t limitDefault;
  };
  // The high speed comes first. The low speed is tried only if the high speed showed no phase
  // above its limit, so a unit is called VFD only when both speeds stay at or below their limits.
  const std::array<EvapStep, 2> steps{EvapStep{21001.171014, "EVAP-HIGH", B1, "PhaseCurr_EvapHigh_StdEvap_Min", highDefault},
                                      EvapStep{21001.171309, "EVAP-LOW", B2, "PhaseCurr_EvapLow_StdEvap_Min", lowDefault}};
  int32_t result = 0;
  for (const EvapStep& step : steps) {
    // Repeats the same fan speed until the operator continues. A repeat overwrites result, so only
    // the last measurement of a speed counts.
    for (;;) {
      tl.New_(Variant(step.id), "NO TEST - Evaporator type check",
              std::string("Measuring ") + step.fans + " phase currents (phase-relay " + Long(PhaseRelayNo) + " active)",
              kPhaseDetails, 3, "", "");
      // Only the chosen fan relay and the phase relay are on. The condensor output B3 is dropped
      // with the rest, so its current cannot be mistaken for that of the fans.
      SetOutputs(tl, With({{step.relay, 1}, {phaseRelay, 3}}));
      Delay(Limit(tl, "SRDelay", Variant(4)).ToSingle());
      const Phases c = ReadPhases(kCurrentChannel);  // a failed query is not examined here
      // A single phase above the limit is enough. With the high-speed default of 92, readings of
      // 95, 20 and 30 give a standard evaporator, while 92, 92 and 92 do not.
      bool standard = false;
      for (int32_t current : c)
        if (current > Limit(tl, step.key, Variant(step.limitDefault)).ToDouble()) standard = true;
      result = standard ? 0 : 1;
      const std::string limitText = NumberText(Limit(tl, step.key, Variant(step.limitDefault)));
      // The item passes either way, since it identifies the unit and does not judge it. The text
      // that would describe an error carries the detected type instead.
      tl.EvaluateCondition_(false, std::string("NO TEST - ") + (standard ? "Standard " : "VFD ") + "evaporator detected",
                            "Ph1= " + Long(c[0]) + ", Ph2= " + Long(c[1]) + ", Ph3= " + Long(c[2]) +
                                " [ One or more > " + limitText + " => Std. evap. ]",
                            tle_None_);
      const int32_t response = tl.UserResponse_();
      if (response == tlr_End_) {
        EvapTypeResult = 2;
        return;
      }
      if (response == tlr_Continue_) break;
    }
    // A standard evaporator is already certain after the high speed, so the low-speed step is
    // skipped.
    if (result == 0) break;
  }
  EvapTypeResult = result;
}

// ---------------------------------------------------------------------------------------------------------------
// Low-power relays and klixons

namespace {

// One row of the low-power table. Outputs in "on" are set to 1 and all others to 0. Only the
// inputs in "expected" are given an expectation for that row.
struct LowPowerStep {
  double id;
  const char* description;
  const char* details;
  std::vector<Out> on;
  std::vector<std::pair<DigitalInput, int32_t>> expected;
  const char* advice;
};

const char* const kAdvA = "Check Relayboard test plug J11, J12 and J19. Test again before replacing the Relayboard";
const char* const kAdvB =
    "Check Relayboard test plugs J11 and J19. Be sure that the special test cable on P2 (for Controller/Cable test) "
    "is removed and the P2 standard cable is attached correctly. Test again before replacing the Relayboard";
const char* const kAdvC =
    "Check Relayboard test plugs J11, J12, J17 and J19. Check also cable P2. Test again before replacing the "
    "Relayboard";
const char* const kAdvD = "Check Relayboard test plug J11 and J19. Test again before replacing the Relayboard";
const char* const kDet1 =
    "DigOut: All inactive => DigIn: HI0 (WATER-COOLED), D0 (COMP_KLIXON), D1 (HEAT_KLIXON) inactive";
const char* const kDet2 = "DigOut: All inactive => DigIn: HI0 (WATER-COOLED) inactive";

// The order of the rows is part of the test. The unload, spare and compressor outputs report
// through the same input HI0, so each active row is followed by one that expects HI0 inactive
// again. Without that, a relay stuck on would make the next active row pass. HO3 and B7 are
// expected to act only together: both on activates the inputs, while rows with just one of them
// expect the listed inputs inactive.
const std::vector<LowPowerStep>& LowPowerSteps() {
  static const std::vector<LowPowerStep> steps{
      {30303.1515, "Check inputs HI0 (WATER-COOLED), D0 (COMP_KLIXON), D1 (HEAT_KLIXON) inactive", kDet1, {},
       {{din_D0, 0}, {din_D1, 0}, {din_HI0, 0}}, kAdvA},
      {30303.151501, "Check COMP_KLIXON and HEAT_KLIXON active",
       "DigOut: HO3 (COMPRESSOR), B7 (alarm) active => DigIn: D0 (COMP_KLIXON), D1 (HEAT_KLIXON) active", {B7, HO3},
       {{din_D0, 1}, {din_D1, 1}}, kAdvB},
      {50209.143617, "Check COMPRESSOR, COMP_KLIXON and HEAT_KLIXON inactive", kDet1, {HO3},
       {{din_D0, 0}, {din_D1, 0}, {din_HI0, 0}}, kAdvA},
      {30303.151502, "Check UNLOAD-1 active", "DigOut: C1 (UNLOAD-1) => DigIn: HI0 (WATER-COOLED) active", {C1},
       {{din_HI0, 1}}, kAdvC},
      {30303.151503, "Check UNLOAD-1 inactive", kDet2, {}, {{din_HI0, 0}}, kAdvD},
      {30303.151504, "Check UNLOAD-2 active", "DigOut: C2 (UNLOAD-2) => DigIn: HI0 (WATER-COOLED) active", {C2},
       {{din_HI0, 1}}, kAdvA},
      {30303.151505, "Check UNLOAD-2 inactive", kDet2, {}, {{din_HI0, 0}}, kAdvD},
      {30303.151506, "Check UNLOAD-3 active", "DigOut: C3 (UNLOAD-3) => DigIn: HI0 (WATER-COOLED) active", {C3},
       {{din_HI0, 1}}, kAdvA},
      {30303.151507, "Check UNLOAD-3 inactive", kDet2, {}, {{din_HI0, 0}}, kAdvD},
      {30303.151508, "Check COMPRESSOR active",
       "DigOut: HO3 (COMPRESSOR), B7 (alarm) active => DigIn: HI0 (WATER-COOLED) active", {B7, HO3}, {{din_HI0, 1}},
       kAdvA},
      {50209.143652, "Check COMPRESSOR inactive", kDet2, {B7}, {{din_HI0, 0}}, kAdvD},
      {30303.15151, "Check SPARE-1 active", "DigOut: A0 (SPARE-1) => DigIn: HI0 (WATER-COOLED) active", {A0},
       {{din_HI0, 1}}, kAdvA},
      {30303.151511, "Check SPARE-1 inactive", kDet2, {}, {{din_HI0, 0}}, kAdvD},
      {30303.151512, "Check SPARE-2 active", "DigOut: A1 (SPARE-2) active => DigIn: HI0 (WATER-COOLED) active", {A1},
       {{din_HI0, 1}}, kAdvA},
      {30303.151513, "Check SPARE-2 inactive", kDet2, {}, {{din_HI0, 0}}, kAdvD},
      {30303.151514, "Check SPARE-3 active", "DigOut: A2 (SPARE-3) active => DigIn: HI0 (WATER-COOLED) active", {A2},
       {{din_HI0, 1}}, kAdvA},
      {30303.151515, "Check SPARE-3 inactive", kDet2, {}, {{din_HI0, 0}}, kAdvD},
      {30303.151516, "Check SPARE-4 active", "DigOut: A3 (SPARE-4) active => DigIn: HI0 (WATER-COOLED) active", {A3},
       {{din_HI0, 1}}, kAdvA},
      {30303.151517, "Check SPARE-4 inactive", kDet2, {}, {{din_HI0, 0}}, kAdvD},
      {30303.151518, "Check COMP_KLIXON and HEAT_KLIXON inactive",
       "DigOut: All inactive => DigIn: D0 (COMP_KLIXON), D1 (HEAT_KLIXON) inactive", {}, {{din_D0, 0}, {din_D1, 0}},
       kAdvA},
  };
  return steps;
}

}  // namespace

// Walks the table in order and stops at the first step the operator ends. StepResult is 1 in that
// case and 0 otherwise, so a failed step the operator continues from does not show in it.
void TestLowPowerRelaysAndKlixon(int32_t& StepResult) {
  ITestLanguage& tl = SequenceTL();
  StepResult = 0;
  for (const LowPowerStep& step : LowPowerSteps()) {
    const StepOutcome outcome = RunStep(
        tl, {step.id, "Test low power relays and klixon", step.description, step.details, 3, "", step.advice}, [&] {
          // Built from zero for each step, so the outputs of the previous row are released in the
          // same call that switches on the new ones.
          Outputs o{};
          for (Out out : step.on) o[out] = 1;
          SetOutputs(tl, o);
          ExpectedDigital expected;
          for (const auto& [input, value] : step.expected) expected.Set(input, value);
          tl.ExpectedDigitalIn_(expected);
          // The settling time is handed to the evaluation and not spent in a separate Delay. It
          // defaults to 0.1, far below the 4 used for the high-power relays.
          tl.EvaluateExpected_(Limit(tl, "SRDelay", Variant(0.1)).ToSingle(), tle_None_);
        });
    if (outcome == StepOutcome::End) {
      StepResult = 1;
      break;
    }
  }
  // Reached after the last step as well as after End, so no low-power output is left on.
  AllOff(tl);
}

// ---------------------------------------------------------------------------------------------------------------
// High-power relays

namespace {

// One call of the high-power relay test: its working state and the item patterns its items follow.
class HighPowerRelayTest {
 public:
  // Keeps only a reference to the check function, which must therefore outlive the object.
  HighPowerRelayTest(int32_t relayboardModel, const DeepFreezeCheck& checkDeepFreezeType)
      : tl_(SequenceTL()), relayboardModel_(relayboardModel), checkDeepFreezeType_(checkDeepFreezeType) {}

  void Run(int32_t& stepResult);

 private:
  // Limit keys for one channel, with the defaults used for each. Minimum and maximum both belong
  // to the permitted range.
  struct Range {
    const char* minKey;
    const char* maxKey;
    int32_t minDefault;
    int32_t maxDefault;
  };
  using PhaseRanges = std::array<Range, 3>;

  // The three phases share their defaults but have separate keys, so a single phase can be given
  // its own limits.
  static PhaseRanges CurrentRanges(int32_t minDefault, int32_t maxDefault) {
    return {Range{"MUX1_0_Min", "MUX1_0_Max", minDefault, maxDefault},
            Range{"MUX1_1_Min", "MUX1_1_Max", minDefault, maxDefault},
            Range{"MUX1_2_Min", "MUX1_2_Max", minDefault, maxDefault}};
  }

  // The response rule: true on Continue; End sets the result and leaves; any other answer repeats.
  enum class Next { Continue, End, Repeat };
  // An unknown response falls under Repeat, so a step is never passed over by accident.
  Next Response() {
    const int32_t response = tl_.UserResponse_();
    if (response == tlr_End_) return Next::End;
    if (response == tlr_Continue_) return Next::Continue;
    return Next::Repeat;
  }

  void Declare(double id, const char* description, const char* details, const std::string& advice,
               const char* caption = kCaption, const char* errorDescription = "") {
    tl_.New_(Variant(id), caption, description, details, 3, errorDescription, advice);
  }

  // Measured-values item (after its declaration): outputs, wait, the three channels, limits read twice.
  void MeasuredValues(const std::optional<Outputs>& outputs, std::optional<int32_t> srDelayDefault,
                      int32_t firstChannel, const PhaseRanges& ranges, const char* errorText) {
    // An empty outputs argument leaves the relays as they are, and an empty delay skips the wait
    // along with its key. The voltage step uses both, as it measures the supply without switching
    // anything.
    if (outputs) SetOutputs(tl_, *outputs);
    if (srDelayDefault) Delay(Limit(tl_, "SRDelay", Variant(*srDelayDefault)).ToSingle());
    // Kept in the object because Differences works on these values and does not read the inputs
    // again.
    phaseValues_ = ReadPhases(firstChannel);
    bool failed = false;
    for (size_t i = 0; i < 3; ++i) {
      const double min = Limit(tl_, ranges[i].minKey, Variant(ranges[i].minDefault)).ToDouble();
      const double max = Limit(tl_, ranges[i].maxKey, Variant(ranges[i].maxDefault)).ToDouble();
      // One phase outside its limits fails the item. With the range 102 to 4230, readings of 102,
      // 900 and 4230 pass, while 101, 900 and 900 fail.
      if (phaseValues_[i] < min || phaseValues_[i] > max) failed = true;
    }
    std::string values;
    for (size_t i = 0; i < 3; ++i) {
      const Variant min = Limit(tl_, ranges[i].minKey, Variant(ranges[i].minDefault));
      const Variant max = Limit(tl_, ranges[i].maxKey, Variant(ranges[i].maxDefault));
      values += "Ph" + Long(int32_t(i + 1)) + "= " + Long(phaseValues_[i]) + " (" + NumberText(min) + "-" +
                NumberText(max) + (i < 2 ? "), " : ") ");
    }
    tl_.EvaluateCondition_(failed, errorText, values, tle_None_);
  }

  // Difference item (after its declaration): the differences of the last measured values.
  void Differences(const char* key, int32_t maxDefault, const char* errorText) {
    // Needs a preceding MeasuredValues. Repeating this item alone would give the same differences,
    // so the callers go back to the measurement on a Retry. With 3000, 3250 and 3350 the
    // differences are 250, 350 and 100, and the voltage default of 300 fails because of Ph1-Ph3.
    phaseDifferences_ = {std::abs(phaseValues_[0] - phaseValues_[1]), std::abs(phaseValues_[0] - phaseValues_[2]),
                         std::abs(phaseValues_[1] - phaseValues_[2])};
    bool failed = false;
    for (int32_t d : phaseDifferences_)
      if (d > Limit(tl_, key, Variant(maxDefault)).ToDouble()) failed = true;
    static const std::array<const char*, 3> kLabels{"Ph1-Ph2= ", "Ph1-Ph3= ", "Ph2-Ph3= "};
    std::string values;
    for (size_t i = 0; i < 3; ++i)
      values += kLabels[i] + Long(phaseDifferences_[i]) + " (<=" + NumberText(Limit(tl_, key, Variant(maxDefault))) +
                (i < 2 ? "), " : ") ");
    tl_.EvaluateCondition_(failed, errorText, values, tle_None_);
  }

  // Expected-inputs item (after its declaration): the current maxima through the test language's comparison.
  void ExpectedInputs(const std::optional<Outputs>& outputs, int32_t srDelayDefault) {
    // Used where no load current should flow: the inputs get a maximum and no minimum, so a
    // reading of zero is fine. The defaults are 50 for the three phases and 70 for the zero
    // current on MUX1-3. The wait is passed to the evaluation instead of being made here.
    if (outputs) SetOutputs(tl_, *outputs);
    ExpectedAnalog expected;
    expected.Set(ain_MUX1_0, std::nullopt, Limit(tl_, "MUX1_0_Max", Variant(50)).ToDouble());
    expected.Set(ain_MUX1_1, std::nullopt, Limit(tl_, "MUX1_1_Max", Variant(50)).ToDouble());
    expected.Set(ain_MUX1_2, std::nullopt, Limit(tl_, "MUX1_2_Max", Variant(50)).ToDouble());
    expected.Set(ain_MUX1_3, std::nullopt, Limit(tl_, "MUX1_3_Max", Variant(70)).ToDouble());
    tl_.ExpectedAnalogIn_(expected);
    tl_.EvaluateExpected_(Limit(tl_, "SRDelay", Variant(srDelayDefault)).ToSingle(), tle_None_);
  }

  // Operator-input item (after its declaration): the answer is recorded, the item always passes.
  int16_t OperatorInput(const std::string& caption, const std::string& text) {
    // The answer steers the sequence and is not a verdict, so the caller has to act on the
    // returned button. Contrast OperatorCheck, where a rejection fails the item.
    Beep(3);
    const int16_t pressed = ShowConfirmReject(Toolbox37::ucMsgDlg_Modal_, caption, text);
    tl_.EvaluateCondition_(false, "", OperatorPressed(pressed), tle_None_);
    return pressed;
  }

  // Operator check item (after its declaration and outputs): fails unless the operator confirms.
  void OperatorCheck(const std::string& caption, const std::string& text, const char* errorText) {
    Beep(1);
    const int16_t pressed = ShowConfirmReject(Toolbox37::ucMsgDlg_Modal_, caption, text);
    tl_.EvaluateCondition_(pressed != 1, errorText, OperatorPressed(pressed), tle_None_);
  }

  // Runs a step (declaration and pattern) until Continue; false when the operator ended the test.
  bool Item(const std::function<void()>& item) {
    // A repeat runs the whole item again, declaration and outputs included, so it does not depend
    // on the state left by the failed attempt. Items must therefore be written so that they can
    // run more than once.
    for (;;) {
      item();
      const Next next = Response();
      if (next == Next::End) return false;
      if (next == Next::Continue) return true;
    }
  }

  bool SupplyNoLoadAndHeater();
  bool PhaseRelaysAndEvaporator();
  bool MeasureDelay(double id, int32_t mode, const char* internalError, int32_t& delayResult);

  ITestLanguage& tl_;
  int32_t relayboardModel_;
  const DeepFreezeCheck& checkDeepFreezeType_;
  bool superFreezerUnit_ = false;
  bool newSuperFreezerUnit_ = false;
  bool vfdEvaporator_ = false;
  Phases phaseValues_{};
  Phases phaseDifferences_{};
};

const char* const kNoLoadAdvice =
    "Check all High Power output connections to relayboard. Check that all Schrack relays are in not activated "
    "position. Test again before replacing the Relayboard.";
const char* const kVoltageAdvice =
    "Check the input voltage on J1A and the high power fuses. Test again before replacing the Relay board.";
const char* const kHeaterAdvice =
    "Check the Heater relay and check the J4 connection to the heater. Test again before replacing the relay board.";

// Finds out the unit type, then runs the two halves of the test. stepResult becomes 1 when the
// type check or the operator ends the sequence, otherwise 0. The warning shown at the start is
// taken back at the end, after the outputs have been cleared, on both of these paths.
void HighPowerRelayTest::Run(int32_t& stepResult) {
  stepResult = 0;
  tl_.ShowWarning_(true);
  int32_t checkCode = 0;
  int32_t deepFreeze = 0;
  // The result selects the branch below: 0 is a normal unit, 1 a possible 'Super Freezer' that the
  // operator has to decide on, 2 a certain one, and 3 ends the test.
  checkDeepFreezeType_(kCaption, 4.0f, checkCode, deepFreeze);
  bool goOn = true;
  switch (deepFreeze) {
    case 0: superFreezerUnit_ = false; break;
    case 1: {
      const std::string code = Long(checkCode);
      const std::string details = "Input entered by operator (check-code " + code + ").";
      tl_.New_(Variant(31201.173608), "NO TEST - 'Super Freezer' unit check",
               "Possibly 'Super Freezer' unit. Operator must confirm or reject", details, 3,
               "NO TEST - Operator input required", "");
      const int16_t pressed = OperatorInput(
          "'Super Freezer' Check",
          "Measurements indicate that this might be a 'Super Freezer' unit.\n\nPlease confirm or reject this.");
      // Only a confirmation makes it a 'Super Freezer'. After a rejection the unit goes through
      // the normal heater and evaporator steps.
      superFreezerUnit_ = pressed == 1;
      tl_.AddNotification("INFO: Possibly 'Super Freezer' unit (code " + code + ") - " +
                          (superFreezerUnit_ ? "Confirmed" : "Rejected") + " by operator.");
      break;
    }
    case 2:
      tl_.AddNotification("INFO: 'Super Freezer' unit.");
      superFreezerUnit_ = true;
      break;
    case 3: goOn = false; break;
    default: RaiseSwErr("174023");
  }
  // The second half runs only if the first was not ended, because && stops at the first false.
  if (goOn) goOn = SupplyNoLoadAndHeater() && PhaseRelaysAndEvaporator();
  if (!goOn) stepResult = 1;
  AllOff(tl_);
  tl_.ShowWarning_(false);
}

// Measures from the supply towards the load: voltages first, then currents with no load, then the
// heater on and off. A blown fuse thus shows up before it can be taken for a bad heater current.
// Returns false as soon as the operator ends a step.
bool HighPowerRelayTest::SupplyNoLoadAndHeater() {
  // Phase voltages and their difference; a Retry of the difference chooses the variant again.
  for (bool again = true; again;) {
    // Limits for normal operation. In bench mode the board model replaces them: 2862 to 5421 for
    // model 1 and 500 to 850 for model 0. Any other model raises an error, because no voltage
    // range is defined for it.
    double id = 20719.1532;
    int32_t min = 3091;
    int32_t max = 5855;
    std::string advice = kVoltageAdvice;
    if (BenchTestMode()) {
      if (relayboardModel_ == 1) {
        id = 50627.104701, min = 2862, max = 5421;
        advice += "\r\nIMPORTANT: Make sure that the MRB is a RZ-5000 with HW revision letter X or higher (i.e. new "
                  "type MRB).";
      } else if (relayboardModel_ == 0) {
        id = 50627.104501, min = 500, max = 850;
        advice += "\r\nIMPORTANT: Make sure that the MRB is a RZV1500 / RZ-5000 with HW revision letter in the "
                  "range A to W (i.e. old type MRB).";
      } else {
        Toolbox37::Raise(kTesterError, "", "Err: 132736");
      }
    }
    const PhaseRanges voltages{Range{"MUX1_4_Min", "MUX1_4_Max", min, max}, Range{"MUX1_5_Min", "MUX1_5_Max", min, max},
                               Range{"MUX1_6_Min", "MUX1_6_Max", min, max}};
    if (!Item([&] {
          Declare(id, "Check phase voltages and fuses",
                  "Phase-1 = MUX1-4, Phase-2 = MUX1-5, Phase-3 = MUX1-6.  TIP: Check if fuse(s) are blown!", advice);
          MeasuredValues(std::nullopt, std::nullopt, kVoltageChannel, voltages, "Phase voltage out of range");
        }))
      return false;
    // Declared outside Item because a Retry must not repeat only this calculation. It sets
    // "again", and the voltages are then measured afresh.
    Declare(20719.1533, "Check phase voltage difference ", "",
            "Check the input voltage on J14 and test again before replacing the Relay board.");
    Differences("PhaseVolt_MaxDiff", 300, "Phase voltage difference too high");
    const Next next = Response();
    if (next == Next::End) return false;
    again = next == Next::Repeat;
  }

  // No outputs are set here, so the currents are checked in the state the outputs already have.
  if (!Item([&] {
        Declare(20506.163202, "Check phase & zero currents - No load", kZeroCurrentDetails, kNoLoadAdvice);
        ExpectedInputs(std::nullopt, 0);
      }))
    return false;

  // B7 accompanies the heater output B0 and also stays on in the later heater-off step, so that
  // only B0 changes between the two.
  const Outputs heaterOn = With({{B0, 1}, {B7, 1}});
  if (superFreezerUnit_) {
    // 6a: new or old 'Super Freezer' unit.
    if (!Item([&] {
          Declare(31204.170223, "NO TEST - Check if new or old 'Super Freezer' unit (HEATER on)", kPhaseDetails, "");
          SetOutputs(tl_, heaterOn);
          Delay(Limit(tl_, "SRDelay", Variant(4)).ToSingle());
          phaseValues_ = ReadPhases(kCurrentChannel);
          // Starts as new and is cleared by the first phase that is not below the limit. With the
          // default of 102, readings of 40, 60 and 110 mean an old unit, since 110 is not below
          // it. Setting it inside the item lets a repeat decide afresh.
          newSuperFreezerUnit_ = true;
          for (int32_t value : phaseValues_)
            if (!(value < Limit(tl_, "MUX1_0_to_2_Min_SF", Variant(102)).ToDouble())) newSuperFreezerUnit_ = false;
          const std::string errorText = std::string("Check-result: ") + (newSuperFreezerUnit_ ? "New " : "Old ") +
                                        "'Super Freezer' unit" + NumberText(Limit(tl_, "MUX1_1_Min_SF", Variant(102)));
          const std::string values = "Ph1= " + Long(phaseValues_[0]) + ", Ph2= " + Long(phaseValues_[1]) +
                                     ", Ph3= " + Long(phaseValues_[2]) + " New if all phases < " +
                                     NumberText(Limit(tl_, "MUX1_0_to_2_Min_SF", Variant(102)));
          // Passes for both kinds of unit. The finding goes into the text and into
          // newSuperFreezerUnit_, which selects the next step.
          tl_.EvaluateCondition_(false, errorText, values, tle_None_);
        }))
      return false;
    tl_.AddNotification(newSuperFreezerUnit_ ? "INFO: New 'Super Freezer' unit w/ ext. contactor."
                                             : "INFO: Old 'Super Freezer' unit - Modification required.");
    if (newSuperFreezerUnit_) {
      // 6b: the operator watches the heater relay toggle while the dialog stays open.
      if (!Item([&] {
            Declare(31204.180851, "Operator must check that HEATER relay (K3) and LED toggles", "", "");
            Beep(1);
            // Quasi-modal, so the call returns while the question is still on the screen and the
            // relay can be switched underneath it. The return value is not used because it is 0 in
            // this style.
            ShowConfirmReject(Toolbox37::ucMsgDlg_QuasiModal_, "Manual Heater Relay Test",
                              "Please confirm - or reject - that HEATER relay (K3) and LED toggles (ON/OFF)");
            int16_t pressed = 0;
            do {
              // Lets the open dialog process its messages. Without it the button press might not
              // be handled and the loop would have no way to end.
              Toolbox37::hooks::PumpMessages();
              SetOutputs(tl_, heaterOn);
              Delay(0.7);
              SetOutputs(tl_, With({{B7, 1}}));
              Delay(0.7);
              // Asked once per on/off cycle, after the off half. The loop therefore always leaves
              // with B0 off, and an answer given early in a cycle takes effect only when that
              // cycle is complete.
              pressed = ConfirmRejectDialog().ButtonPressed();
            } while (pressed == 0);
            tl_.EvaluateCondition_(pressed != 1, "Operator did not confirm that HEATER relay (K3) and LED was toggling",
                                   OperatorPressed(pressed), tle_None_);
          }))
        return false;
    } else {
      // 6c: old 'Super Freezer' unit.
      const Range range{"MUX1_0_to_2_Min", "MUX1_0_to_2_Max", 102, 4230};
      if (!Item([&] {
            Declare(31204.175456, "Check phase & zero currents - 'Super Freezer' HEATER on", kPhaseDetails,
                    kHeaterAdvice);
            MeasuredValues(heaterOn, 4, kCurrentChannel, PhaseRanges{range, range, range}, kCurrentsOutOfRange);
          }))
        return false;
    }
  } else {
    // 6d and 6e: the heater currents and their differences; a Retry of the difference measures again.
    for (bool again = true; again;) {
      if (!Item([&] {
            Declare(20719.1601, "Check phase & zero currents - HEATER on", kZeroCurrentDetails,
                    "Check the Heater relay and check the J4 connection to the heater. Check also cable P2. Test "
                    "again before replacing the relay board.");
            MeasuredValues(heaterOn, 4, kCurrentChannel, CurrentRanges(102, 4230), kCurrentsOutOfRange);
          }))
        return false;
      // As with the voltages, the difference item stands outside Item so that a Retry returns to
      // the heater measurement.
      Declare(20719.1602, "Check phase current differences - HEATER on", "",
              "Check the Heater relay and check the voltage on the J4 connection to the heater. Test again before "
              "replacing the relay board.");
      Differences("PhaseCurr_HeaterOn_MaxDiff", 500, "Phase current difference too high");
      const Next next = Response();
      if (next == Next::End) return false;
      again = next == Next::Repeat;
    }
  }

  // Runs for every kind of unit. With B0 released the currents must fall to the no-load maxima,
  // which reveals a heater relay that stays closed.
  if (!Item([&] {
        Declare(20513.160401, "Check phase & zero currents - HEATER off", kZeroCurrentDetails,
                "Check that the Heater relay is in the not activated position and test again before replacing the "
                "Relayboard.");
        ExpectedInputs(With({{B7, 1}}), 4);
      }))
    return false;
  // Clears B7 as well, so the phase relay tests begin with all outputs off.
  AllOff(tl_);
  return true;
}

// Returns false only when the operator ended the measurement. A Retry returns true with
// delayResult = 2, so the caller must look at delayResult and decide how far to go back. The error
// code names the calling step if the result is outside 0 to 2.
bool HighPowerRelayTest::MeasureDelay(double id, int32_t mode, const char* internalError, int32_t& delayResult) {
  MeasurePhaseRelayDelay(Variant(id), kCaption, 3, mode, delayResult);
  if (delayResult < 0 || delayResult > 2) RaiseSwErr(internalError);
  return delayResult != 1;
}

// Takes each phase relay through turn-on, load current and turn-off, with the evaporator steps
// placed while relay 2 is on. Returns false once the operator ends a step, otherwise true.
bool HighPowerRelayTest::PhaseRelaysAndEvaporator() {
  const PhaseRanges loaded = CurrentRanges(102, 4230);
  // Uses the same pattern as the turn-on measurement before it, so the relays do not switch again
  // and the currents are taken with the condensor already running.
  const auto condensorOn = [&](double id, const char* description, Out relay, const char* advice) {
    return Item([&] {
      Declare(id, description, kZeroCurrentDetails, advice);
      MeasuredValues(With({{B3, 1}, {relay, 3}}), 4, kCurrentChannel, loaded, kCurrentsOutOfRange);
    });
  };
  // Keeps phase relay 2 on and releases the load relays. The phases are still supplied, so a
  // condensor or fan relay that fails to open would show as current. It suits only the steps for
  // relay 2.
  const auto currentsOff = [&](double id, const char* description, const char* advice) {
    return Item([&] {
      Declare(id, description, kZeroCurrentDetails, advice);
      ExpectedInputs(With({{B4, 3}}), 4);
    });
  };
  int32_t result = 0;

  // 9 to 11: phase relay 1; a Retry of the turn-off goes back to the turn-on.
  for (;;) {
    // A Retry of the turn-on repeats just the turn-on, which clears the outputs itself before it
    // comes back with 2.
    do {
      if (!MeasureDelay(21001.140407, 0, "110149", result)) return false;
    } while (result == 2);
    if (!condensorOn(21015.171439, "Check phase & zero currents - PHASE-1 & CONDENSOR on", B5,
                     "Check Phase-1 relay, Condensor relay and voltage on the J9 connection to the Condensor fan. "
                     "Test again before replacing the relayboard."))
      return false;
    if (!MeasureDelay(21001.140526, 1, "110159", result)) return false;
    // A result of 2 falls through to the top of the outer loop. The relay is off at this point, so
    // it must be switched on and checked again before its turn-off can be measured once more.
    if (result == 0) break;
  }
  // 12 to 14: phase relay 2, which stays on through the evaporator steps.
  do {
    if (!MeasureDelay(21001.140538, 2, "110208", result)) return false;
  } while (result == 2);
  if (!condensorOn(21001.141446, "Check phase & zero currents - PHASE-2 & CONDENSOR on", B4,
                   "Check Phase-2 relay, Condensor relay and voltage on the J9 connection to the Condensor fan. Test "
                   "again before replacing the relayboard."))
    return false;
  if (!currentsOff(21001.141616, "Check phase & zero currents - CONDENSOR off",
                   "Check that the Condensor relay are in the not activated position. Test again before replacing "
                   "the Relayboard."))
    return false;

  // 15, 16: evaporator type.
  int32_t evapType = 0;
  // 102 and 81 are also the default minimum currents of the two fan steps below. The type check
  // uses 90 % of them, which gives default limits of 92 and 73.
  CheckEvaporatorType(2, 102, 81, evapType);
  if (evapType == 2) return false;
  if (evapType < 0 || evapType > 2) RaiseSwErr("124635");
  if (evapType == 1) {
    tl_.New_(Variant(21013.120729), "NO TEST - Evaporator type check",
             "VFD evaporator detected. Operator must confirm or reject", "Input entered by operator.", 3,
             "NO TEST - Operator input required", "");
    const int16_t pressed = OperatorInput(
        "VFD Evaporator Relay Test",
        "It has been detected that this unit is equipped with a VFD Evaporator.\n\nPlease confirm or reject this."
        "\n\nNote:\nIf you confirm, you will be promted for response on the following two tests.");
    // A rejected detection leaves the flag false, and the fans are then tested by current like
    // those of a standard evaporator.
    vfdEvaporator_ = pressed == 1;
    tl_.AddNotification(vfdEvaporator_ ? "INFO:\r\nVFD Evaporator was detected and confirmed by operator."
                                       : "INFO:\r\nVFD Evaporator was detected but rejected by operator.");
  }

  // 17 to 20: evaporator fan currents.
  if (!vfdEvaporator_) {
    const auto evapOn = [&](double id, const char* description, Out relay, int32_t minDefault, const char* advice) {
      return Item([&] {
        Declare(id, description, kZeroCurrentDetails, advice);
        MeasuredValues(With({{relay, 1}, {B4, 3}}), 4, kCurrentChannel, CurrentRanges(minDefault, 4230),
                       kCurrentsOutOfRange);
      });
    };
    if (!evapOn(21001.14172, "Check phase & zero currents - EVAP-HIGH on", B1, 102,
                "Check that the Phase 2 relay and the Evap high relay are in the activated position. Test again "
                "before replacing the Relayboard."))
      return false;
    if (!currentsOff(21001.141801, "Check phase & zero currents - EVAP-HIGH off",
                     "Check that the Evap high relay are in the not activated position. Test again before replacing "
                     "the Relayboard."))
      return false;
    // A 'Super Freezer' skips the low-speed current but still goes through the following off
    // check, which needs no fan current.
    if (!superFreezerUnit_ &&
        !evapOn(21001.141834, "Check phase & zero currents - EVAP-LOW on", B2, 81,
                "Check the Evap low relay and check the J8 connection to the Evap low speed fans. Test again before "
                "replacing the relay board."))
      return false;
    if (!currentsOff(21001.141907, "Check phase & zero currents - EVAP-LOW off",
                     "Check that the Evap low relay are in the not activated position. Test again before replacing "
                     "the Relayboard."))
      return false;
  }

  // 21, 22: phase relay 2 turn-off; a Retry measures the turn-on again first.
  for (;;) {
    // Phase relay 2 is still on from the preceding steps, as the turn-off measurement requires.
    // After a Retry it is off, so the inner loop repeats the turn-on until it is accepted, and
    // then the turn-off is measured again.
    if (!MeasureDelay(21001.140641, 3, "110225", result)) return false;
    if (result == 0) break;
    do {
      if (!MeasureDelay(21001.140758, 2, "110217", result)) return false;
    } while (result == 2);
  }

  // 23: the VFD relays by sight.
  if (vfdEvaporator_) {
    if (!Item([&] {
          Declare(21002.121205, "VFD evaporator detected. Check that EVAP-HIGH (K6) is activated",
                  "Result entered by operator.", "");
          // Only the fan relay is switched. Both phase relays are off by now, so the operator
          // judges the relay itself and no current is measured.
          SetOutputs(tl_, With({{B1, 1}}));
          OperatorCheck("VFD Evaporator Relay Test - Step 1 of 2",
                        "Please confirm - or reject - that the EVAP-HIGH relay K6 is ON.",
                        "Operator did not confirm EVAP-HIGH K6 ON");
        }))
      return false;
    if (!Item([&] {
          Declare(21002.121926, "VFD evaporator detected. Check that EVAP-LOW (K5) is activated",
                  "Result entered by operator.", "");
          // Naming only B2 also releases B1, which is why the question asks for K6 off and K5 on
          // together.
          SetOutputs(tl_, With({{B2, 1}}));
          OperatorCheck("VFD Evaporator Relay Test - Step 2 of 2",
                        "Please confirm - or reject - that EVAP-HIGH relay K6 is OFF AND that EVAP-LOW relay K5 is ON.",
                        "Operator did not confirm K6 OFF and K5 ON");
        }))
      return false;
  }
  return true;
}

}  // namespace

void TestHighPowerRelays(int32_t RelayboardModel, const DeepFreezeCheck& CheckDeepFreezeType, int32_t& StepResult) {
  // The object lives just for this call, so no unit type or measured value carries over from one
  // test run to the next.
  HighPowerRelayTest(RelayboardModel, CheckDeepFreezeType).Run(StepResult);
}

}  // namespace RZ5KTest
