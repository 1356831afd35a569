#include "tester/sequences/cls_Test_Seq0_Controller.h"

#include <array>
#include <cstdio>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/sequences/SequenceServices.h"
#include "tester/sequences/StepLoop.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Hex.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;

constexpr int32_t kEnd = 1;
constexpr int32_t kGoOn = 0;

int32_t Result(StepOutcome outcome) { return outcome == StepOutcome::End ? kEnd : kGoOn; }

int32_t DevelopmentSelection() { return MainApp().DevelopmentModeOptions().TestExecution_ControllerTest(); }

// ---- Digital inputs versus outputs ----

// The outputs in the order SetDigitalOut_ takes them.
enum OutputIndex : int32_t { oA0, oA1, oA2, oA3, oB0, oB1, oB2, oB3, oB4, oB5, oB6, oB7, oC1, oC2, oC3, oD6, oD7, oHO3 };
constexpr int32_t kNone = -1;

struct DigitalStep {
  double testID;
  int32_t output;  // switched on (kNone: all off)
  int32_t input;   // expected active (kNone: all inactive)
  const char* description;
};

// The test plug on P2 loops each output back to one input.
constexpr DigitalStep kDigitalSteps[19] = {
    {20508.1359, kNone, kNone, "Output: all inactive => Input: all inactive"},
    {20508.135901, oB0, din_HI0, "output: B0 active, input: HI0 active"},
    {20508.135902, oD6, din_HI1, "output: D6 active, input: HI1 active"},
    {20508.135903, oD7, din_HI2, "output: D7 active, input: HI2 active"},
    {20508.135904, oB1, din_HI3, "output: B1 active, input: HI3 active"},
    {20508.135905, oB2, din_D0, "output: B2 active, input: D0 active"},
    {20508.135906, oB3, din_D1, "output: B3 active, input: D1 active"},
    {20508.135907, oB4, din_D2, "output: B4 active, input: D2 active"},
    {20508.135908, oB5, din_D3, "output: B5 active, input: D3 active"},
    {20508.135909, oB6, din_D4, "output: B6 active, input: D4 active"},
    {20508.13591, oC1, din_HI0, "output: C1 active, input: HI0 active"},
    {20508.135911, oC2, din_HI1, "output: C2 active, input: HI1 active"},
    {20508.135912, oC3, din_HI2, "output: C3 active, input: HI2 active"},
    {20508.135913, oB7, din_HI3, "output: B7 active, input: HI3 active"},
    {20508.135914, oHO3, din_D0, "output: HO3 active, input: D0 active"},
    {20508.135915, oA0, din_D1, "output: A0 active, input: D1 active"},
    {20508.135916, oA1, din_D2, "output: A1 active, input: D2 active"},
    {20508.135917, oA2, din_D3, "output: A2 active, input: D3 active"},
    {20508.135918, oA3, din_D4, "output: A3 active, input: D4 active"},
};

// ---- Analog inputs ----

struct AnalogLimit {
  AnalogInput input;
  const char* minKey;
  int16_t minDefault;
  const char* maxKey;
  int16_t maxDefault;
};

constexpr AnalogLimit kAinLimits[] = {
    {ain_AIN0, "AIN0_Min", 520, "AIN0_Max", 560},    {ain_AIN1, "AIN1_Min", 1200, "AIN1_Max", 1280},
    {ain_AIN2, "AIN2_Min", 1750, "AIN2_Max", 1850},  {ain_AIN3, "AIN3_Min", 2430, "AIN3_Max", 2580},
    {ain_AIN5, "AIN5_Min", 3720, "AIN5_Max", 3960}};
constexpr AnalogLimit kAin4G2 = {ain_AIN4, "AIN4_Min_G2", 3110, "AIN4_Max_G2", 3310};
constexpr AnalogLimit kAin4G3 = {ain_AIN4, "AIN4_Min_G3", 4230, "AIN4_Max_G3", 4490};
constexpr AnalogLimit kMux1Limits[] = {
    {ain_MUX1_0, "MUX1_0_Min", 520, "MUX1_0_Max", 560},   {ain_MUX1_1, "MUX1_1_Min", 1200, "MUX1_1_Max", 1280},
    {ain_MUX1_2, "MUX1_2_Min", 1750, "MUX1_2_Max", 1850}, {ain_MUX1_3, "MUX1_3_Min", 2430, "MUX1_3_Max", 2580},
    {ain_MUX1_4, "MUX1_4_Min", 3110, "MUX1_4_Max", 3310}, {ain_MUX1_5, "MUX1_5_Min", 3720, "MUX1_5_Max", 3960},
    {ain_MUX1_6, "MUX1_6_Min", 4230, "MUX1_6_Max", 4490}, {ain_MUX1_7, "MUX1_7_Min", 520, "MUX1_7_Max", 560}};
