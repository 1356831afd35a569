// The controller gate-issue re-test (test type 4): run by the run control right after a passed relay board test
// of a controller whose gate fault only that test shows; one item, always failed, no operator dialog.
#pragma once

#include <cstdint>

#include "tester/common/AppContext.h"

namespace RZ5KTest {

class cls_Test_Seq3_Ctrl_Fairch : public ITestSequence {
 public:
  void RunTest(int32_t Argument_I) override;  // the argument is not used
  void RunTest();
};

}  // namespace RZ5KTest
