// A test language for the sequences' tests: records every call as a line, answers the evaluations from a
// script (Continue when the script is empty) and the test parameters from a table (the default when missing).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "tester/common/ITestLanguage.h"

namespace RZ5KTest::testsupport {

class RecordingTestLanguage : public ITestLanguage, public ITestDataHandler {
 public:
  void InitializeTest_(int32_t TestType_I, const std::string& TestModuleRelease_I,
                       const std::string& TestModuleDescription_I) override;
  void New_(const Toolbox37::Variant& TestID, const std::string& TestCaption, const std::string& TestDescription,
            const std::string& TestDetails, int32_t UserResponseOption, const std::string& ErrorDescription,
            const std::string& ErrorAdvice) override;
  void SetDigitalOut_(int32_t A0, int32_t A1, int32_t A2, int32_t A3, int32_t B0, int32_t B1, int32_t B2, int32_t B3,
                      int32_t B4, int32_t B5, int32_t B6, int32_t B7, int32_t C1, int32_t C2, int32_t C3, int32_t D6,
                      int32_t D7, int32_t HO3) override;
  void ExpectedDigitalIn_(const ExpectedDigital& expected) override;
  void ExpectedAnalogIn_(const ExpectedAnalog& expected) override;
  int32_t EvaluateExpected_(float Delay_I, int32_t EvaluateOptions) override;
  int32_t EvaluateCondition_(bool ErrorCondition, const std::string& ErrorDescription, const std::string& TestValues,
                             int32_t EvaluateOptions) override;
  int32_t UserResponse_() override { return userResponse_; }
  void SetAllDone_(bool CancelSave_I) override;
  void TerminateTest_() override;
  void AddNotification(const std::string& Notification_I) override;
  void ShowWarning_(bool Show_I) override;
  // Records the call; the answer is CancelDebugOptions when DebugMode_I is true, else false.
  bool xDebugOptionControl(bool DebugMode_I) override;
  ITestDataHandler& TestDataHandler() override { return *this; }
  // Records "GetTestParameter <name>"; the value from Parameters, else the default.
  Toolbox37::Variant GetTestParameter(const std::string& ParameterName_I,
                                      const Toolbox37::Variant& DefaultValue_I) override;

  // One line per call, such as "New_ 20508.1359 Caption", "EvaluateCondition_ True Gate faulty. -> 4".
  std::vector<std::string> Calls;
  // The responses of the next evaluations, in order (tlr_Continue_ once it is empty).
  std::deque<int32_t> Responses;
  std::map<std::string, Toolbox37::Variant> Parameters;
  bool CancelDebugOptions = false;
  ExpectedDigital LastDigital;
  ExpectedAnalog LastAnalog;
  std::vector<int32_t> LastOutputs;  // A0 ... HO3

 private:
  int32_t Respond(std::string line);
  int32_t userResponse_ = tlr_Continue_;
};

}  // namespace RZ5KTest::testsupport
