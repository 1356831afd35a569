/*
 * Fetches the shared services from MainApp() anew on each call and hands them out as references,
 * so a missing one raises an error at the point of use instead of being dereferenced as null.
 */
#include "tester/sequences/SequenceServices.h"

#include "tester/sequences/StepLoop.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest {
namespace {

template <typename T>
T& Required(T* object, const char* source) {
  // Has to leave by an exception, because the next line dereferences the pointer.
  if (object == nullptr) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, source);
  return *object;
}

}  // namespace

ITestLanguage& SequenceTL() { return Required(MainApp().TL(), "TL"); }

clsShareTlgRZ5KCtrl_V550& SequenceTlg() { return Required(MainApp().Tlg(), "Tlg"); }

int32_t ControllerModel() {
  return Required(MainApp().CTMControllerInfo(), "CTM").GetTestControllerInfo_Model_();
}

bool IsG2(int32_t model) { return model == 1 || model == 2; }

void DevelopmentDummyStep(ITestLanguage& tl, double testID, const std::string& caption, int32_t (*selection)()) {
  tl.New_(Toolbox37::Variant(testID), caption, "Only for development testing.", "", tlr_AutoContinue_,
          "Note: Forced test result.", "");
  // True means failed: selection 2 fails the item, other values pass it.
  tl.EvaluateCondition_(selection() == 2, "", "", tle_None_);
}

}  // namespace RZ5KTest
