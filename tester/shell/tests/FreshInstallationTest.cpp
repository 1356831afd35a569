// A fresh installation as an operator meets it: the program folder set up from the files make install ships
// (tester/data), the first start with its first-run handling, then the first test of each kind (controller, cables,
// relay board) on the simulated controller in its test kit, in bench test mode too, and every window of the main
// window opened once. Every setting the program reads from its INI file on that road must be there: a missing one
// is told to the operator ("Unable to get value!"), which the test records, as it records every report of the
// libraries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_MRBSelect.h"
#include "tester/engine/frm_WarningHighPower.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/ProgramFolder.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frm__Main.h"
#include "tester/shell/mod__Main.h"
#include "tester/shell/tests/ProgramOnSimulator.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;

// The program's window of that name while it is on the screen.
QWidget* Showing(const QString& name) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == name && window->isVisible()) return window;
  return nullptr;
}

// Clicks the named button of the window as soon as the window is on the screen (from inside its modal loop).
class ClickWhenShown {
 public:
  ClickWhenShown(const QString& window, const QString& button) {
    QObject::connect(&timer_, &QTimer::timeout, [this, window, button] {
      QWidget* shown = Showing(window);
      if (!shown) return;
      timer_.stop();
      if (auto* b = shown->findChild<QPushButton*>(button)) {
        clicked_ = true;
        b->click();
      }
    });
    timer_.start(2);
  }
  bool Clicked() const { return clicked_; }

 private:
  QTimer timer_;
  bool clicked_ = false;
};

// The program on the simulated controller (ProgramOnSimulator), its program folder set up from the shipped files.
class FreshInstallation : public ::testing::Test {
 protected:
  FreshInstallation() {
    // The installation's data folder as make install fills it, and the program folder its first start sets up.
    const fs::path installed = fs::path(home_.path().toStdString()) / "prefix/share/RZ5KTest";
    fs::create_directories(installed);
    for (const char* name : kInstalledProgramFiles)
      fs::copy_file(fs::path(RZ5K_SHIPPED_DATA_DIR) / name, installed / name);
    EXPECT_EQ(SetUpProgramFolder(folder_, installed.string()), "");
    SetProcessEnd([this](AppExitStatus status) { ended = status; });
    // The library's own reports (an INI file's "Unable to get value!" among them), answered as the operator would:
    // go on with the default.
    oldReports_ = Toolbox37::hooks::SetMsgDlgHandler([this](const Toolbox37::hooks::MsgDlgRequest& report) {
      reports.push_back(report.Caption + ": " + report.Message + "\n" + report.Details);
      return 1;
    });
  }
  ~FreshInstallation() override {
    if (started_) ProgramMainWindow().Active_(false);  // the window outlives the test: no poll may go on
    Toolbox37::hooks::SetMsgDlgHandler(oldReports_);
  }

  void Start() {
    // The first start greets the operator and asks for the dealer: both later.
    op.Answer("Welcome To " + CommandLineHelpCaption(), 2);
    op.Answer("Important", 2);
    SubMain();
    started_ = true;
    ASSERT_FALSE(ended.has_value());
    ASSERT_TRUE(Window().isVisible());
    for (int i = 0; i < 3; ++i) Window().tmrMain_Timer();  // presence, then the full identification
  }

  // The first test of each kind (controller, cables, relay board), each one's test parameters read from the INI
  // file. The relay board lies in a unit, or on the bench as the new model, the one the operator selects.
  void FirstTestOfEachKind(bool benchTestMode) {
    Window().TestButton(0)->click();
    EXPECT_EQ(Status(0), "Passed");
    Window().TestButton(1)->click();
    EXPECT_EQ(Status(1), "Passed");
    TestKit::Knobs knobs;
    if (benchTestMode) {
      knobs.power.site = TestKit::PowerSite::BenchNewBoard;
      op.Answer("frm_MRBSelect", frm_MRBSelect::kNewModel);
    }
    TestKit::Kit relayBoard(TestKit::Fixture::RelayBoard, knobs);
    relayBoard.Install(program.sim.controller);
    op.Answer("frm_WarningHighPower", frm_WarningHighPower::kContinue);
    Window().TestButton(2)->click();
    cls_Test_Main* ctm = ShellMainApp().CTM();
    ASSERT_NE(ctm, nullptr);
    EXPECT_TRUE(ctm->TestLog_InUnitTest_Relayboard->Finish_() != ctlb_TestInProgress_);
    EXPECT_EQ(Status(2), "Passed");
    EXPECT_FALSE(ctm->TestRunning_());
    EXPECT_EQ(ctm->GetTestTypeStr_(ctt_InUnitTest_Relayboard_), benchTestMode ? "Bench Test" : "In-Unit Test");
  }

