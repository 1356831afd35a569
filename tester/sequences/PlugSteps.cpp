/*
 * Runs the test steps for a plugged-in loop-back: digital outputs against inputs, analog voltages,
 * and PT100 temperature inputs. IDs and advice texts come from a PlugStepSet, so the same steps
 * serve both the controller test and the cable test. A step goes through RunStep with a body that
 * states the expected values and then evaluates them, in that order. Limits are read by key inside
 * the steps, with the table values as defaults, and some depend on the controller model. An End
 * outcome skips the remaining steps of a group and is returned to the caller as 1.
 */
#include "tester/sequences/detail/PlugSteps.h"

#include <string>

#include "tester/sequences/SequenceServices.h"
#include "tester/sequences/StepLoop.h"

namespace RZ5KTest::detail {
namespace {

using Toolbox37::Variant;

constexpr int32_t kEnd = 1;
constexpr int32_t kGoOn = 0;

// Only End stops the sequence; any other outcome lets the caller go on.
int32_t Result(StepOutcome outcome) { return outcome == StepOutcome::End ? kEnd : kGoOn; }

// Also works as an input number: the loop over the inputs starts at 0 and so does not match it,
// which leaves each input expected inactive.
constexpr int32_t kNone = -1;

// One row per digital step. Both numbers serve as indexes, the output into OutputSetting and the
// input into the DigitalInput values. The rows pair by position with digitalIDs of the
// PlugStepSet, so a row added or moved here needs the same change in both sets.
struct DigitalStep {
  int32_t output;  // switched on (kNone: all off)
  int32_t input;   // expected active (kNone: all inactive)
  const char* description;
};

// The test plug on P2 loops each output back to one input.
constexpr DigitalStep kDigitalSteps[19] = {
    {kNone, kNone, "Output: all inactive => Input: all inactive"},
    {oB0, din_HI0, "output: B0 active, input: HI0 active"},
    {oD6, din_HI1, "output: D6 active, input: HI1 active"},
    {oD7, din_HI2, "output: D7 active, input: HI2 active"},
    {oB1, din_HI3, "output: B1 active, input: HI3 active"},
    {oB2, din_D0, "output: B2 active, input: D0 active"},
    {oB3, din_D1, "output: B3 active, input: D1 active"},
    {oB4, din_D2, "output: B4 active, input: D2 active"},
    {oB5, din_D3, "output: B5 active, input: D3 active"},
    {oB6, din_D4, "output: B6 active, input: D4 active"},
    {oC1, din_HI0, "output: C1 active, input: HI0 active"},
    {oC2, din_HI1, "output: C2 active, input: HI1 active"},
    {oC3, din_HI2, "output: C3 active, input: HI2 active"},
    {oB7, din_HI3, "output: B7 active, input: HI3 active"},
    {oHO3, din_D0, "output: HO3 active, input: D0 active"},
    {oA0, din_D1, "output: A0 active, input: D1 active"},
    {oA1, din_D2, "output: A1 active, input: D2 active"},
    {oA2, din_D3, "output: A2 active, input: D3 active"},
    {oA3, din_D4, "output: A3 active, input: D4 active"},
};

// AIN4 has separate keys and ranges per model: 3110 to 3310 by default for G2, 4230 to 4490
// otherwise. That is why it is absent from kAinLimits.
constexpr AnalogLimit kAin4G2 = {ain_AIN4, "AIN4_Min_G2", 3110, "AIN4_Max_G2", 3310};
constexpr AnalogLimit kAin4G3 = {ain_AIN4, "AIN4_Min_G3", 4230, "AIN4_Max_G3", 4490};
constexpr std::array<AnalogLimit, 8> kMux1Limits = {{
    {ain_MUX1_0, "MUX1_0_Min", 520, "MUX1_0_Max", 560},   {ain_MUX1_1, "MUX1_1_Min", 1200, "MUX1_1_Max", 1280},
    {ain_MUX1_2, "MUX1_2_Min", 1750, "MUX1_2_Max", 1850}, {ain_MUX1_3, "MUX1_3_Min", 2430, "MUX1_3_Max", 2580},
    {ain_MUX1_4, "MUX1_4_Min", 3110, "MUX1_4_Max", 3310}, {ain_MUX1_5, "MUX1_5_Min", 3720, "MUX1_5_Max", 3960},
    {ain_MUX1_6, "MUX1_6_Min", 4230, "MUX1_6_Max", 4490}, {ain_MUX1_7, "MUX1_7_Min", 520, "MUX1_7_Max", 560}}};
// MUX2 inputs whose range depends on the model. MUX2-1 is listed for G2 only, and MUX2-2 moves
// from 2430..2580 here to 520..560 in the other table.
constexpr std::array<AnalogLimit, 3> kMux2G2 = {{{ain_MUX2_1, "MUX2_1_Min_G2", 2430, "MUX2_1_Max_G2", 2580},
                                                 {ain_MUX2_2, "MUX2_2_Min_G2", 2430, "MUX2_2_Max_G2", 2580},
                                                 {ain_MUX2_5, "MUX2_5_Min_G2", 4230, "MUX2_5_Max_G2", 4490}}};
constexpr std::array<AnalogLimit, 2> kMux2G3 = {{{ain_MUX2_2, "MUX2_2_Min_G3", 520, "MUX2_2_Max_G3", 560},
                                                 {ain_MUX2_5, "MUX2_5_Min_G3", 3110, "MUX2_5_Max_G3", 3310}}};
// These two have the same range on either model and are added to the model's own limits by
// RunMux2Step.
constexpr std::array<AnalogLimit, 2> kMux2Common = {{{ain_MUX2_0, "MUX2_0_Min", 4230, "MUX2_0_Max", 4490},
                                                     {ain_MUX2_4, "MUX2_4_Min", 2430, "MUX2_4_Max", 2580}}};

const char kAnalogCaption[] = "Analog voltage inputs";

}  // namespace

// Filled by position, so the values must stay in the order of the struct's fields. The 19 digital
// IDs match the rows of kDigitalSteps one to one.
const PlugStepSet kControllerPlugSteps = {
    {20508.1359, 20508.135901, 20508.135902, 20508.135903, 20508.135904, 20508.135905, 20508.135906,
     20508.135907, 20508.135908, 20508.135909, 20508.13591, 20508.135911, 20508.135912, 20508.135913,
     20508.135914, 20508.135915, 20508.135916, 20508.135917, 20508.135918},
    21115.1439,
    20508.143901,
    21115.143902,
    20508.144801,
    "Check Controller test plug P2. Be sure that the cable for Controller/Cable-test is inserted on P2. Test again "
    "before replacing the Controller",
    "Check Controller test plug P2 and test again before replacing the Controller",
    "Check Controller test plugs P1 and P8. Test again before replacing the Controller",
    "Check Controller test plug P1 and test again before replacing the Controller",
    "Check Controller test plugs P1 and P8, and test again before replacing the Controller",
    "Check Controller test plug P8 and test again before replacing the Controller",
};

// Same layout as the controller set. Each ID is the controller's plus 900000, for example
// 20508.1359 and 920508.1359, which keeps the results of the two tests apart.
const PlugStepSet kCablePlugSteps = {
    {920508.1359, 920508.135901, 920508.135902, 920508.135903, 920508.135904, 920508.135905, 920508.135906,
     920508.135907, 920508.135908, 920508.135909, 920508.13591, 920508.135911, 920508.135912, 920508.135913,
     920508.135914, 920508.135915, 920508.135916, 920508.135917, 920508.135918},
    921115.1439,
    920508.143901,
    921115.143902,
    920508.144801,
    "Check test plug P2. Be sure that the cable for Controller/Cable-test is inserted on P2. Test again before "
    "replacing the Cable",
    "Check test plug P2 and test again before replacing the Cable",
    "Check test plugs P1 and P8. Test again before replacing the Cable",
    "Check test plug P1 and test again before replacing the Cable",
    "Check test plug P1 and P8. Test again before replacing the Cable",
    "Check test plug P8 and test again before replacing the Cable",
};

// AIN4 is left out on purpose: RunNtcStep reads it separately because its range depends on the
// model.
const std::array<AnalogLimit, 5> kAinLimits = {{{ain_AIN0, "AIN0_Min", 520, "AIN0_Max", 560},
                                                {ain_AIN1, "AIN1_Min", 1200, "AIN1_Max", 1280},
                                                {ain_AIN2, "AIN2_Min", 1750, "AIN2_Max", 1850},
                                                {ain_AIN3, "AIN3_Min", 2430, "AIN3_Max", 2580},
                                                {ain_AIN5, "AIN5_Min", 3720, "AIN5_Max", 3960}}};
const std::array<AnalogLimit, 3> kPt100Limits = {{{ain_PT100_1, "PT100_1_Min", -100, "PT100_1_Max", 100},
                                                  {ain_PT100_2, "PT100_2_Min", -100, "PT100_2_Max", 100},
                                                  {ain_PT100_3, "PT100_3_Min", -100, "PT100_3_Max", 100}}};
// Read only when the model is not G2; a G2 is tested on channels 1 to 3.
const AnalogLimit kPt100_4 = {ain_PT100_4, "PT100_4_Min_G3", -100, "PT100_4_Max_G3", 100};

// Spreads the 18 entries over separate arguments in index order, so an output's number has to
// equal its argument position.
void SetOutputs(ITestLanguage& tl, const OutputSetting& o) {
  tl.SetDigitalOut_(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11], o[12], o[13], o[14],
                    o[15], o[16], o[17]);
}

