// The shell's part in the application context's factories: the report viewer and the print preview the engine
// creates through them are these windows.
#pragma once

#include "tester/common/AppContext.h"

namespace RZ5KTest {

// Fills the viewer and print-preview factories with frm_ViewReport and frmSharePrintControl_V120.
void InstallReportWindowFactories(ObjectFactories& factories);

}  // namespace RZ5KTest
