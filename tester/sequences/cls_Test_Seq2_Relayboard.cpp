/*
 * Tests a relay board through its analog inputs, low-power relays, PT100 inputs and high-power
 * relays, in that order, and stops when a procedure reports an end. RunTest stores the board model
 * and the test language in members that the later procedures rely on. The high-power test lives
 * outside the class and calls back into CheckDeepFreezeType, which combines one current
 * measurement and two controller registers into a verdict. Limits come from the test data, with
 * separate keys where the two controller model groups differ.
 */
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"

#include <array>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/sequences/RelayboardPowerSteps.h"
#include "tester/sequences/SequenceServices.h"
#include "tester/sequences/StepLoop.h"
#include "tester/sequences/detail/PlugSteps.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;
using detail::AnalogLimit;

constexpr int32_t kEnd = 1;
constexpr int32_t kGoOn = 0;
// Passed as the second argument of Tlg_AnalogInput_Value_ to choose the unit of the reading. It
// has to match the unit of the limits the reading is compared with.
constexpr int32_t kMillivolts = 2;
constexpr int32_t kHundredthsDegree = 3;

int32_t Result(StepOutcome outcome) { return outcome == StepOutcome::End ? kEnd : kGoOn; }

int32_t DevelopmentSelection() { return MainApp().DevelopmentModeOptions().TestExecution_RelayboardTest(); }

using detail::OutputSetting;
using detail::SetOutputs;

// ---- Analog inputs ----

const char kAnalogCaption[] = "Test analog inputs";
// MUX1-7 reads this when the interconnection cables are not plugged (both ends excluded).
constexpr int32_t kUnpluggedLow = 520;
// Readings of 521 to 559 mV bring up the caution. That window lies well below the default MUX1-7
// limits of 1850 to 2475, so a good reading does not trigger it.
constexpr int32_t kUnpluggedHigh = 560;
constexpr int32_t kUnpluggedChannel = 21;
const char kUnpluggedText[] =
    "Measurements indicate that one or more interconnection cables might not be properly connected!     \n\n"
    "Please check connections between controller and MRB.";

// A row holds the channel, then the key and default of the minimum, then those of the maximum. The
// default applies when the test data has no such key.
constexpr std::array<AnalogLimit, 1> kMux1_7 = {{{ain_MUX1_7, "MUX1_7_Min", 1850, "MUX1_7_Max", 2475}}};
// The expected AIN4 level depends on the model group: 3110 to 3310 for G2, but 520 to 560 for G3.
// The group is part of the key, so test data can adjust one without touching the other.
constexpr AnalogLimit kAin4G2 = {ain_AIN4, "AIN4_Min_G2", 3110, "AIN4_Max_G2", 3310};
constexpr AnalogLimit kAin4G3 = {ain_AIN4, "AIN4_Min_G3", 520, "AIN4_Max_G3", 560};
constexpr std::array<AnalogLimit, 3> kMux2G2 = {{{ain_MUX2_1, "MUX2_1_Min_G2", 2430, "MUX2_1_Max_G2", 2580},
                                                 {ain_MUX2_2, "MUX2_2_Min_G2", 2430, "MUX2_2_Max_G2", 2580},
                                                 {ain_MUX2_5, "MUX2_5_Min_G2", 520, "MUX2_5_Max_G2", 560}}};
// G3 has no row for MUX2_1, which only the G2 table lists. Channels with the same limits in both
// groups are in the common table below.
constexpr std::array<AnalogLimit, 2> kMux2G3 = {{{ain_MUX2_2, "MUX2_2_Min_G3", 4230, "MUX2_2_Max_G3", 4490},
                                                 {ain_MUX2_5, "MUX2_5_Min_G3", 3110, "MUX2_5_Max_G3", 3310}}};
constexpr std::array<AnalogLimit, 2> kMux2Common = {{{ain_MUX2_0, "MUX2_0_Min", 4230, "MUX2_0_Max", 4490},
                                                     {ain_MUX2_4, "MUX2_4_Min", 2430, "MUX2_4_Max", 2580}}};

// ---- PT100 ----

// The PT100 channels of the table, as the command set numbers them.
constexpr int32_t kPt100Channel[4] = {22, 23, 24, 25};

// Reads the channel and its keys: inside both limits, both ends excluded.
bool Settled(ITestLanguage& tl, clsShareTlgRZ5KCtrl_V550& tlg, int32_t channel, const AnalogLimit& limit) {
  const int32_t value = tlg.Tlg_AnalogInput_Value_(channel, kHundredthsDegree);
  const double min = Limit(tl, limit.minKey, Variant(limit.minDefault)).ToDouble();
  const double max = Limit(tl, limit.maxKey, Variant(limit.maxDefault)).ToDouble();
  return value > min && value < max;
}

