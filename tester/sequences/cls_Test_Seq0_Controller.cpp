/*
 * Runs the in-unit checks of a controller one after another and stops at the first procedure that
 * reports an end. RunTest holds the test language in tl_ between InitializeTest_ and
 * TerminateTest_, and the procedures use it from there, so they can run only inside RunTest. Most
 * steps follow one path: set an output or mode, wait, query the controller, compare the reading
 * with limits from the test data and let the operator answer. Procedures that switch battery
 * control or the stepper outputs return them to disabled or zero on both the normal and the
 * operator's end path.
 */
#include "tester/sequences/cls_Test_Seq0_Controller.h"

#include <array>
#include <cstdio>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/sequences/SequenceServices.h"
#include "tester/sequences/StepLoop.h"
#include "tester/sequences/detail/PlugSteps.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Hex.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;

// These values travel through the Result_O parameters; RunTest starts the next procedure only
// while the last result is kGoOn.
constexpr int32_t kEnd = 1;
constexpr int32_t kGoOn = 0;

// Maps an outcome to the codes above. Retries never reach this point, since RunStep handles them
// itself.
int32_t Result(StepOutcome outcome) { return outcome == StepOutcome::End ? kEnd : kGoOn; }

// Handed to DevelopmentDummyStep as a function pointer, so the option is read again when the
// forced result is evaluated.
int32_t DevelopmentSelection() { return MainApp().DevelopmentModeOptions().TestExecution_ControllerTest(); }

// ---- Power and battery ----

constexpr int32_t kBatteryDisabled = 112;
constexpr int32_t kBatteryEnabled = 68;
constexpr int32_t kBatteryCharge = 17;
constexpr int32_t kBatteryDischarge = 34;
const char kPowerCaption[] = "Power & battery control";
const char kK5Advice[] = "Check Controller test plug K5 and test again before replacing the Controller";

// A battery voltage step's evaluation: the voltage in mV against its limits, the text in volts.
void EvaluateBatteryVoltage(ITestLanguage& tl, clsShareTlgRZ5KCtrl_V550& tlg, const std::string& key,
                            int16_t minDefault, int16_t maxDefault) {
  // The query comes first because the value calls below read from its answer. A repeat therefore
  // judges a new measurement.
  tlg.Tlg_BatteryStatus_Query_();
  const int32_t mV = tlg.Tlg_BatteryStatus_Value_(1).ToLong();
  const std::string minKey = key + "_Min", maxKey = key + "_Max";
  const bool failed = OutOfRange(tl, mV, minKey, Variant(minDefault), maxKey, Variant(maxDefault));
  // The limits are read a second time for the text, minimum first, in the same order as OutOfRange
  // reads them.
  const Variant min = Limit(tl, minKey, Variant(minDefault));
  const Variant max = Limit(tl, maxKey, Variant(maxDefault));
  // The comparison stays in millivolts and only the text is scaled: a reading of 12345 with the
  // default limits 11000 and 13000 shows as 12.345V (11 to 13).
  const std::string text = "Value= " + NumberText(Variant(mV / 1000.0)) + "V (" +
                           NumberText(Variant(min.ToDouble() / 1000.0)) + " to " +
                           NumberText(Variant(max.ToDouble() / 1000.0)) + ")";
  tl.EvaluateCondition_(failed, "Battery voltage out of range", text, tle_None_);
}

// ---- Stepper motor ----

struct StepperStep {
  double testID;
  const char* description;
  // Each bridge arm has its own bit in the pattern, and a row sets one upper and one lower arm per
  // bridge. 33 is bits 0 and 5 for Bridge1, 132 is bits 2 and 7 for Bridge2, and 165 is their sum,
  // which drives both bridges at once. Pattern 0 also selects the all-off evaluation.
  int32_t pattern;
  // Selects the limit keys and defaults for two bridges; it must agree with the pattern, as
  // nothing derives one from the other.
  bool bothBridges;
  const char* advice;
};
const char kK3Advice[] = "Check Controller test plug K3 and test again before replacing the Controller";
constexpr StepperStep kStepperSteps[6] = {
    {20508.1451, "All outputs off", 0, false,
     "Check Controller test plug K5 and test again before replacing the Controller"},
    {20508.145101, "Bridge1-UpperLeft / Bridge1-LowerRight", 33, false, kK3Advice},
    {20508.145102, "Bridge1-UpperRight / Bridge1-LowerLeft", 18, false, kK3Advice},
    {20508.145103, "Bridge2-UpperLeft / Bridge2-LowerRight", 132, false, kK3Advice},
    {20508.145104, "Bridge2-UpperRight / Bridge2-LowerLeft", 72, false, kK3Advice},
    {20508.145105, "Bridge1_UpperLeft / Bridge1_LowerRight & Bridge2_UpperLeft / Bridge2_LowerRight", 165, true,
     kK3Advice},
};

}  // namespace

