// The services a sequence fetches from MainApp() at the point of use, and the development-mode forced result
// every sequence shares.
#pragma once

#include <cstdint>
#include <string>

#include "tester/common/AppContext.h"

namespace RZ5KTest {

// The running test language, the command set and the identified controller's model; 91 when absent.
ITestLanguage& SequenceTL();
clsShareTlgRZ5KCtrl_V550& SequenceTlg();
int32_t ControllerModel();
// Model group G2: controller models 1 and 2; every other model is G3.
bool IsG2(int32_t model);

// The development-mode dummy step: one item that passes (selection 1) or fails without a dialog (selection 2).
// `selection` is read again for the evaluation.
void DevelopmentDummyStep(ITestLanguage& tl, double testID, const std::string& caption, int32_t (*selection)());

}  // namespace RZ5KTest