// ---- Deep-freeze detection ----

constexpr int32_t kDeepFreezeEnd = 3;
// The value that marks a deep-freeze unit in either of the two type registers.
constexpr int32_t kTypeRegisterDeepFreeze = 3;
constexpr int32_t kTypeRegister1 = 0xB024;
constexpr int32_t kTypeRegister2 = 0xB070;
constexpr int32_t kPhaseRelay2TurnOn = 2;

// Gives only the wording of a check. The decision itself is collected in the bits of
// CheckDeepFreezeType.
std::string Verdict(bool deepFreeze) { return deepFreeze ? "Check result = Deep freeze" : "Check result = Not deep freeze"; }

}  // namespace

void cls_Test_Seq2_Relayboard::RunTest(int32_t MRBType_I) {
  // Kept for TestHighPowerRelays, which runs last and passes it to the power steps.
  RelayboardModel = MRBType_I;
  tl_ = &SequenceTL();
  tl_->InitializeTest_(2, "RLB-20030108-00", "Relayboard In-Unit test");
  // The model is checked and announced only in bench test mode; otherwise the argument is stored
  // without a check.
  if (MainApp().Settings().BenchTestMode_()) {
    switch (MRBType_I) {
      case 0:
        tl_->AddNotification(
            "INFO:\r\nMRB model selected by operator to be RZV1500 / RZ-5000 up to\r\n(but not including) HW "
            "revision X.");
        break;
      case 1:
        tl_->AddNotification("INFO:\r\nMRB model selected by operator to be RZ-5000 HW revision X or higher.");
        break;
      default:
        Toolbox37::Raise(kTesterError, "", "Err: 133353");  // the run control's guard closes the run
    }
  }
  int32_t result = kGoOn;
  IDevelopmentModeOptions& options = MainApp().DevelopmentModeOptions();
  // With selection 0 the real steps run even while development options are active.
  if (options.OptionsActive() && options.TestExecution_RelayboardTest() != 0) {
    DevelopmentDummyStep(*tl_, 90604.161324, "Relayboard dummy test", &DevelopmentSelection);
  } else {
    SequenceTlg().Tlg_AnalogInput_Query_(false);
    TestAnalogInputs(result);
    if (result == kGoOn) TestLowPowerRelaysAndKlixon(result);
    if (result == kGoOn) TestPT100Inputs(result);
    if (result == kGoOn) TestHighPowerRelays(result);
  }
  // An operator's end skips this, so a broken-off run is not marked as done.
  if (result == kGoOn) tl_->SetAllDone_(false);
  tl_->TerminateTest_();
  tl_ = nullptr;
}

