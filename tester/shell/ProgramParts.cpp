/*
 * Fills the controller's part factories with the program's own classes and three of its callbacks
 * with lambdas that reach the parts through the controller. A slot found filled keeps its content,
 * so a replacement has to be put in before this runs. The factories set here build their object
 * only when called.
 */
#include "tester/shell/ProgramParts.h"

#include <memory>
#include <string>

#include "tester/engine/cls_TestLanguage.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_MRBSelect.h"
#include "tester/engine/frm_MakeReport.h"
#include "tester/engine/frm_TroubleShooting.h"
#include "tester/engine/frm_WarningHighPower.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/ReportWindowFactories.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frm_ReportExplorer.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest {
namespace {

// Part is deduced from the slot, so a caller names only the class to make. Each call of the
// factory makes a new object.
template <class Made, class Part>
void Default(std::function<std::shared_ptr<Part>()>& part) {
  if (!part) part = [] { return std::make_shared<Made>(); };
}

}  // namespace

void InstallProgramParts(cls__Main& app) {
  ShellParts& parts = app.Parts();
  InstallMainWindowParts(parts);
  Default<cls_Test_Main>(parts.TestMain);
  Default<frm_TroubleShooting>(parts.TroubleShooting);
  Default<frm_MakeReport>(parts.MakeReport);
  Default<frm_ReportExplorer>(parts.ReportExplorer);
  Default<cls_TestLanguage>(parts.TestLanguage);
  Default<frm_WarningHighPower>(parts.HighPowerWarning);
  Default<frm_MRBSelect>(parts.MRBSelect);
  // The lambda holds app by reference, so the controller must outlive its use. The explorer is
  // fetched at call time, and a missing one raises errObjectNotSet instead of being dereferenced.
  if (!parts.ShowReportExplorer)
    parts.ShowReportExplorer = [&app](const std::string& reportFolder, const std::string& saveAsFolder) {
      std::shared_ptr<frm_ReportExplorer> explorer = app.ReportExplorer();
      if (!explorer) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "ReportExplorer");
      explorer->Show_(reportFolder, saveAsFolder);
    };
  if (!parts.RunOfflineTroubleshooting)
    parts.RunOfflineTroubleshooting = [&app] {
      frm_TroubleShooting* wizard = app.OfflineTroubleShooting();
      if (!wizard) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "OfflineTroubleShooting");
      wizard->Show_();
      return wizard->ReportText();
    };

  if (!parts.KeybDispItemChecked)
    parts.KeybDispItemChecked = [&app](int32_t itemIndex) {
      frm_MakeReport* form = app.MakeReport_KeybDisp();
      if (!form) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "MakeReport_KeybDisp");
      return form->ItemChecked_(itemIndex);
    };

  ObjectFactories& factories = app.Factories();
  // The installer overwrites both factories, so it runs only when both are empty; with one filled,
  // the other stays empty.
  if (!factories.ReportViewer && !factories.PrintPreview) InstallReportWindowFactories(factories);
}

}  // namespace RZ5KTest
