// The steps the controller test and the cable test share through the controller test plugs (digital inputs
// against outputs, analog voltage inputs, PT100 inputs): one procedure each, run with the parameter set of the
// test: its TestID table and its advice texts. Also the analog limit helpers of every analog step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tester/common/ITestLanguage.h"
#include "tester/sequences/StepLoop.h"
#include "toolbox/core/Variant.h"

namespace RZ5KTest::detail {

// The outputs in the order SetDigitalOut_ takes them.
enum OutputIndex : int32_t { oA0, oA1, oA2, oA3, oB0, oB1, oB2, oB3, oB4, oB5, oB6, oB7, oC1, oC2, oC3, oD6, oD7, oHO3 };
using OutputSetting = std::array<int32_t, 18>;
void SetOutputs(ITestLanguage& tl, const OutputSetting& o);

struct PlugStepSet {
  std::array<double, 19> digitalIDs;  // literals: step n + 1 is the first plus n millionths
  double ntcID, mux1ID, mux2ID, pt100ID;
  const char* digitalFirstAdvice;  // all outputs off
  const char* digitalAdvice;       // steps 2 to 19
  const char* ntcAdvice;
  const char* mux1Advice;
  const char* mux2Advice;
  const char* pt100Advice;
};

extern const PlugStepSet kControllerPlugSteps;
extern const PlugStepSet kCablePlugSteps;

// Each leaves 0 (go on) or 1 (the operator ended the test).
int32_t RunDigitalSteps(ITestLanguage& tl, const PlugStepSet& set);
int32_t RunAnalogVoltageSteps(ITestLanguage& tl, const PlugStepSet& set);
int32_t RunPt100Step(ITestLanguage& tl, const PlugStepSet& set);

// An analog channel's range keys with their code defaults (16-bit integers).
struct AnalogLimit {
  AnalogInput input;
  const char* minKey;
  int16_t minDefault;
  const char* maxKey;
  int16_t maxDefault;
};

// The NTC inputs AIN0 to AIN3 and AIN5, the same on every fixture.
extern const std::array<AnalogLimit, 5> kAinLimits;
// The PT100 inputs CH1 to CH3 (hundredths of a degree), and CH4 of group G3.
extern const std::array<AnalogLimit, 3> kPt100Limits;
extern const AnalogLimit kPt100_4;

// Reads min then max and sets them on `expected`.
void ReadLimit(ITestLanguage& tl, const AnalogLimit& limit, ExpectedAnalog& expected);
void ReadLimits(ITestLanguage& tl, std::span<const AnalogLimit> limits, ExpectedAnalog& expected);
// EvaluateExpected_ after "SRDelay" of the running item (the test language waits it before it reads the inputs).
int32_t EvaluateWithDelay(ITestLanguage& tl, const Toolbox37::Variant& defaultDelay);
// Reads `limits` after those already in `expected`, hands them over and evaluates ("SRDelay" code default 0).
void EvaluateAnalog(ITestLanguage& tl, ExpectedAnalog expected, std::span<const AnalogLimit> limits);

// The NTC step: AIN4 by model group, then AIN0 to AIN3 and AIN5.
StepOutcome RunNtcStep(ITestLanguage& tl, const StepDeclaration& step, const AnalogLimit& ain4G2,
                       const AnalogLimit& ain4G3);
// The MUX2 step: the model group's keys and description before each declaration (so its first execution reads
// them in the previous item's section), then the common keys.
StepOutcome RunMux2Step(ITestLanguage& tl, const StepDeclaration& step, std::span<const AnalogLimit> g2,
                        std::span<const AnalogLimit> g3, std::span<const AnalogLimit> common);

}  // namespace RZ5KTest::detail
