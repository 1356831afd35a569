// The steps the controller test and the cable test share through the controller test plugs (digital inputs
// against outputs, analog voltage inputs, PT100 inputs): one procedure each, run with the parameter set of the
// test: its TestID table and its advice texts. Also the analog limit helpers of every analog step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tester/common/ITestLanguage.h"
#include "toolbox/core/Variant.h"

namespace RZ5KTest::detail {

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
template <size_t N>
void ReadLimits(ITestLanguage& tl, const std::array<AnalogLimit, N>& limits, ExpectedAnalog& expected) {
  for (const AnalogLimit& limit : limits) ReadLimit(tl, limit, expected);
}
// EvaluateExpected_ after "SRDelay" of the running item (the test language waits it before it reads the inputs).
int32_t EvaluateWithDelay(ITestLanguage& tl, const Toolbox37::Variant& defaultDelay);

}  // namespace RZ5KTest::detail