// The key may supply another value; the table's default is what Limit falls back on. The pair
// becomes the allowed range of this one input.
void ReadLimit(ITestLanguage& tl, const AnalogLimit& limit, ExpectedAnalog& expected) {
  const Variant min = Limit(tl, limit.minKey, Variant(limit.minDefault));
  const Variant max = Limit(tl, limit.maxKey, Variant(limit.maxDefault));
  expected.Set(limit.input, min.ToDouble(), max.ToDouble());
}

void ReadLimits(ITestLanguage& tl, std::span<const AnalogLimit> limits, ExpectedAnalog& expected) {
  for (const AnalogLimit& limit : limits) ReadLimit(tl, limit, expected);
}

// Takes expected by value: limits the caller has already set are kept and extended in a copy, so a
// body that runs again starts from the same state. The expectation must be handed over before the
// evaluation.
void EvaluateAnalog(ITestLanguage& tl, ExpectedAnalog expected, std::span<const AnalogLimit> limits) {
  ReadLimits(tl, limits, expected);
  tl.ExpectedAnalogIn_(expected);
  EvaluateWithDelay(tl, Variant(int16_t{0}));
}

// The model is asked inside the body, so each run of the step picks the AIN4 range afresh before
// the common AIN limits are added.
StepOutcome RunNtcStep(ITestLanguage& tl, const StepDeclaration& step, const AnalogLimit& ain4G2,
                       const AnalogLimit& ain4G3) {
  return RunStep(tl, step, [&] {
    ExpectedAnalog expected;
    ReadLimit(tl, IsG2(ControllerModel()) ? ain4G2 : ain4G3, expected);
    EvaluateAnalog(tl, expected, kAinLimits);
  });
}