constexpr AnalogLimit kMux2G2[] = {{ain_MUX2_1, "MUX2_1_Min_G2", 2430, "MUX2_1_Max_G2", 2580},
                                   {ain_MUX2_2, "MUX2_2_Min_G2", 2430, "MUX2_2_Max_G2", 2580},
                                   {ain_MUX2_5, "MUX2_5_Min_G2", 4230, "MUX2_5_Max_G2", 4490}};
constexpr AnalogLimit kMux2G3[] = {{ain_MUX2_2, "MUX2_2_Min_G3", 520, "MUX2_2_Max_G3", 560},
                                   {ain_MUX2_5, "MUX2_5_Min_G3", 3110, "MUX2_5_Max_G3", 3310}};
constexpr AnalogLimit kMux2Common[] = {{ain_MUX2_0, "MUX2_0_Min", 4230, "MUX2_0_Max", 4490},
                                       {ain_MUX2_4, "MUX2_4_Min", 2430, "MUX2_4_Max", 2580}};
constexpr AnalogLimit kPt100Limits[] = {{ain_PT100_1, "PT100_1_Min", -100, "PT100_1_Max", 100},
                                        {ain_PT100_2, "PT100_2_Min", -100, "PT100_2_Max", 100},
                                        {ain_PT100_3, "PT100_3_Min", -100, "PT100_3_Max", 100}};
constexpr AnalogLimit kPt100_4 = {ain_PT100_4, "PT100_4_Min_G3", -100, "PT100_4_Max_G3", 100};

void ReadLimit(ITestLanguage& tl, const AnalogLimit& limit, ExpectedAnalog& expected) {
  const Variant min = Limit(tl, limit.minKey, Variant(limit.minDefault));
  const Variant max = Limit(tl, limit.maxKey, Variant(limit.maxDefault));
  expected.Set(limit.input, min.ToDouble(), max.ToDouble());
}

template <size_t N>
void ReadLimits(ITestLanguage& tl, const AnalogLimit (&limits)[N], ExpectedAnalog& expected) {
  for (const AnalogLimit& limit : limits) ReadLimit(tl, limit, expected);
}

// "SRDelay" of the running item; the test language waits it before it reads the inputs.
int32_t EvaluateWithDelay(ITestLanguage& tl, const Variant& defaultDelay) {
  return tl.EvaluateExpected_(static_cast<float>(Limit(tl, "SRDelay", defaultDelay).ToDouble()), tle_None_);
}

const char kAnalogCaption[] = "Analog voltage inputs";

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
  tlg.Tlg_BatteryStatus_Query_();
  const int32_t mV = tlg.Tlg_BatteryStatus_Value_(1).ToLong();
  const std::string minKey = key + "_Min", maxKey = key + "_Max";
  const bool failed = OutOfRange(tl, mV, minKey, Variant(minDefault), maxKey, Variant(maxDefault));
  const Variant min = Limit(tl, minKey, Variant(minDefault));
  const Variant max = Limit(tl, maxKey, Variant(maxDefault));
  const std::string text = "Value= " + NumberText(Variant(mV / 1000.0)) + "V (" +
                           NumberText(Variant(min.ToDouble() / 1000.0)) + " to " +
                           NumberText(Variant(max.ToDouble() / 1000.0)) + ")";
  tl.EvaluateCondition_(failed, "Battery voltage out of range", text, tle_None_);
}

// ---- Stepper motor ----

struct StepperStep {
  double testID;
  const char* description;
  int32_t pattern;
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
  const bool offline = Argument_I != 0;
  RunTest(offline);
}