  frm__Main& Window() { return ProgramMainWindow(); }
  std::string Status(int row) {
    return Toolbox37::ui::GetProperty(Window().pnlTestStatus(row), "Caption").ToString();
  }

  testsupport::ProgramOnSimulator program;
  QTemporaryDir home_;
  std::string folder_ = home_.path().toStdString() + "/data/RZ5KTest";
  testsupport::ScopedEnv config_{"XDG_CONFIG_HOME", home_.path().toStdString() + "/config"};
  testsupport::ScopedEnv data_{"XDG_DATA_HOME", home_.path().toStdString() + "/data"};
  testsupport::ScopedEnv appDir_{"RZ5KTEST_APP_DIR", folder_};
  // Any prompt of the program's own beyond those queued fails the test.
  testsupport::ScriptedOperator op;
  std::optional<AppExitStatus> ended;
  std::vector<std::string> reports;

 private:
  bool started_ = false;
  Toolbox37::hooks::MsgDlgHandler oldReports_;
};

TEST_F(FreshInstallation, FirstTestOfEachKindAndEveryWindowFindEverySetting) {
  Start();
  ASSERT_FALSE(fs::exists(folder_ + "/FirstRun.Flg")) << "the first-run handling did not run";

  FirstTestOfEachKind(false);

  // Every window the main window opens: the settings (and the bus libraries' setup windows behind them), the about
  // box, the report explorer, the keyboard/display page.
  {
    ClickWhenShown cancel("frm_Settings", "cmdCancel");
    Window().findChild<QAction*>("mnuSettings")->trigger();
    EXPECT_TRUE(cancel.Clicked());
  }
  for (const char* setup : {"cmdKelbusDriverSetup", "cmdMessageHandlerSetup"}) {
    SCOPED_TRACE(setup);
    bool opened = false;
    QTimer later;
    QObject::connect(&later, &QTimer::timeout, [&] {
      QWidget* settings = Showing("frm_Settings");
      if (!settings) return;
      later.stop();
      if (auto* button = settings->findChild<QPushButton*>(setup)) {
        opened = true;
        button->click();
      }
      if (QWidget* still = Showing("frm_Settings")) still->findChild<QPushButton*>("cmdCancel")->click();
    });
    later.start(2);
    Window().findChild<QAction*>("mnuSettings")->trigger();
    EXPECT_TRUE(opened);
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible() && window != &Window()) window->close();
  }
  {
    ClickWhenShown ok("frmUtil_About", "cmdOK");
    Window().findChild<QAction*>("mnuAbout")->trigger();
    EXPECT_TRUE(ok.Clicked());
  }
  Window().findChild<QAction*>("mnuReportExplorer")->trigger();
  QWidget* explorer = Showing("frm_ReportExplorer");
  ASSERT_NE(explorer, nullptr);
  explorer->findChild<QPushButton*>("cmdClose")->click();
  Window().findChild<QAction*>("mnuViewMode(1)")->trigger();
  for (int i = 0; i < 5; ++i) Window().tmrKeyboardDisplayTest_Timer();
  Window().findChild<QAction*>("mnuViewMode(0)")->trigger();

  // Nothing but the queued prompts, and no report: no setting was missing.
  EXPECT_TRUE(reports.empty()) << reports.size() << " reports, the first: " << reports.front();
  EXPECT_EQ(op.Pending(), 0u);
}

// Bench test mode, set in the installed file as README tells (BenchTestMode=1 while the tester is not running): the
// test parameters of each kind are read from the bench test sections, which the installation holds too.
TEST_F(FreshInstallation, InBenchTestModeTheFirstTestOfEachKindFindsEverySetting) {
  {
    Toolbox37::clsUtil_IniFile ini;
    ini.File(folder_ + "/RZ5KTest.ini");
    ini.Load();
    ini.PutValue("Configuration", "BenchTestMode", Toolbox37::Variant(std::string("1")));
    ini.Save();
  }
  Start();
  ASSERT_FALSE(fs::exists(folder_ + "/FirstRun.Flg")) << "the first-run handling did not run";
  FirstTestOfEachKind(true);
  EXPECT_TRUE(reports.empty()) << reports.size() << " reports, the first: " << reports.front();
  EXPECT_EQ(op.Pending(), 0u);
}

}  // namespace
}  // namespace RZ5KTest
