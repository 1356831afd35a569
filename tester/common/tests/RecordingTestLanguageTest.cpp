#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tester/common/AppContext.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/RecordingTestLanguage.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;

// A step as the sequences write them: repeated from its New_ until the operator's response is not Retry.
int32_t GateStep() {
  ITestLanguage& tl = *MainApp().TL();
  int32_t response = tlr_Retry_;
  while (response == tlr_Retry_) {
    tl.New_(Variant(20508.1359), "Gate fault check.", "", "", 3);
    double limit = tl.TestDataHandler().GetTestParameter("Limit", Variant(5.0)).ToDouble();
    response = tl.EvaluateCondition_(limit > 4, "Gate faulty.", "", tle_None_);
  }
  return response == tlr_End_ ? 1 : 0;
}

TEST(RecordingTestLanguage, RecordsTheCallsAndAnswersFromItsScript) {
  auto context = std::make_shared<testsupport::FakeAppContext>();
  testsupport::RecordingTestLanguage tl;
  context->tl = &tl;
  ScopedAppContext scoped(context);

  tl.Responses = {tlr_Retry_, tlr_End_};
  EXPECT_EQ(GateStep(), 1);
  EXPECT_EQ(tl.UserResponse_(), tlr_End_);
  EXPECT_EQ(tl.Calls, (std::vector<std::string>{
                          "New_ 20508.1359 Gate fault check. option 3", "GetTestParameter Limit",
                          "EvaluateCondition_ True Gate faulty. 0 -> 2", "New_ 20508.1359 Gate fault check. option 3",
                          "GetTestParameter Limit", "EvaluateCondition_ True Gate faulty. 0 -> 1"}));

  // With the script used up every evaluation continues; a stored parameter replaces the default.
  tl.Calls.clear();
  tl.Parameters["Limit"] = Variant(3.0);
  EXPECT_EQ(GateStep(), 0);
  EXPECT_EQ(tl.Calls.back(), "EvaluateCondition_ False Gate faulty. 0 -> 4");

  tl.CancelDebugOptions = true;
  EXPECT_FALSE(tl.xDebugOptionControl(false));
  EXPECT_TRUE(tl.xDebugOptionControl(true));
}

}  // namespace
}  // namespace RZ5KTest
