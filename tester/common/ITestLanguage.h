// The test language as the sequences use it (implemented by the engine's cls_TestLanguage), so that sequence
// procedures are tested against a recording fake.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "toolbox/core/Variant.h"

namespace RZ5KTest {

// Operator responses of an evaluation (UserResponse_) and the response options of a test item.
enum TestResponse : int32_t {
  tlr_End_ = 1,
  tlr_Retry_ = 2,
  tlr_Continue_ = 4,
  tlr_AutoContinue_ = 8,  // response option only: continue without a dialog
  tlr_AutoEnd_ = 9,       // response option only: end without a dialog
};

// Test result codes.
enum TestResultCode : int32_t { tlc_Passed_ = 0, tlc_Failed_ = 1, tlc_Offline_ = 2, tlc_SystemError_ = 3 };

// EvaluateOptions bits.
enum EvaluateOption : int32_t { tle_None_ = 0, tle_CommErrorsAllowed_ = 1, tle_NoDialog_ = 2 };

// The expected digital inputs, in the order of ExpectedDigitalIn_'s arguments.
enum DigitalInput : int32_t { din_D0, din_D1, din_D2, din_D3, din_D4, din_HI0, din_HI1, din_HI2, din_HI3, din_Count };
// The analog channels with limits, in the order of ExpectedAnalogIn_'s argument pairs.
enum AnalogInput : int32_t {
  ain_AIN0, ain_AIN1, ain_AIN2, ain_AIN3, ain_AIN4, ain_AIN5,
  ain_MUX1_0, ain_MUX1_1, ain_MUX1_2, ain_MUX1_3, ain_MUX1_4, ain_MUX1_5, ain_MUX1_6, ain_MUX1_7,
  ain_MUX2_0, ain_MUX2_1, ain_MUX2_2, ain_MUX2_3, ain_MUX2_4, ain_MUX2_5, ain_MUX2_6, ain_MUX2_7,
  ain_PT100_1, ain_PT100_2, ain_PT100_3, ain_PT100_4,
  ain_Count
};

// ExpectedDigitalIn_'s optional arguments: 0 expects the input inactive, 1 active; an empty one is not compared.
struct ExpectedDigital {
  std::array<std::optional<int32_t>, din_Count> Expected{};
  ExpectedDigital& Set(DigitalInput input, int32_t value) {
    Expected[input] = value;
    return *this;
  }
};

// ExpectedAnalogIn_'s optional minimum and maximum per channel; an empty one sets no limit.
struct ExpectedAnalog {
  std::array<std::optional<double>, ain_Count> Min{};
  std::array<std::optional<double>, ain_Count> Max{};
  ExpectedAnalog& Set(AnalogInput input, std::optional<double> min, std::optional<double> max) {
    Min[input] = min;
    Max[input] = max;
    return *this;
  }
};

// The test data file handler of the running test (cls_TestDataFileHandler), as far as the sequences read it.
class ITestDataHandler {
 public:
  virtual ~ITestDataHandler() = default;
  // The numeric value of the key in the section of the item declared last by New_; the default when the key
  // is missing.
  virtual Toolbox37::Variant GetTestParameter(const std::string& ParameterName_I,
                                              const Toolbox37::Variant& DefaultValue_I) = 0;
};

class ITestLanguage {
 public:
  virtual ~ITestLanguage() = default;

  virtual void InitializeTest_(int32_t TestType_I, const std::string& TestModuleRelease_I,
                               const std::string& TestModuleDescription_I) = 0;
  virtual void New_(const Toolbox37::Variant& TestID, const std::string& TestCaption,
                    const std::string& TestDescription, const std::string& TestDetails, int32_t UserResponseOption,
                    const std::string& ErrorDescription = "", const std::string& ErrorAdvice = "") = 0;
  // The outputs A0, A1, A2, A3, B0 to B7, C1, C2, C3, D6, D7, HO3; per value 1 on, 2 keep on after the next
  // evaluation, 4 keep on if it passes.
  virtual void SetDigitalOut_(int32_t A0, int32_t A1, int32_t A2, int32_t A3, int32_t B0, int32_t B1, int32_t B2,
                              int32_t B3, int32_t B4, int32_t B5, int32_t B6, int32_t B7, int32_t C1, int32_t C2,
                              int32_t C3, int32_t D6, int32_t D7, int32_t HO3) = 0;
  virtual void ExpectedDigitalIn_(const ExpectedDigital& expected) = 0;
  virtual void ExpectedAnalogIn_(const ExpectedAnalog& expected) = 0;
  // Waits Delay_I seconds, reads the inputs and evaluates them against the expectations; the operator response.
  virtual int32_t EvaluateExpected_(float Delay_I, int32_t EvaluateOptions) = 0;
  // Evaluates the sequence's own decision (ErrorCondition true = failed); the operator response.
  virtual int32_t EvaluateCondition_(bool ErrorCondition, const std::string& ErrorDescription,
                                     const std::string& TestValues, int32_t EvaluateOptions) = 0;
  virtual int32_t UserResponse_() = 0;
  virtual void SetAllDone_(bool CancelSave_I) = 0;
  virtual void TerminateTest_() = 0;
  virtual void AddNotification(const std::string& Notification_I) = 0;
  virtual void ShowWarning_(bool Show_I) = 0;
  // Shows the debug options when DebugMode_I is true; true when the operator cancelled the run there.
  virtual bool xDebugOptionControl(bool DebugMode_I) = 0;
  virtual ITestDataHandler& TestDataHandler() = 0;
};

}  // namespace RZ5KTest
