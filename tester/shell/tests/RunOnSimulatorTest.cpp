// The program as `make run` starts it, in-process: SubMain with "/NoSplash" on the ready run configuration (copied
// to a temporary folder), the settings store's bus driver on the simulated controller with its test kit through an
// in-process transport on the virtual clock; the program's own main window identifies the controller and
// "Test Controller" runs to the end.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <filesystem>
#include <memory>
#include <string>

#include "sim/RecordingSink.h"
#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/clsDriver.h"
#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "sim/kelbus/InProcessLink.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/ProgramParts.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frm__Main.h"
#include "tester/shell/mod__Main.h"
#include "tester/shell/tests/ProgramOnSimulator.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/RunFolder.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/tests/FileTestSupport.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/ui/CommonDialog.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/ListView.h"

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;

TEST(RunOnSimulator, StartsIdentifiesTheControllerAndRunsTheControllerTest) {
  // The controller at the settings store's slave address 0, plugged into the test kit's controller fixture.
  testsupport::ProgramOnSimulator program;
  testsupport::ShellTestGuard& guard = program.guard;
  cls__Main& app = ShellMainApp();
  // Any box (a missing setting, an error) is unexpected: the operator has no answer for it.
  testsupport::ScriptedOperator op;

  SubMain();
  EXPECT_EQ(guard.ends, 0);
  frm__Main& window = ProgramMainWindow();
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.findChild<QLabel*>("lblSerialPort")->text(), "COM-1");

  // The main timer's polls: presence, then the full identification.
  for (int i = 0; i < 3; ++i) window.tmrMain_Timer();
  Toolbox37::ui::ListView* info = window.lsvControllerInfo();
  auto row = [info](const std::string& caption) { return info->ItemText(info->FindItem(caption), 1); };
  EXPECT_EQ(row("Controller Model"), "RZ-5000");
  EXPECT_EQ(row("Controller ID"), "0601-1234");
  EXPECT_EQ(row("Container ID"), "CSQU3054383");

  window.TestButton(0)->click();
  cls_Test_Main* ctm = app.CTM();
  ASSERT_NE(ctm, nullptr);
  EXPECT_TRUE(ctm->TestLog_InUnitTest_Controller_Std->Passed_());
  EXPECT_EQ(Toolbox37::ui::GetProperty(window.pnlTestStatus(0), "Caption").ToString(), "Passed");
  EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
  // A passed run saves nothing by itself; the report toolbar's Save As puts the report into the report folder.
  const std::string reports = guard.AppDir() + "/Reports";
  EXPECT_TRUE(fs::is_empty(reports));
  ASSERT_TRUE(window.tlbTestReport(0)->isVisibleTo(&window));
  std::string offered;
  auto oldSave = Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& dialog, auto action) {
    if (action != Toolbox37::ui::CommonDialog::ShowSaveAction) return false;
    offered = dialog.InitDir;
    return false;  // the confirmed report is in the report folder already: the operator cancels the copy
  });
  // The test's own prompts: the report data are asked for first, the IDs typed where the form asks for them.
  op.Answer("Test Report", Toolbox37::hooks::mrOK);
  testsupport::AnswerReportData(op, ctm);
  window.tlbTestReport_ButtonClick(0, "SaveAs");
  Toolbox37::ui::CommonDialog::SetResponder(oldSave);
  EXPECT_EQ(offered, reports);
  std::vector<fs::path> saved;
  for (const auto& entry : fs::directory_iterator(reports)) saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u);
  const std::string report = filetest::ReadBytes(saved[0].string());
  EXPECT_NE(report.find("0601"), std::string::npos);
  EXPECT_NE(report.find("TestResult:   PASSED"), std::string::npos) << report;
  EXPECT_NE(report.find("DealerName:    Demo Dealer"), std::string::npos) << report;
  EXPECT_EQ(op.Transcript().size(), 2u);
  EXPECT_EQ(op.Pending(), 0u);

  // The program's window outlives this start: no poll may reach the next test.
  window.Active_(false);
}

// The simulated controller runs beside the program on the same processors, so on a loaded machine an exchange
// can miss the driver's time-outs: its answer block comes too late (no answer block: "Offline"), or the program's
// acknowledge comes after the controller gave the cycle up (no message follows). The run configuration repeats
// such an exchange, so one late exchange neither shows "Offline" at the start nor stops "Test Controller".
TEST(RunOnSimulator, OneLateExchangeIsRepeatedAtTheStartAndAtTestController) {
  struct Case {
    const char* name;
    bool command;  // the command cycle, else the token cycle
    KelbusSim::Fault fault;
  };
  const Case cases[] = {
      {"command answered too late", true, KelbusSim::Fault::Silent},
      {"poll answered too late", false, KelbusSim::Fault::Silent},
      {"acknowledge too late for the controller", false, KelbusSim::Fault::NoMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ProgramOnSimulator program;
    KelbusSim::BusSim& bus = program.sim.bus;
    // The fault after `skip` sound cycles of its kind.
    auto lateOnce = [&](int skip) {
      if (c.command) {
        if (skip > 0) bus.FailCommands(0, KelbusSim::Fault::None, skip);
        bus.FailCommands(0, c.fault);
      } else {
        if (skip > 0) bus.FailTokens(0, KelbusSim::Fault::None, skip);
        bus.FailTokens(0, c.fault);
      }
    };
    auto cyclesOfKind = [&] {
      int n = 0;
      for (const KelbusSim::Cycle& cycle : bus.Trace())
        n += (cycle.kind == KelbusSim::Cycle::Command) == c.command ? 1 : 0;
      return n;
    };
    cls__Main& app = ShellMainApp();
    testsupport::ScriptedOperator op;  // no box is expected: an offline box would be unanswered

    SubMain();
    frm__Main& window = ProgramMainWindow();
    // The first poll of the start, with one late exchange: online, and the controller identified at once.
    lateOnce(0);
    window.tmrMain_Timer();
    EXPECT_EQ(Toolbox37::ui::GetProperty(window.pnlLineStatus(), "Caption").ToString(), "Online");
    EXPECT_EQ(app.CommStatusCounters(1), 0);  // offline
    EXPECT_EQ(app.CommStatusCounters(2), 0);  // error
    Toolbox37::ui::ListView* info = window.lsvControllerInfo();
    EXPECT_EQ(info->ItemText(info->FindItem("Controller ID"), 1), "0601-1234");

    // "Test Controller" with one late exchange in the run's own identification query, which follows the cycles of
    // a forced poll (counted on the refresh button's forced poll): the test runs, no offline box.
    bus.ClearTrace();
    app.UpdateMain_(true);
    lateOnce(cyclesOfKind());
    window.TestButton(0)->click();
    ASSERT_NE(app.CTM(), nullptr);
    EXPECT_TRUE(app.CTM()->TestLog_InUnitTest_Controller_Std->Passed_());
    EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
    EXPECT_EQ(app.CommStatusCounters(1), 0);
    window.Active_(false);
  }
}

}  // namespace
}  // namespace RZ5KTest
