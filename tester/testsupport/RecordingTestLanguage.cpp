/*
 * Keeps a text trace of how a sequence drives its test language, so a test can compare whole runs
 * line by line. Calls without an answer just append their line, while the two evaluations share
 * one helper that picks the response, stores it for UserResponse_() and adds it to the line.
 * Outputs and expected inputs are also kept as values, for checks the text is too coarse for.
 */
#include "tester/testsupport/RecordingTestLanguage.h"

#include <utility>

namespace RZ5KTest::testsupport {
namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

void RecordingTestLanguage::InitializeTest_(int32_t TestType_I, const std::string& TestModuleRelease_I,
                                            const std::string& TestModuleDescription_I) {
  Calls.push_back("InitializeTest_ " + std::to_string(TestType_I) + " " + TestModuleRelease_I + " " +
                  TestModuleDescription_I);
}

// The unnamed parameters (description, details, error description and advice) leave no trace, so a
// test cannot check them through Calls.
void RecordingTestLanguage::New_(const Toolbox37::Variant& TestID, const std::string& TestCaption,
                                 const std::string&, const std::string&, int32_t UserResponseOption,
                                 const std::string&, const std::string&) {
  Calls.push_back("New_ " + TestID.ToString() + " " + TestCaption + " option " + std::to_string(UserResponseOption));
}

void RecordingTestLanguage::SetDigitalOut_(int32_t A0, int32_t A1, int32_t A2, int32_t A3, int32_t B0, int32_t B1,
                                           int32_t B2, int32_t B3, int32_t B4, int32_t B5, int32_t B6, int32_t B7,
                                           int32_t C1, int32_t C2, int32_t C3, int32_t D6, int32_t D7, int32_t HO3) {
  // Same order as the parameter list: A0 is index 0, B0 index 4, C1 index 12, D6 index 15 and HO3
  // index 17.
  LastOutputs = {A0, A1, A2, A3, B0, B1, B2, B3, B4, B5, B6, B7, C1, C2, C3, D6, D7, HO3};
  std::string line = "SetDigitalOut_";
  for (size_t i = 0; i < LastOutputs.size(); ++i) line += (i ? "," : " ") + std::to_string(LastOutputs[i]);
  Calls.push_back(line);
}

void RecordingTestLanguage::ExpectedDigitalIn_(const ExpectedDigital& expected) {
  // The line below carries no values, so they can only be checked here, and the next call
  // overwrites them.
  LastDigital = expected;
  Calls.push_back("ExpectedDigitalIn_");
}

void RecordingTestLanguage::ExpectedAnalogIn_(const ExpectedAnalog& expected) {
  LastAnalog = expected;
  Calls.push_back("ExpectedAnalogIn_");
}

int32_t RecordingTestLanguage::EvaluateExpected_(float Delay_I, int32_t EvaluateOptions) {
  return Respond("EvaluateExpected_ " + Toolbox37::Variant(Delay_I).ToString() + " " +
                 std::to_string(EvaluateOptions));
}

// ErrorCondition is only recorded and does not steer the answer: true with an empty script still
// gives tlr_Continue_.
int32_t RecordingTestLanguage::EvaluateCondition_(bool ErrorCondition, const std::string& ErrorDescription,
                                                  const std::string&, int32_t EvaluateOptions) {
  return Respond(std::string("EvaluateCondition_ ") + TrueFalse(ErrorCondition) + " " + ErrorDescription + " " +
                 std::to_string(EvaluateOptions));
}

int32_t RecordingTestLanguage::Respond(std::string line) {
  // Set first, so that an evaluation after the script has run out does not keep the previous
  // response.
  userResponse_ = tlr_Continue_;
  if (!Responses.empty()) {
    userResponse_ = Responses.front();
    Responses.pop_front();
  }
  Calls.push_back(std::move(line) + " -> " + std::to_string(userResponse_));
  return userResponse_;
}

void RecordingTestLanguage::SetAllDone_(bool CancelSave_I) {
  Calls.push_back(std::string("SetAllDone_ ") + TrueFalse(CancelSave_I));
}

void RecordingTestLanguage::TerminateTest_() { Calls.push_back("TerminateTest_"); }

void RecordingTestLanguage::AddNotification(const std::string& Notification_I) {
  Calls.push_back("AddNotification " + Notification_I);
}

void RecordingTestLanguage::ShowWarning_(bool Show_I) { Calls.push_back(std::string("ShowWarning_ ") + TrueFalse(Show_I)); }

bool RecordingTestLanguage::xDebugOptionControl(bool DebugMode_I) {
  Calls.push_back(std::string("xDebugOptionControl ") + TrueFalse(DebugMode_I));
  return DebugMode_I && CancelDebugOptions;
}

Toolbox37::Variant RecordingTestLanguage::GetTestParameter(const std::string& ParameterName_I,
                                                           const Toolbox37::Variant& DefaultValue_I) {
  // Recorded before the lookup, so a parameter that falls back to its default leaves a line too.
  Calls.push_back("GetTestParameter " + ParameterName_I);
  auto it = Parameters.find(ParameterName_I);
  return it == Parameters.end() ? DefaultValue_I : it->second;
}

}  // namespace RZ5KTest::testsupport