// The two lambdas share groupLimits: the declaration callback fills it for the current model, and
// the body adds the common limits to a copy of it.
StepOutcome RunMux2Step(ITestLanguage& tl, const StepDeclaration& step, std::span<const AnalogLimit> g2,
                        std::span<const AnalogLimit> g3, std::span<const AnalogLimit> common) {
  ExpectedAnalog groupLimits;
  return RunStep(
      tl, step, [&] { EvaluateAnalog(tl, groupLimits, common); },
      [&](StepDeclaration& declaration) {
        // Emptied first, because the callback may run again: a MUX2-1 range left from a G2 would
        // otherwise still be expected on a model that does not list it.
        groupLimits = ExpectedAnalog{};
        if (IsG2(ControllerModel())) {
          declaration.TestDescription = "Voltage inputs (MUX2-0 to MUX2-2, MUX2-4, MUX2-5)";
          ReadLimits(tl, g2, groupLimits);
        } else {
          declaration.TestDescription = "Voltage inputs (MUX2-0, MUX2-2, MUX2-4, MUX2-5)";
          ReadLimits(tl, g3, groupLimits);
        }
      });
}

// The delay comes from the key "SRDelay"; the caller's default applies without one. Analog steps
// pass 0, digital steps 0.1.
int32_t EvaluateWithDelay(ITestLanguage& tl, const Variant& defaultDelay) {
  return tl.EvaluateExpected_(static_cast<float>(Limit(tl, "SRDelay", defaultDelay).ToDouble()), tle_None_);
}

