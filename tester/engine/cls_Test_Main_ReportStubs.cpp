// The report side of the run control: the status display and the manual keyboard/display report. They do nothing
// until the report members are built.
#include "tester/engine/cls_Test_Main.h"

namespace RZ5KTest {

void cls_Test_Main::zShowTestStatus(int32_t /*Status_I*/, int32_t /*TestType_I*/) {}

void cls_Test_Main::zMakeReport_KeybDisp() {}

}  // namespace RZ5KTest