void cls_Test_Seq0_Controller::RunTest(int32_t Argument_I) {
  // The bool variable selects the other overload. Passing Argument_I itself would call this
  // function again without end.
  const bool offline = Argument_I != 0;
  RunTest(offline);
}

void cls_Test_Seq0_Controller::RunTest(const bool& DoOfflineTest_I) {
  // Set before anything else, because the procedures dereference tl_ without a check.
  tl_ = &SequenceTL();
  tl_->InitializeTest_(0, "CTL-20020429-00", "Controller In-Unit test");
  int32_t result = kGoOn;
  // Troubleshooting comes before the normal test. If the operator does not end it there, the run
  // continues with the ordinary steps below.
  if (DoOfflineTest_I) TestOfflineTroubleshooting(result);
  if (result == kGoOn) {
    IDevelopmentModeOptions& options = MainApp().DevelopmentModeOptions();
    // Selection 0 means no forced result, so the real steps run even while development options are
    // active.
    if (options.OptionsActive() && options.TestExecution_ControllerTest() != 0) {
      // The dummy step leaves result at kGoOn, so SetAllDone_ is called after a forced failure as
      // well as after a forced pass.
      DevelopmentDummyStep(*tl_, 90604.161322, "Controller dummy test", &DevelopmentSelection);
    } else {
      SequenceTlg().Tlg_AnalogInput_Query_(false);
      TestAnalogVoltageInputs(result);
      if (result == kGoOn) TestKeyboard(result);
      if (result == kGoOn) TestDigitalInputsVsOutputs(result);
      if (result == kGoOn) TestPowerAndBattery(result);
      if (result == kGoOn && ControllerModel() != 1) TestStepperMotor(result);
      if (result == kGoOn) TestPT100Inputs(result);
    }
    // Skipped when the operator ended the test, so an incomplete run is not marked as done.
    // TerminateTest_ follows in either case.
    if (result == kGoOn) tl_->SetAllDone_(false);
  }
  tl_->TerminateTest_();
  tl_ = nullptr;
}

void cls_Test_Seq0_Controller::TestOfflineTroubleshooting(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  tl.New_(Variant(60310.1337), "Controller offline", "Troubleshooting by operator", "", tlr_AutoEnd_, "", "");
  IMainWindowFace& window = MainApp().MainWindow();
  // The line status is hidden while the wizard is shown and made visible again once Show_ returns.
  window.LineStatusVisible(false);
  ITroubleShootingWizard* wizard = MainApp().OfflineTroubleShootingWizard();
  if (wizard == nullptr) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "OfflineTroubleShooting");
  wizard->Show_();
  window.LineStatusVisible(true);
  // Read only after Show_ has returned, since the report depends on what the operator did in the
  // wizard.
  const std::string report = wizard->ReportText();
  const bool haveReport = !report.empty();
  // A report that is not empty counts as the failure and serves as its error text. An empty report
  // passes, and tle_NoDialog_ is added to the flags.
  tl.EvaluateCondition_(haveReport, report, "",
                        haveReport ? tle_CommErrorsAllowed_ : tle_CommErrorsAllowed_ | tle_NoDialog_);
  Result_O = tl.UserResponse_() == tlr_End_ ? kEnd : kGoOn;
}