void cls_Test_Seq0_Controller::RunTest(const bool& DoOfflineTest_I) {
  tl_ = &SequenceTL();
  tl_->InitializeTest_(0, "CTL-20020429-00", "Controller In-Unit test");
  int32_t result = kGoOn;
  if (DoOfflineTest_I) TestOfflineTroubleshooting(result);
  if (result == kGoOn) {
    IDevelopmentModeOptions& options = MainApp().DevelopmentModeOptions();
    if (options.OptionsActive() && options.TestExecution_ControllerTest() != 0) {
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
    if (result == kGoOn) tl_->SetAllDone_(false);
  }
  tl_->TerminateTest_();
  tl_ = nullptr;
}

void cls_Test_Seq0_Controller::TestOfflineTroubleshooting(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  tl.New_(Variant(60310.1337), "Controller offline", "Troubleshooting by operator", "", tlr_AutoEnd_, "", "");
  IMainWindowFace& window = MainApp().MainWindow();
  window.LineStatusVisible(false);
  ITroubleShootingWizard* wizard = MainApp().OfflineTroubleShootingWizard();
  if (wizard == nullptr) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "OfflineTroubleShooting");
  wizard->Show_();
  window.LineStatusVisible(true);
  const std::string report = wizard->ReportText();
  const bool haveReport = !report.empty();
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
    uint32_t keys = 0;
    for (int read = 0; read < 5; ++read) {
      tlg.Tlg_KeyboardScanEnable_Command_(-1);  // True
      tlg.Tlg_KeybScanRead_Query_();
      keys |= static_cast<uint32_t>(tlg.Tlg_KeybScanRead_Value_()) & 0xFFFFFF;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", keys);
    const std::string text = "Key value= " + Utl().Hex()->FormatHex(hex, 5) + "h";
    tl.EvaluateCondition_(keys != 0, "One or more keyboard inputs are activated", text, tle_None_);
  }));
}

void cls_Test_Seq0_Controller::TestDigitalInputsVsOutputs(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  Result_O = kGoOn;
  for (size_t n = 0; n < std::size(kDigitalSteps); ++n) {
    const DigitalStep& row = kDigitalSteps[n];
    StepDeclaration step;
    step.TestID = row.testID;
    step.TestCaption = "Digital inputs vs. digital outputs";
    step.TestDescription = row.description;
    step.ErrorAdvice = n == 0 ? "Check Controller test plug P2. Be sure that the cable for Controller/Cable-test is "
                                "inserted on P2. Test again before replacing the Controller"
                              : "Check Controller test plug P2 and test again before replacing the Controller";
    const StepOutcome outcome = RunStep(tl, step, [&] {
      std::array<int32_t, 18> o{};
      if (row.output != kNone) o[size_t(row.output)] = 1;
      tl.SetDigitalOut_(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11], o[12], o[13],
                        o[14], o[15], o[16], o[17]);
      ExpectedDigital expected;
      for (int32_t i = 0; i < din_Count; ++i) expected.Set(DigitalInput(i), i == row.input ? 1 : 0);
      tl.ExpectedDigitalIn_(expected);
      EvaluateWithDelay(tl, Variant(0.1f));
    });
    if (outcome == StepOutcome::End) {
      Result_O = kEnd;
      return;
    }
  }
}

void cls_Test_Seq0_Controller::TestAnalogVoltageInputs(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  Result_O = kEnd;
  StepDeclaration step;
  step.TestCaption = kAnalogCaption;

  step.TestID = 21115.1439;
  step.TestDescription = "NTC inputs (AIN0 to AIN5)";
  step.ErrorAdvice = "Check Controller test plugs P1 and P8. Test again before replacing the Controller";
  if (RunStep(tl, step, [&] {
        ExpectedAnalog expected;
        ReadLimit(tl, IsG2(ControllerModel()) ? kAin4G2 : kAin4G3, expected);
        ReadLimits(tl, kAinLimits, expected);
        tl.ExpectedAnalogIn_(expected);
        EvaluateWithDelay(tl, Variant(int16_t{0}));
      }) == StepOutcome::End)
    return;

  step.TestID = 20508.143901;
  step.TestDescription = "Voltage inputs (MUX1-0 to MUX1-7)";
  step.ErrorAdvice = "Check Controller test plug P1 and test again before replacing the Controller";
  if (RunStep(tl, step, [&] {
        ExpectedAnalog expected;
        ReadLimits(tl, kMux1Limits, expected);
        tl.ExpectedAnalogIn_(expected);
        EvaluateWithDelay(tl, Variant(int16_t{0}));
      }) == StepOutcome::End)
    return;

  // The group's keys are read before the declaration: the first execution finds them in the section of the
  // step before.
  step.TestID = 21115.143902;
  step.ErrorAdvice = "Check Controller test plugs P1 and P8, and test again before replacing the Controller";
  ExpectedAnalog groupLimits;
  const StepOutcome outcome = RunStep(
      tl, step,
      [&] {
        ExpectedAnalog expected = groupLimits;
        ReadLimits(tl, kMux2Common, expected);
        tl.ExpectedAnalogIn_(expected);
        EvaluateWithDelay(tl, Variant(int16_t{0}));
      },
      [&](StepDeclaration& declaration) {
        groupLimits = ExpectedAnalog{};
        if (IsG2(ControllerModel())) {
          ReadLimits(tl, kMux2G2, groupLimits);
          declaration.TestDescription = "Voltage inputs (MUX2-0 to MUX2-2, MUX2-4, MUX2-5)";
        } else {
          ReadLimits(tl, kMux2G3, groupLimits);
          declaration.TestDescription = "Voltage inputs (MUX2-0, MUX2-2, MUX2-4, MUX2-5)";
        }
      });
  Result_O = Result(outcome);
}