int32_t RunDigitalSteps(ITestLanguage& tl, const PlugStepSet& set) {
  for (size_t n = 0; n < std::size(kDigitalSteps); ++n) {
    const DigitalStep& row = kDigitalSteps[n];
    StepDeclaration step;
    step.TestID = set.digitalIDs[n];
    step.TestCaption = "Digital inputs vs. digital outputs";
    step.TestDescription = row.description;
    // The first step also reminds the operator to check that the test cable is inserted at all.
    step.ErrorAdvice = n == 0 ? set.digitalFirstAdvice : set.digitalAdvice;
    const StepOutcome outcome = RunStep(tl, step, [&] {
      // Starts with each output off and switches on at most one. Row 1, for example, sets only B0
      // and expects HI0 active.
      OutputSetting o{};
      if (row.output != kNone) o[size_t(row.output)] = 1;
      SetOutputs(tl, o);
      ExpectedDigital expected;
      // Each input gets an expectation, inactive ones included, so a short that activates a second
      // input fails the step as well.
      for (int32_t i = 0; i < din_Count; ++i) expected.Set(DigitalInput(i), i == row.input ? 1 : 0);
      tl.ExpectedDigitalIn_(expected);
      EvaluateWithDelay(tl, Variant(0.1f));
    });
    // Leaves the rest of the table unrun.
    if (outcome == StepOutcome::End) return kEnd;
  }
  return kGoOn;
}

int32_t RunAnalogVoltageSteps(ITestLanguage& tl, const PlugStepSet& set) {
  // One declaration is reused for the three steps. The caption stays, while ID and advice have to
  // be set anew before each run.
  StepDeclaration step;
  step.TestCaption = kAnalogCaption;

  step.TestID = set.ntcID;
  step.TestDescription = "NTC inputs (AIN0 to AIN5)";
  step.ErrorAdvice = set.ntcAdvice;
  if (RunNtcStep(tl, step, kAin4G2, kAin4G3) == StepOutcome::End) return kEnd;

  step.TestID = set.mux1ID;
  step.TestDescription = "Voltage inputs (MUX1-0 to MUX1-7)";
  step.ErrorAdvice = set.mux1Advice;
  // No MUX1 limit depends on the model, so the expectation starts empty.
  if (RunStep(tl, step, [&] { EvaluateAnalog(tl, ExpectedAnalog{}, kMux1Limits); }) == StepOutcome::End) return kEnd;

  // The description is not set here, since RunMux2Step writes it according to the model.
  step.TestID = set.mux2ID;
  step.ErrorAdvice = set.mux2Advice;
  return Result(RunMux2Step(tl, step, kMux2G2, kMux2G3, kMux2Common));
}

int32_t RunPt100Step(ITestLanguage& tl, const PlugStepSet& set) {
  StepDeclaration step;
  step.TestID = set.pt100ID;
  step.TestCaption = "Analog temperature inputs";
  step.ErrorAdvice = set.pt100Advice;
  // Read once, before the first declaration: the PT100-4 keys come from the section of the item before.
  ExpectedAnalog channel4;
  // For a G2 channel4 stays empty, so PT100-4 has no expectation and the description names three
  // channels.
  if (IsG2(ControllerModel())) {
    step.TestDescription = "PT100 inputs (CH1 - CH3)";
  } else {
    step.TestDescription = "PT100 inputs (CH1 - CH4)";
    ReadLimit(tl, kPt100_4, channel4);
  }
  // channel4 is copied on each run, while the limits of channels 1 to 3 are read again.
  return Result(RunStep(tl, step, [&] { EvaluateAnalog(tl, channel4, kPt100Limits); }));
}

}  // namespace RZ5KTest::detail