void cls_Test_Seq0_Controller::TestKeyboard(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  StepDeclaration step;
  step.TestID = 21015.184626;
  step.TestCaption = "Test keyboard";
  step.TestDescription = "Check that all keys are released";
  step.ErrorAdvice =
      "Disconnect keyboard and test again before replacing the Controller. Note: The keyboard must be tested "
      "manually.";
  Result_O = Result(RunStep(tl, step, [&] {
    clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
    // Declared inside the execution, so a repeat starts from zero and a key released in the
    // meantime no longer counts.
    uint32_t keys = 0;
    for (int read = 0; read < 5; ++read) {
      tlg.Tlg_KeyboardScanEnable_Command_(-1);  // True
      tlg.Tlg_KeybScanRead_Query_();
      // The five reads are combined with OR, so a key seen in just one of them fails the step:
      // reads of 0, 0, 4, 0, 0 leave 4. The mask keeps the low 24 bits and drops the rest of the
      // returned value.
      keys |= static_cast<uint32_t>(tlg.Tlg_KeybScanRead_Value_()) & 0xFFFFFF;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", keys);
    const std::string text = "Key value= " + Utl().Hex()->FormatHex(hex, 5) + "h";
    tl.EvaluateCondition_(keys != 0, "One or more keyboard inputs are activated", text, tle_None_);
  }));
}

void cls_Test_Seq0_Controller::TestDigitalInputsVsOutputs(int32_t& Result_O) {
  // The step sequence is shared with the cable test; the table passed here supplies what is
  // specific to the controller test.
  Result_O = detail::RunDigitalSteps(*tl_, detail::kControllerPlugSteps);
}

void cls_Test_Seq0_Controller::TestAnalogVoltageInputs(int32_t& Result_O) {
  Result_O = detail::RunAnalogVoltageSteps(*tl_, detail::kControllerPlugSteps);
}

void cls_Test_Seq0_Controller::TestPT100Inputs(int32_t& Result_O) {
  Result_O = detail::RunPt100Step(*tl_, detail::kControllerPlugSteps);
}

void cls_Test_Seq0_Controller::TestPowerAndBattery(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  // Battery control starts from the disabled state, whatever was set before this procedure.
  SequenceTlg().Tlg_BatteryControl_Command_(kBatteryDisabled);
  Result_O = kEnd;
  // Each way out after this point goes through finish, so battery control is disabled again
  // whether the operator ends the test or all steps have run.
  auto finish = [&](int32_t result) {
    SequenceTlg().Tlg_BatteryControl_Command_(kBatteryDisabled);
    Result_O = result;
  };
  StepDeclaration step;
  step.TestCaption = kPowerCaption;

  step.TestID = 20719.1058;
  step.TestDescription = "Power status (AC on)";
  step.ErrorAdvice = "Check Controller 28VAC Power";
  if (RunStep(tl, step, [&] {
        clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
        tlg.Tlg_BatteryStatus_Query_();
        tl.EvaluateCondition_(tlg.Tlg_BatteryStatus_Value_(4).ToBool(), "AC-on not on", "", tle_None_);
      }) == StepOutcome::End)
    return finish(kEnd);

  step.TestID = 20719.1031;
  step.TestDescription = "NTC temperature sensor";
  step.ErrorAdvice = kK5Advice;
  if (RunStep(tl, step, [&] {
        clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
        tlg.Tlg_BatteryStatus_Query_();
        const int32_t ohm = tlg.Tlg_BatteryStatus_Value_(3).ToLong();
        // The limits are inclusive: with the defaults, 9000 and 11000 ohm pass, while 8999 and
        // 11001 fail.
        const bool failed = OutOfRange(tl, ohm, "BatNTC_Min", Variant(9000.0), "BatNTC_Max", Variant(11000.0));
        const std::string text =
            RangeText(tl, Variant(ohm), " ohm", "BatNTC_Min", Variant(9000.0), "BatNTC_Max", Variant(11000.0));
        tl.EvaluateCondition_(failed, "Battery NTC value out of range", text, tle_None_);
      }) == StepOutcome::End)
    return finish(kEnd);

  // Sent once, outside RunStep, with half a second to take effect before the disabled voltage is
  // measured. Repeating that step does not send it again.
  SequenceTlg().Tlg_RTCAlarmStop_Command_();
  Delay(0.5);

  // The TestID and advice of the disabled step depend on the model, read in each execution.
  step.TestDescription = "Battery voltage (disabled)";
  if (RunStep(
          tl, step,
          [&] { EvaluateBatteryVoltage(tl, SequenceTlg(), "BatVolt_Disabled", 11000, 13000); },
          [&](StepDeclaration& declaration) {
            // The item is set before New_ declares it, so models 3 and 4 are logged under their
            // own TestID. Their advice leaves out fuse F3.
            const int32_t model = ControllerModel();
            if (model == 3 || model == 4) {
              declaration.TestID = 20719.104301;
              declaration.ErrorAdvice = "Check Controller test plug K5. Test again before replacing the Controller";
            } else {
              declaration.TestID = 20719.1043;
              declaration.ErrorAdvice =
                  "Check Controller battery fuse F3 and test plug K5. Test again before replacing the Controller";
            }
          }) == StepOutcome::End)
    return finish(kEnd);

  // A controlled step: the code, the wait, the reading.
  auto controlled = [&](double testID, const char* description, int32_t code, const std::string& key,
                        int16_t minDefault, int16_t maxDefault) {
    // A fresh declaration per call keeps the changes made to the outer step by the previous items
    // out of these ones.
    StepDeclaration s;
    s.TestID = testID;
    s.TestCaption = kPowerCaption;
    s.TestDescription = description;
    s.ErrorAdvice = kK5Advice;
    return RunStep(tl, s, [&] {
      clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
      // The code is sent again on each repeat, followed by the full wait, so the reading is not
      // taken before the battery circuit has had time to settle.
      tlg.Tlg_BatteryControl_Command_(code);
      // Read after the item is declared, so each controlled step can have its own SRDelay; without
      // one the wait is 2 seconds.
      Delay(Limit(tl, "SRDelay", Variant(int16_t{2})).ToDouble());
      EvaluateBatteryVoltage(tl, tlg, key, minDefault, maxDefault);
    });
  };
  // The model is tested first, so on model 4 the enabled step is neither declared nor measured and
  // the test goes on to the charge step.
  if (ControllerModel() != 4 &&
      controlled(20719.1108, "Battery voltage (enabled)", kBatteryEnabled, "BatVolt_Enabled", 3500, 7000) ==
          StepOutcome::End)
    return finish(kEnd);
  // Battery control is disabled between two modes, so charge does not follow directly on enabled.
  // The charge step then sends its own code.
  SequenceTlg().Tlg_BatteryControl_Command_(kBatteryDisabled);
  if (controlled(20719.1117, "Battery voltage (charge)", kBatteryCharge, "BatVolt_Charge", 15000, 18000) ==
      StepOutcome::End)
    return finish(kEnd);
  // The same pause between charge and discharge, which keeps the two modes from following each
  // other directly.
  SequenceTlg().Tlg_BatteryControl_Command_(kBatteryDisabled);
  if (controlled(20719.112, "Battery voltage (discharge)", kBatteryDischarge, "BatVolt_Discharge", 200, 2000) ==
      StepOutcome::End)
    return finish(kEnd);
  finish(kGoOn);
}

void cls_Test_Seq0_Controller::TestStepperMotor(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  Result_O = kGoOn;
  for (const StepperStep& row : kStepperSteps) {
    StepDeclaration step;
    step.TestID = row.testID;
    step.TestCaption = "Steppermotor control";
    step.TestDescription = row.description;
    step.ErrorAdvice = row.advice;
    const bool allOff = row.pattern == 0;
    const StepOutcome outcome = RunStep(tl, step, [&] {
      clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
      tlg.Tlg_StepMotorOutput_Command_(row.pattern);
      // Only driven patterns wait before the measurement; the all-off row is measured right after
      // its command.
      if (!allOff) Delay(Limit(tl, "SRDelay", Variant(int16_t{1})).ToDouble());
      // Has to follow the output command and the wait, because the current read below comes from
      // this query.
      tlg.Tlg_AnalogInput_Query_(false);
      const int32_t mA = tlg.Tlg_AnalogInput_Value_(9, 4);
      if (allOff) {
        // With all outputs off only an upper limit applies. With the default of 32, a reading of
        // 32 mA passes and 33 mA fails.
        const bool failed = mA > Limit(tl, "AllOff_Max", Variant(int16_t{32})).ToDouble();
        const std::string text = "Value= " + NumberText(Variant(mA)) + "mA (<" +
                                 NumberText(Limit(tl, "AllOff_Max", Variant(int16_t{32}))) + ")";
        tl.EvaluateCondition_(failed, "Steppermotor output current too high", text, tle_None_);
        return;
      }
      // Two driven bridges draw more current, so they have their own keys and range. With the
      // defaults, whole readings of 103 to 153 mA pass for one bridge and 180 to 332 mA for two.
      const std::string minKey = row.bothBridges ? "TwoBridgesOn_Min" : "OneBridgeOn_Min";
      const std::string maxKey = row.bothBridges ? "TwoBridgesOn_Max" : "OneBridgeOn_Max";
      const Variant minDefault(row.bothBridges ? 179.2 : 102.4);
      const Variant maxDefault(row.bothBridges ? 332.8 : 153.6);
      const bool failed = OutOfRange(tl, mA, minKey, minDefault, maxKey, maxDefault);
      const std::string text = RangeText(tl, Variant(mA), "mA", minKey, minDefault, maxKey, maxDefault);
      tl.EvaluateCondition_(failed, "Steppermotor output current out of range", text, tle_None_);
    });
    if (outcome == StepOutcome::End) {
      Result_O = kEnd;
      // Leaves the loop instead of returning, so the command below still switches the outputs off.
      break;
    }
  }
  SequenceTlg().Tlg_StepMotorOutput_Command_(0);
}

}  // namespace RZ5KTest