void cls_Test_Seq0_Controller::TestPT100Inputs(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  StepDeclaration step;
  step.TestID = 20508.144801;
  step.TestCaption = "Analog temperature inputs";
  step.ErrorAdvice = "Check Controller test plug P8 and test again before replacing the Controller";
  // Read once, before the first declaration: the PT100-4 keys come from the section of the item before.
  ExpectedAnalog channel4;
  if (IsG2(ControllerModel())) {
    step.TestDescription = "PT100 inputs (CH1 - CH3)";
  } else {
    step.TestDescription = "PT100 inputs (CH1 - CH4)";
    ReadLimit(tl, kPt100_4, channel4);
  }
  Result_O = Result(RunStep(tl, step, [&] {
    ExpectedAnalog expected = channel4;
    ReadLimits(tl, kPt100Limits, expected);
    tl.ExpectedAnalogIn_(expected);
    EvaluateWithDelay(tl, Variant(int16_t{0}));
  }));
}

void cls_Test_Seq0_Controller::TestPowerAndBattery(int32_t& Result_O) {
  ITestLanguage& tl = *tl_;
  SequenceTlg().Tlg_BatteryControl_Command_(kBatteryDisabled);
  Result_O = kEnd;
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
        const bool failed = OutOfRange(tl, ohm, "BatNTC_Min", Variant(9000.0), "BatNTC_Max", Variant(11000.0));
        const std::string text =
            RangeText(tl, Variant(ohm), " ohm", "BatNTC_Min", Variant(9000.0), "BatNTC_Max", Variant(11000.0));
        tl.EvaluateCondition_(failed, "Battery NTC value out of range", text, tle_None_);
      }) == StepOutcome::End)
    return finish(kEnd);

  SequenceTlg().Tlg_RTCAlarmStop_Command_();
  Delay(0.5);

  // The TestID and advice of the disabled step depend on the model, read in each execution.
  step.TestDescription = "Battery voltage (disabled)";
  if (RunStep(
          tl, step,
          [&] { EvaluateBatteryVoltage(tl, SequenceTlg(), "BatVolt_Disabled", 11000, 13000); },
          [&](StepDeclaration& declaration) {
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
    StepDeclaration s;
    s.TestID = testID;
    s.TestCaption = kPowerCaption;
    s.TestDescription = description;
    s.ErrorAdvice = kK5Advice;
    return RunStep(tl, s, [&] {
      clsShareTlgRZ5KCtrl_V550& tlg = SequenceTlg();
      tlg.Tlg_BatteryControl_Command_(code);
      Delay(Limit(tl, "SRDelay", Variant(int16_t{2})).ToDouble());
      EvaluateBatteryVoltage(tl, tlg, key, minDefault, maxDefault);
    });
  };
  if (ControllerModel() != 4 &&
      controlled(20719.1108, "Battery voltage (enabled)", kBatteryEnabled, "BatVolt_Enabled", 3500, 7000) ==
          StepOutcome::End)
    return finish(kEnd);
  SequenceTlg().Tlg_BatteryControl_Command_(kBatteryDisabled);
  if (controlled(20719.1117, "Battery voltage (charge)", kBatteryCharge, "BatVolt_Charge", 15000, 18000) ==
      StepOutcome::End)
    return finish(kEnd);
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
      if (!allOff) Delay(Limit(tl, "SRDelay", Variant(int16_t{1})).ToDouble());
      tlg.Tlg_AnalogInput_Query_(false);
      const int32_t mA = tlg.Tlg_AnalogInput_Value_(9, 4);
      if (allOff) {
        const bool failed = mA > Limit(tl, "AllOff_Max", Variant(int16_t{32})).ToDouble();
        const std::string text = "Value= " + NumberText(Variant(mA)) + "mA (<" +
                                 NumberText(Limit(tl, "AllOff_Max", Variant(int16_t{32}))) + ")";
        tl.EvaluateCondition_(failed, "Steppermotor output current too high", text, tle_None_);
        return;
      }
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
      break;
    }
  }
  SequenceTlg().Tlg_StepMotorOutput_Command_(0);
}

}  // namespace RZ5KTest
