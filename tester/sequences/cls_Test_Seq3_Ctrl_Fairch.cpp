/*
 * Logs one gate-fault item without measuring anything, marking the run done before terminating it.
 */
#include "tester/sequences/cls_Test_Seq3_Ctrl_Fairch.h"

#include "tester/sequences/SequenceServices.h"

namespace RZ5KTest {

void cls_Test_Seq3_Ctrl_Fairch::RunTest(int32_t) { RunTest(); }

void cls_Test_Seq3_Ctrl_Fairch::RunTest() {
  ITestLanguage& tl = SequenceTL();
  tl.InitializeTest_(4, "CTL-20090602-00", "Controller In-Unit test");
  tl.New_(Toolbox37::Variant(90528.130657), "Miscellaneous tests", "Gate fault check.", "", tlr_AutoContinue_, "",
          "");
  // The condition names the fault, so true fails the item and false would pass it.
  tl.EvaluateCondition_(true, "Gate faulty.", "", tle_None_);
  tl.SetAllDone_(true);
  tl.TerminateTest_();
}

}  // namespace RZ5KTest