// Returns 0 for no deep-freeze unit, 1 for possibly, 2 for certain and 3 when the operator ends.
// Three checks each add a bit: 1 for low evaporator currents, 2 and 4 for the two type registers.
// The outputs are switched here, so the caller must not expect its own relay settings to survive
// the call.
int32_t cls_Test_Seq2_Relayboard::CheckDeepFreezeType(const std::string& Caption_I, const float& DefaultDelay_I,
                                                      int32_t& IndicationBits_O) {
  // Bench mode returns before anything is switched or measured and leaves IndicationBits_O as the
  // caller set it.
  if (MainApp().Settings().BenchTestMode_()) return 0;
  ITestLanguage& tl = *tl_;
  int32_t bits = 0;
  // Every return but the bench one: the bits, all outputs off, the pause.
  auto finish = [&](int32_t result) {
    // The three checks can only produce 0 to 7; any other value means the bit constants have been
    // changed wrongly.
    if (bits < 0 || bits > 7) RaiseSwErr("153926");
    IndicationBits_O = bits;
    // All outputs go off before the pause, so the caller continues 2.5 seconds after the relays
    // were released, on the end path too.
    SetOutputs(tl, OutputSetting{});
    Delay(2.5);
    return result;
  };

  // Repeats the turn-on measurement of phase relay 2 for as long as it asks for a retry. Step 1
  // below drives the same relay.
  for (;;) {
    int32_t delayResult = 0;
    MeasurePhaseRelayDelay(Variant(31201.142156), Caption_I, 3, kPhaseRelay2TurnOn, delayResult);
    if (delayResult == 0) break;
    // No check has run yet, so the caller receives 0 as the indication bits.
    if (delayResult == 1) return finish(kDeepFreezeEnd);
    if (delayResult != 2) RaiseSwErr("125951");
  }

  StepDeclaration step;
  step.TestCaption = Caption_I;

  step.TestID = 31201.142234;
  step.TestDescription = "Check if deep-freeze type - Step 1";
  step.TestDetails = "Checking EVAP-LOW phase currents";
  if (RunStep(tl, step, [&] {
        // Starts with all outputs at 0, so only the two relays named below are on during the
        // measurement.
        OutputSetting o{};
        o[detail::oB2] = 1;  // EVAP-LOW
        o[detail::oB4] = 1;  // phase relay 2
        SetOutputs(tl, o);
        // The caller's delay is only the default; an SRDelay in the test data for this item takes
        // precedence.
        Delay(static_cast<float>(Limit(tl, "SRDelay", Variant(DefaultDelay_I)).ToDouble()));
        clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
        tlg.Tlg_AnalogInput_Query_(false);
        const int32_t ph1 = tlg.Tlg_AnalogInput_Value_(14, kMillivolts);
        const int32_t ph2 = tlg.Tlg_AnalogInput_Value_(15, kMillivolts);
        const int32_t ph3 = tlg.Tlg_AnalogInput_Value_(16, kMillivolts);
        // All three limits are read before the comparison, which stops at the first phase that is
        // too high and would otherwise skip the remaining keys.
        const double max0 = Limit(tl, "MUX1_0_Max", Variant(int16_t{100})).ToDouble();
        const double max1 = Limit(tl, "MUX1_1_Max", Variant(int16_t{100})).ToDouble();
        const double max2 = Limit(tl, "MUX1_2_Max", Variant(int16_t{100})).ToDouble();
        // All three phases must be strictly below their limits. With the default of 100, readings
        // of 40, 35 and 99 count as deep freeze, while 40, 35 and 100 do not.
        const bool low = ph1 < max0 && ph2 < max1 && ph3 < max2;
        if (low) bits |= 1;
        // The condition is always false, so this item informs and cannot fail. The operator can
        // still end the test or repeat the step.
        tl.EvaluateCondition_(false, Verdict(low),
                              "Ph1= " + NumberText(Variant(ph1)) + ", Ph2= " + NumberText(Variant(ph2)) +
                                  ", Ph3= " + NumberText(Variant(ph3)),
                              tle_None_);
      }) == StepOutcome::End)
    return finish(kDeepFreezeEnd);
  // The relays are released before the register steps, which need no outputs and may wait for the
  // operator.
  SetOutputs(tl, OutputSetting{});

  // Shared by both register steps, because each shows both values. Step 2 therefore shows
  // OldSwitchPos as 0, as r2 is not read until step 3.
  int32_t r1 = 0, r2 = 0;
  auto typeRegisterStep = [&](double testID, const char* description, const char* details, int32_t address,
                              int32_t& value, int32_t bit) {
    // Reuses the outer step and its caption; the three fields that differ must be set before
    // RunStep copies the declaration.
    step.TestID = testID;
    step.TestDescription = description;
    step.TestDetails = details;
    return RunStep(tl, step, [&] {
      clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
      tlg.Tlg_MemoReadByte_Query_(0, address);
      value = tlg.Tlg_MemoReadByte_Value_();
      const bool deepFreeze = value == kTypeRegisterDeepFreeze;
      if (deepFreeze) bits |= bit;
      tl.EvaluateCondition_(false, Verdict(deepFreeze),
                            "SwUnitType= " + NumberText(Variant(r1)) + ", OldSwitchPos= " + NumberText(Variant(r2)),
                            tle_None_);
    });
  };
  if (typeRegisterStep(31201.142726, "Check if deep-freeze type - Step 2",
                       "Checking controller setting (controller type register 1)", kTypeRegister1, r1,
                       2) == StepOutcome::End)
    return finish(kDeepFreezeEnd);
  if (typeRegisterStep(31201.142801, "Check if deep-freeze type - Step 3",
                       "Checking controller setting  (controller type register 2)", kTypeRegister2, r2,
                       4) == StepOutcome::End)
    return finish(kDeepFreezeEnd);

  // Only full agreement gives a certain result: 7 returns 2. A partial match such as 5, from the
  // currents and register 2, returns 1, and 0 returns 0.
  return finish(bits == 7 ? 2 : bits != 0 ? 1 : 0);
}

