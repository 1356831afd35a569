// The shape every step of every sequence has: declare the item, apply the stimulus, wait, read the limits,
// evaluate, then act on the operator's response: End leaves (after the procedure's restoring action), Continue
// goes on, anything else repeats the step under the same TestID.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tester/common/ITestLanguage.h"
#include "toolbox/core/Variant.h"

namespace RZ5KTest {

// A test item as New_ takes it.
struct StepDeclaration {
  double TestID = 0;  // written as a literal of the table (20508.13591), never computed
  std::string TestCaption;
  std::string TestDescription;
  std::string TestDetails;
  int32_t UserResponseOption = 3;
  std::string ErrorDescription;
  std::string ErrorAdvice;
};

enum class StepOutcome { Next, End };

// Runs one step until the operator answers End or Continue. Each execution calls `beforeDeclaration` (keys read
// before New_ land in the previous item's section; it may change the declaration), declares the item, then
// `execute` (stimulus, wait, limits, evaluation); the answer is UserResponse_.
StepOutcome RunStep(ITestLanguage& tl, StepDeclaration declaration, const std::function<void()>& execute,
                    const std::function<void(StepDeclaration&)>& beforeDeclaration = {});

// The number text of value texts: integers without leading zeros, other numbers with up to 15 significant digits,
// "." as decimal point.
std::string NumberText(const Toolbox37::Variant& value);

// A limit of the running item's section, with its code default.
Toolbox37::Variant Limit(ITestLanguage& tl, const std::string& key, const Toolbox37::Variant& defaultValue);

// A range step reads its limits twice, each time the minimum first: once for the comparison, once for the text.
// True when the value lies outside min..max (both ends pass).
bool OutOfRange(ITestLanguage& tl, double value, const std::string& minKey, const Toolbox37::Variant& minDefault,
                const std::string& maxKey, const Toolbox37::Variant& maxDefault);
// "Value= " + value + unit + " (" + min + " to " + max + ")".
std::string RangeText(ITestLanguage& tl, const Toolbox37::Variant& value, const std::string& unit,
                      const std::string& minKey, const Toolbox37::Variant& minDefault, const std::string& maxKey,
                      const Toolbox37::Variant& maxDefault);

}  // namespace RZ5KTest
