/*
 * Drives a test item from its declaration to the operator's answer and supplies the limit helpers
 * for its evaluation. RunStep declares the item before it runs execute, so limits read inside
 * execute belong to the item just declared.
 */
#include "tester/sequences/StepLoop.h"

#include "tester/common/TesterUtl.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Conv.h"

namespace RZ5KTest {

// The declaration is taken by value: changes made by beforeDeclaration carry over to a repeat but
// do not reach the caller's copy. Repeats are not capped, so execute must be able to run again
// from its start.
StepOutcome RunStep(ITestLanguage& tl, StepDeclaration declaration, const std::function<void()>& execute,
                    const std::function<void(StepDeclaration&)>& beforeDeclaration) {
  for (;;) {
    if (beforeDeclaration) beforeDeclaration(declaration);
    tl.New_(Toolbox37::Variant(declaration.TestID), declaration.TestCaption, declaration.TestDescription,
            declaration.TestDetails, declaration.UserResponseOption, declaration.ErrorDescription,
            declaration.ErrorAdvice);
    execute();
    const int32_t response = tl.UserResponse_();
    if (response == tlr_End_) return StepOutcome::End;
    if (response == tlr_Continue_) return StepOutcome::Next;
  }
}

std::string NumberText(const Toolbox37::Variant& value) { return Utl().Conv()->NumToStr(value); }

Toolbox37::Variant Limit(ITestLanguage& tl, const std::string& key, const Toolbox37::Variant& defaultValue) {
  return tl.TestDataHandler().GetTestParameter(key, defaultValue);
}

bool OutOfRange(ITestLanguage& tl, double value, const std::string& minKey, const Toolbox37::Variant& minDefault,
                const std::string& maxKey, const Toolbox37::Variant& maxDefault) {
  // Both limits are read before comparing, so a value below the minimum does not skip reading the
  // maximum.
  const double min = Limit(tl, minKey, minDefault).ToDouble();
  const double max = Limit(tl, maxKey, maxDefault).ToDouble();
  return value < min || value > max;
}

std::string RangeText(ITestLanguage& tl, const Toolbox37::Variant& value, const std::string& unit,
                      const std::string& minKey, const Toolbox37::Variant& minDefault, const std::string& maxKey,
                      const Toolbox37::Variant& maxDefault) {
  // The unit brings its own space: 10000 with " ohm" gives "Value= 10000 ohm (9000 to 11000)".
  const Toolbox37::Variant min = Limit(tl, minKey, minDefault);
  const Toolbox37::Variant max = Limit(tl, maxKey, maxDefault);
  return "Value= " + NumberText(value) + unit + " (" + NumberText(min) + " to " + NumberText(max) + ")";
}

}  // namespace RZ5KTest
