/*
 * Checks the cables by running the shared plug steps with the cable test's own table, in the order
 * analog voltage, digital, PT100. RunTest sets tl_ for the procedures and clears it after
 * TerminateTest_, and the first procedure that reports an end skips the rest.
 */
#include "tester/sequences/cls_Test_Seq1_Cables.h"

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/sequences/SequenceServices.h"
#include "tester/sequences/detail/PlugSteps.h"

namespace RZ5KTest {
namespace {

constexpr int32_t kGoOn = 0;

int32_t DevelopmentSelection() { return MainApp().DevelopmentModeOptions().TestExecution_CableTest(); }

}  // namespace

void cls_Test_Seq1_Cables::RunTest(int32_t) { RunTest(); }

void cls_Test_Seq1_Cables::RunTest() {
  // Must be set before the procedures run, as they dereference tl_ without a check.
  tl_ = &SequenceTL();
  tl_->InitializeTest_(1, "CBL-20020506-00", "Cable In-Unit test");
  int32_t result = kGoOn;
  IDevelopmentModeOptions& options = MainApp().DevelopmentModeOptions();
  if (options.OptionsActive() && options.TestExecution_CableTest() != 0) {
    DevelopmentDummyStep(*tl_, 90604.161323, "Cables dummy test", &DevelopmentSelection);
  } else {
    SequenceTlg().Tlg_AnalogInput_Query_(false);
    TestAnalogVoltageInputs(result);
    if (result == kGoOn) TestDigitalInputsVsOutputs(result);
    if (result == kGoOn) TestPT100Inputs(result);
  }
  // Also reached after the dummy step, which leaves result at kGoOn; only an operator's end skips
  // it.
  if (result == kGoOn) tl_->SetAllDone_(false);
  tl_->TerminateTest_();
  tl_ = nullptr;
}

void cls_Test_Seq1_Cables::TestDigitalInputsVsOutputs(int32_t& Result_O) {
  // The cable table is the only difference from the controller test's call.
  Result_O = detail::RunDigitalSteps(*tl_, detail::kCablePlugSteps);
}

void cls_Test_Seq1_Cables::TestPT100Inputs(int32_t& Result_O) {
  Result_O = detail::RunPt100Step(*tl_, detail::kCablePlugSteps);
}

void cls_Test_Seq1_Cables::TestAnalogVoltageInputs(int32_t& Result_O) {
  Result_O = detail::RunAnalogVoltageSteps(*tl_, detail::kCablePlugSteps);
}

}  // namespace RZ5KTest