void cls_Test_Seq2_Relayboard::TestAnalogInputs(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  // Preset so that the plain returns below report an operator's end; the last step overwrites it.
  Result_O = kEnd;
  {
    clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
    // A result of 0 means the query succeeded. After a failed query the reading is not used and no
    // caution is shown.
    if (tlg.Tlg_AnalogInput_Query_(false) == 0) {
      const int32_t mV = tlg.Tlg_AnalogInput_Value_(kUnpluggedChannel, kMillivolts);
      // The caution only informs the operator. The steps below run regardless and judge the inputs
      // by their own limits.
      if (mV > kUnpluggedLow && mV < kUnpluggedHigh) {
        Utl().Snd()->Bip(3);
        Toolbox37::hooks::MsgBox(kUnpluggedText, Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbExclamation,
                                 "CAUTION");
      }
    }
  }

  StepDeclaration step;
  step.TestCaption = kAnalogCaption;

  step.TestID = 20517.11020201;
  step.TestDescription = "Voltage input (MUX1-7)";
  step.ErrorAdvice = "Check Relayboard test plug J14 and cable P1. Test again before replacing the Relayboard";
  if (RunStep(tl, step, [&] { detail::EvaluateAnalog(tl, ExpectedAnalog{}, kMux1_7); }) == StepOutcome::End) return;

  step.TestID = 21120.135901;
  step.TestDescription = "NTC inputs (AIN0 to AIN5)";
  step.ErrorAdvice =
      "Check Relayboard test plugs P1, P3, J14 and J15. Test again before replacing the Relayboard";
  // Both group rows are handed over, since AIN4 is the input whose limits differ between G2 and
  // G3.
  if (detail::RunNtcStep(tl, step, kAin4G2, kAin4G3) == StepOutcome::End) return;

  // A repeat asks the model again.
  step.TestID = 21120.143903;
  step.ErrorAdvice =
      "Check Relayboard test plugs J13, J14 and J15. Check also cables P1, P8 (= P3 on MRB). Test again before "
      "replacing the Relayboard";
  Result_O = Result(detail::RunMux2Step(tl, step, kMux2G2, kMux2G3, kMux2Common));
}

void cls_Test_Seq2_Relayboard::TestPT100Inputs(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  // Read once before the step, so the description, the polling and the evaluation agree on the
  // number of channels across repeats.
  const bool g2 = IsG2(ControllerModel());
  StepDeclaration step;
  step.TestID = 20508.122801;
  step.TestCaption = kAnalogCaption;
  step.TestDescription = g2 ? "PT100 inputs (CH1 - CH3)" : "PT100 inputs (CH1 - CH4)";
  step.ErrorAdvice = "Check Relayboard test plug J13 and cable P3. Test again before replacing the Relayboard";
  // Lives outside the execution, so the wait for settled readings happens once and a repeat goes
  // straight to the evaluation.
  bool settlingDone = false;
  Result_O = Result(RunStep(tl, step, [&] {
    if (!settlingDone) {
      // Poll without a pause until the readings lie inside their limits or the time-out has passed; the step's
      // judgement is the test language's own reading.
      settlingDone = true;
      // The time-out is read after the item is declared and so comes from its section. By default
      // polling goes on for about 30 seconds.
      const double deadline = Timer() + Limit(tl, "RetryLoopTimeout", Variant(int16_t{30})).ToDouble();
      clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
      for (;;) {
        // A failed query ends the polling at once and leaves the outcome to the evaluation below.
        if (tlg.Tlg_AnalogInput_Query_(false) != 0) break;
        bool inRange = true;
        // Settled stands before inRange in the condition, so all three channels and their keys are
        // read even after one has been found outside its limits.
        for (size_t n = 0; n < detail::kPt100Limits.size(); ++n)
          inRange = Settled(tl, tlg, kPt100Channel[n], detail::kPt100Limits[n]) && inRange;
        // G2 is done with three channels; other models also need the fourth, which is read only
        // once the first three are inside.
        if (inRange && (g2 || Settled(tl, tlg, kPt100Channel[3], detail::kPt100_4))) break;
        // Running out of time is not a failure in itself; it only ends the wait.
        if (Timer() > deadline) break;
      }
    }
    ExpectedAnalog expected;
    // The first three channels' limits go into expected, while the fourth is passed separately
    // below: an empty span for G2, one row for the other models.
    detail::ReadLimits(tl, detail::kPt100Limits, expected);
    detail::EvaluateAnalog(tl, expected, g2 ? std::span<const AnalogLimit>() : std::span(&detail::kPt100_4, 1));
  }));
}

// The power steps run on the board model of this run; the deep-freeze check is this sequence's.
void cls_Test_Seq2_Relayboard::TestHighPowerRelays(int32_t& Result_O) {
  // The namespace is needed: without it the name would find this member function instead of the
  // free one.
  RZ5KTest::TestHighPowerRelays(
      RelayboardModel,
      [this](const std::string& caption, float defaultDelay, int32_t& checkCode, int32_t& result) {
        // Turns the returned verdict into the callback's output parameter. The callback uses this
        // object and its tl_, so it may be called only while the run is active.
        result = CheckDeepFreezeType(caption, defaultDelay, checkCode);
      },
      Result_O);
}

}  // namespace RZ5KTest
