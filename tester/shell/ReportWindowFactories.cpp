/*
 * Sets both window factories unconditionally, replacing what they held; each call of a factory
 * makes a new window with shared ownership.
 */
#include "tester/shell/ReportWindowFactories.h"

#include <memory>

#include "tester/shell/frmSharePrintControl_V120.h"
#include "tester/shell/frm_ViewReport.h"

namespace RZ5KTest {

void InstallReportWindowFactories(ObjectFactories& factories) {
  factories.ReportViewer = [] { return std::make_shared<frm_ViewReport>(); };
  factories.PrintPreview = [] { return std::make_shared<frmSharePrintControl_V120>(); };
}

}  // namespace RZ5KTest
