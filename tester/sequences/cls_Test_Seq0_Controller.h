// The controller in-unit test (test type 0): the steps that check a controller board fitted in its unit through
// the test plugs of the test kit: analog voltage inputs, keyboard, digital inputs against outputs, power and
// battery, stepper motor (not model 1) and PT100 inputs; or the offline troubleshooting step, or in development
// mode one forced result.
#pragma once

#include <cstdint>

#include "tester/common/AppContext.h"

namespace RZ5KTest {

class cls_Test_Seq0_Controller : public ITestSequence {
 public:
  // Argument_I: the offline flag (non-zero: the controller did not answer at identification and the operator
  // chose the troubleshooting wizard).
  void RunTest(int32_t Argument_I) override;
  void RunTest(const bool& DoOfflineTest_I);

 private:
  // Each procedure leaves 0 (go on) or 1 (the operator ended the test) in Result_O.
  void TestOfflineTroubleshooting(int32_t& Result_O);
  void TestPowerAndBattery(int32_t& Result_O);
  void TestDigitalInputsVsOutputs(int32_t& Result_O);
  void TestPT100Inputs(int32_t& Result_O);
  void TestKeyboard(int32_t& Result_O);
  void TestAnalogVoltageInputs(int32_t& Result_O);
  void TestStepperMotor(int32_t& Result_O);

  ITestLanguage* tl_ = nullptr;  // held for the run
};

}  // namespace RZ5KTest
