// The cable in-unit test (test type 1): the controller test's analog voltage, digital and PT100 steps through the
// same test plugs, with a controller known to be good, so that a failure points at a cable. The cable test's
// items carry their own TestIDs and advice texts, and its own data file and log.
#pragma once

#include <cstdint>

#include "tester/common/AppContext.h"

namespace RZ5KTest {

class cls_Test_Seq1_Cables : public ITestSequence {
 public:
  // The argument is not used.
  void RunTest(int32_t Argument_I) override;
  void RunTest();

 private:
  // Each procedure leaves 0 (go on) or 1 (the operator ended the test) in Result_O.
  void TestDigitalInputsVsOutputs(int32_t& Result_O);
  void TestPT100Inputs(int32_t& Result_O);
  void TestAnalogVoltageInputs(int32_t& Result_O);

  ITestLanguage* tl_ = nullptr;  // held for the run
};

}  // namespace RZ5KTest
