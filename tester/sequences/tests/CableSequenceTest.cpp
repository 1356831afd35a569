// The cable sequence against a recording test language on the simulated controller in the controller test plugs:
// the controller test's steps with the cable test's TestIDs and advice texts, in the cable test's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq1_Cables.h"
#include "tester/sequences/tests/TracingTestLanguage.h"
#include "tester/testsupport/TesterBench.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;
using Declaration = TracingTestLanguage::Declaration;

const std::vector<std::string> kCableItems = {
    "921115.1439",   "920508.143901", "921115.143902", "920508.1359",   "920508.135901", "920508.135902",
    "920508.135903", "920508.135904", "920508.135905", "920508.135906", "920508.135907", "920508.135908",
    "920508.135909", "920508.13591",  "920508.135911", "920508.135912", "920508.135913", "920508.135914",
    "920508.135915", "920508.135916", "920508.135917", "920508.135918", "920508.144801"};

// The controller of the model on the controller test plugs.
TesterBenchOptions Model(int32_t model) {
  TesterBenchOptions o;
  o.model = model;
  o.fixture = TestKit::Fixture::ControllerPlugs;
  return o;
}

// The declarations of a controller run of the model, by TestID.
std::vector<Declaration> ControllerDeclarations(int32_t model) {
  TesterBench bench(Model(model));
  TracingTestLanguage tl;
  bench.UseTestLanguage(&tl);
  cls_Test_Seq0_Controller().RunTest(0);
  return tl.Declarations;
}

std::string AdviceOf(const std::string& id) {
  if (id == "920508.1359")
    return "Check test plug P2. Be sure that the cable for Controller/Cable-test is inserted on P2. Test again "
           "before replacing the Cable";
  if (id.rfind("920508.1359", 0) == 0) return "Check test plug P2 and test again before replacing the Cable";
  if (id == "920508.144801") return "Check test plug P8 and test again before replacing the Cable";
  if (id == "921115.1439") return "Check test plugs P1 and P8. Test again before replacing the Cable";
  if (id == "920508.143901") return "Check test plug P1 and test again before replacing the Cable";
  return "Check test plug P1 and P8. Test again before replacing the Cable";
}

TEST(CableSequence, HealthyRunsAreTheControllerStepsWithTheCableIDsAndAdvice) {
  for (int32_t model : {2, 3}) {
    const std::vector<Declaration> controller = ControllerDeclarations(model);
    TesterBench bench(Model(model));
    TracingTestLanguage tl;
    bench.UseTestLanguage(&tl);
    bench.sim.Clear();
    cls_Test_Seq1_Cables().RunTest();
    EXPECT_EQ(tl.Items(), kCableItems) << model;
    ASSERT_GE(tl.Calls.size(), 3u);
    EXPECT_EQ(tl.Calls.front(), "InitializeTest_ 1 CBL-20020506-00 Cable In-Unit test");
    EXPECT_EQ(tl.Calls[tl.Calls.size() - 2], "SetAllDone_ False");
    EXPECT_EQ(tl.Calls.back(), "TerminateTest_");
    // Each item is the controller step 900000 lower, with the same texts and option, and only the advice differs.
    for (const Declaration& cable : tl.Declarations) {
      Declaration expected{};
      for (const Declaration& d : controller)
        if ("9" + d.testID == cable.testID) expected = d;  // five digits before the point: + 900000
      ASSERT_FALSE(expected.testID.empty()) << cable.testID;
      expected.testID = cable.testID;
      expected.errorAdvice = AdviceOf(cable.testID);
      EXPECT_EQ(cable, expected) << model << " " << cable.testID;
    }
    // The run's first telegram is the analog query the run sends itself.
    const auto sent = bench.sim.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().telegram, model == 2 ? 0x0112 : 0x011D);
  }
}

TEST(CableSequence, KeysReadBeforeADeclarationLandInTheSectionOfTheItemBefore) {
  for (int32_t model : {2, 3}) {
    TesterBench bench(Model(model));
    TracingTestLanguage tl;
    bench.UseTestLanguage(&tl);
    tl.Responses.assign(2, tlr_Continue_);
    tl.Responses.push_back(tlr_Retry_);  // the MUX2 step once more
    cls_Test_Seq1_Cables().RunTest();
    const std::string groupKey = model == 2 ? "GetTestParameter MUX2_2_Min_G2" : "GetTestParameter MUX2_2_Min_G3";
    const std::vector<std::string> mux1 = tl.ItemCalls("920508.143901");
    EXPECT_EQ(std::count(mux1.begin(), mux1.end(), groupKey), 1) << model;
    const size_t mux2 = tl.Find("New_ 921115.143902");
    const size_t mux2Again = tl.Find("New_ 921115.143902", mux2 + 1);
    ASSERT_LT(mux2Again, tl.Calls.size());
    EXPECT_LT(tl.Find(groupKey, mux2), mux2Again) << model;  // the repeat: its own section
    // The PT100-4 keys of group G3: once, in the section of the last digital step.
    const std::vector<std::string> lastDigital = tl.ItemCalls("920508.135918");
    EXPECT_EQ(std::count(lastDigital.begin(), lastDigital.end(), "GetTestParameter PT100_4_Max_G3"), model == 2 ? 0 : 1);
    const std::vector<std::string> pt100 = tl.ItemCalls("920508.144801");
    EXPECT_EQ(std::count(pt100.begin(), pt100.end(), "GetTestParameter PT100_4_Max_G3"), 0) << model;
  }
}

TEST(CableSequence, EndingAStepSkipsTheRestAndLeavesTheRunUndone) {
  struct Case {
    size_t evaluation;  // 0-based index of the evaluation answered End
    const char* lastItem;
  };
  for (const Case& c : {Case{0, "921115.1439"}, Case{2, "921115.143902"}, Case{3, "920508.1359"},
                        Case{21, "920508.135918"}, Case{22, "920508.144801"}}) {
    TesterBench bench(Model(2));
    TracingTestLanguage tl;
    bench.UseTestLanguage(&tl);
    tl.Responses.assign(c.evaluation, tlr_Continue_);
    tl.Responses.push_back(tlr_End_);
    cls_Test_Seq1_Cables().RunTest();
    EXPECT_EQ(tl.Items().back(), c.lastItem);
    EXPECT_EQ(tl.Items().size(), c.evaluation + 1);
    EXPECT_EQ(tl.Find("SetAllDone_"), tl.Calls.size()) << c.lastItem;
    EXPECT_EQ(tl.Calls.back(), "TerminateTest_");
  }
}

TEST(CableSequence, DevelopmentModeForcesOneResultWithoutTelegrams) {
  for (int32_t selection : {1, 2}) {
    TesterBenchOptions options = Model(2);
    options.developmentMode = true;
    TesterBench bench(options);
    bench.app->developmentOptions.CableTest = selection;
    bench.app->developmentOptions.ControllerTest = 0;
    TracingTestLanguage tl;
    bench.UseTestLanguage(&tl);
    bench.sim.Clear();
    cls_Test_Seq1_Cables().RunTest(0);
    EXPECT_EQ(tl.Calls, (std::vector<std::string>{
                            "InitializeTest_ 1 CBL-20020506-00 Cable In-Unit test",
                            "New_ 90604.161323 Cables dummy test option 8",
                            std::string("EvaluateCondition_ ") + (selection == 2 ? "True" : "False") + "  0 -> 4",
                            "SetAllDone_ False", "TerminateTest_"}));
    EXPECT_TRUE(bench.sim.Sent().empty());
  }
}

}  // namespace
