// The recording test language of the sequences' tests, also keeping every output setting and digital
// expectation, with look-ups over the recorded calls.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/testsupport/RecordingTestLanguage.h"
#include "toolbox/core/Variant.h"

namespace RZ5KTest::testsupport {

class TracingTestLanguage : public RecordingTestLanguage {
 public:
  // A declaration with every text New_ was given.
  struct Declaration {
    std::string testID, caption, description, details, errorDescription, errorAdvice;
    int32_t option = 0;
    bool operator==(const Declaration&) const = default;
  };
  void New_(const Toolbox37::Variant& TestID, const std::string& TestCaption, const std::string& TestDescription,
            const std::string& TestDetails, int32_t UserResponseOption, const std::string& ErrorDescription,
            const std::string& ErrorAdvice) override {
    RecordingTestLanguage::New_(TestID, TestCaption, TestDescription, TestDetails, UserResponseOption,
                                ErrorDescription, ErrorAdvice);
    Declarations.push_back(
        {TestID.ToString(), TestCaption, TestDescription, TestDetails, ErrorDescription, ErrorAdvice, UserResponseOption});
  }
  // OnEvaluate runs before each evaluation is recorded (to change the kit between passes).
  int32_t EvaluateExpected_(float Delay_I, int32_t EvaluateOptions) override {
    if (OnEvaluate) OnEvaluate();
    return RecordingTestLanguage::EvaluateExpected_(Delay_I, EvaluateOptions);
  }
  int32_t EvaluateCondition_(bool ErrorCondition, const std::string& ErrorDescription, const std::string& TestValues_I,
                             int32_t EvaluateOptions) override {
    if (OnEvaluate) OnEvaluate();
    return RecordingTestLanguage::EvaluateCondition_(ErrorCondition, ErrorDescription, TestValues_I, EvaluateOptions);
  }
  void SetDigitalOut_(int32_t A0, int32_t A1, int32_t A2, int32_t A3, int32_t B0, int32_t B1, int32_t B2, int32_t B3,
                      int32_t B4, int32_t B5, int32_t B6, int32_t B7, int32_t C1, int32_t C2, int32_t C3, int32_t D6,
                      int32_t D7, int32_t HO3) override {
    RecordingTestLanguage::SetDigitalOut_(A0, A1, A2, A3, B0, B1, B2, B3, B4, B5, B6, B7, C1, C2, C3, D6, D7, HO3);
    Outputs.push_back(LastOutputs);
    if (SendOutputsTo != nullptr) {
      for (int32_t k = 0; k < 18; ++k) SendOutputsTo->Tlg_DigitalOutExternal_Value_(k, LastOutputs[size_t(k)] != 0);
      SendOutputsTo->Tlg_DigitalOutExternal_Command_();
    }
  }
  void ExpectedAnalogIn_(const ExpectedAnalog& expected) override {
    RecordingTestLanguage::ExpectedAnalogIn_(expected);
    Analog.push_back(expected);
  }
  void ExpectedDigitalIn_(const ExpectedDigital& expected) override {
    RecordingTestLanguage::ExpectedDigitalIn_(expected);
    Digital.push_back(expected);
  }
  Toolbox37::Variant GetTestParameter(const std::string& ParameterName_I,
                                      const Toolbox37::Variant& DefaultValue_I) override {
    Defaults[ParameterName_I] = DefaultValue_I;
    return RecordingTestLanguage::GetTestParameter(ParameterName_I, DefaultValue_I);
  }
  // The TestIDs of the New_ calls, as their number texts.
  std::vector<std::string> Items() const {
    std::vector<std::string> ids;
    for (const std::string& call : Calls)
      if (call.rfind("New_ ", 0) == 0) ids.push_back(call.substr(5, call.find(' ', 5) - 5));
    return ids;
  }
  // The index of the first call that starts with `prefix` at or after `from` (Calls.size() when none).
  size_t Find(const std::string& prefix, size_t from = 0) const {
    for (size_t i = from; i < Calls.size(); ++i)
      if (Calls[i].rfind(prefix, 0) == 0) return i;
    return Calls.size();
  }
  // The calls from the declaration of `testID` up to the next declaration (empty when it was not declared).
  std::vector<std::string> ItemCalls(const std::string& testID) const {
    const size_t start = Find("New_ " + testID + " ");
    if (start == Calls.size()) return {};
    const size_t end = Find("New_ ", start + 1);
    return std::vector<std::string>(Calls.begin() + long(start) + 1, Calls.begin() + long(end));
  }
  std::vector<Declaration> Declarations;
  std::function<void()> OnEvaluate;
  std::vector<std::vector<int32_t>> Outputs;
  std::vector<ExpectedDigital> Digital;
  // Output settings also go to this command set, as the test language sends them (none: recorded only).
  clsShareTlgRZ5KCtrl_V550* SendOutputsTo = nullptr;
  std::vector<ExpectedAnalog> Analog;
  std::map<std::string, Toolbox37::Variant> Defaults;  // the last default passed per key
};

}  // namespace RZ5KTest::testsupport
