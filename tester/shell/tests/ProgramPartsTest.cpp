// The program's own parts in place: the objects InitializeApp_ builds, the engine's report windows and sequences,
// the report explorer's showing, the keyboard/display page in the main window and the service menu's command.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "tester/engine/cls_TestLanguage.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq1_Cables.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/cls_Test_Seq3_Ctrl_Fairch.h"
#include "tester/shell/AccessFile.h"
#include "tester/shell/KeyboardDisplayPage.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/ProgramParts.h"
#include "tester/shell/frmSharePrintControl_V120.h"
#include "tester/shell/frm_ReportExplorer.h"
#include "tester/shell/frm_ViewReport.h"
#include "tester/shell/frm_Settings.h"
#include "tester/shell/frm__Main.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "tester/testsupport/SimBench.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;

using testsupport::FakeAppContext;
using testsupport::ScriptedOperator;

// The application controller started with the program's parts; settings and main window face are the test's.
class ProgramStart : public ::testing::Test {
 protected:
  // The test's own parts go in before InstallProgramParts, which leaves a part that is already
  // given alone, so the fake settings and the recording window face stay in use. InitializeApp_
  // comes last because it builds the objects from the parts in place at that moment.
  ProgramStart() {
    guard.WriteSupportFiles();
    settings->DealerName = "Dealer";
    ShellParts parts;
    parts.Settings = [this] { return settings; };
    parts.MainWindow = [this] { return &face; };
    parts.Poll = [](bool) {};
    parts.AfterMsgExecute = [](int32_t) {};
    app.SetParts(parts);
    InstallProgramParts(app);
    app.InitializeApp_();
  }

  // Declared first, so the guard is in place before the members below it are built, and outlives
  // them.
  testsupport::ShellTestGuard guard;
  std::shared_ptr<testsupport::FakeSettings> settings = std::make_shared<testsupport::FakeSettings>();
  testsupport::RecordingMainWindowFace face;
  cls__Main& app = ShellMainApp();
};

// The casts look behind the interfaces: each object must exist and be of the program's own class,
// since a fake or a default from another set of parts would also pass a plain null check.
TEST_F(ProgramStart, BuildsTheEngineObjectsWithTheReportWindowsAndTheSequences) {
  ASSERT_NE(app.CTM(), nullptr);
  EXPECT_NE(dynamic_cast<cls_TestLanguage*>(app.TL()), nullptr);
  EXPECT_NE(app.OfflineTroubleShooting(), nullptr);
  EXPECT_NE(app.MakeReport_KeybDisp(), nullptr);
  EXPECT_NE(app.MakeReport_Controller(), app.MakeReport_Relayboard());
  EXPECT_NE(app.ReportExplorer(), nullptr);
  EXPECT_NE(app.HighPowerWarning(), nullptr);
  EXPECT_NE(app.MRBSelect(), nullptr);

  // The engine's viewer and print window are the shell's windows.
  EXPECT_NE(std::dynamic_pointer_cast<frm_ViewReport>(app.CTM()->ReportView()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<frmSharePrintControl_V120>(app.CTM()->PrintReport()), nullptr);

  // Each kind must give its own sequence class. The cast yields null for a wrong class as well as
  // for no object, so two kinds swapped in the factory fail here.
  EXPECT_NE(std::dynamic_pointer_cast<cls_Test_Seq0_Controller>(app.Factories().CreateSequence(seq_Controller_)),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<cls_Test_Seq1_Cables>(app.Factories().CreateSequence(seq_Cables_)), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<cls_Test_Seq2_Relayboard>(app.Factories().CreateSequence(seq_Relayboard_)),
            nullptr);
  EXPECT_NE(
      std::dynamic_pointer_cast<cls_Test_Seq3_Ctrl_Fairch>(app.Factories().CreateSequence(seq_ControllerFairchildIssue_)),
      nullptr);
  // A kind without a sequence, here 4, raises errObjectNotSet; the caller does not get a null
  // pointer to check.
  EXPECT_TRUE(Raises([&] { app.Factories().CreateSequence(SequenceKind(4)); }, Toolbox37::errObjectNotSet));
}

// Installs the parts a second time over changed ones. Parts() hands out a reference, so the
// replaced function is what the second installation finds and what the call afterwards runs.
TEST_F(ProgramStart, PartsAlreadyGivenStay) {
  ShellParts& parts = app.Parts();
  int shown = 0;
  parts.ShowReportExplorer = [&shown](const std::string&, const std::string&) { ++shown; };
  auto viewer = std::make_shared<testsupport::RecordingReportViewer>();
  app.Factories().ReportViewer = [viewer] { return viewer; };
  // The first installation had filled both window factories. With a viewer given and the preview
  // emptied, the second one must not fill the preview again, so asking for it raises an error.
  app.Factories().PrintPreview = nullptr;
  InstallProgramParts(app);
  parts.ShowReportExplorer("a", "b");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(app.Factories().CreateReportViewer(), viewer);
  EXPECT_TRUE(Raises([&] { app.Factories().CreatePrintPreview(); }, Toolbox37::errObjectNotSet));
}

TEST_F(ProgramStart, TheReportExplorerPartShowsTheControllersExplorerOnTheReportFolder) {
  QTemporaryDir reports;
  std::ofstream(reports.filePath("r1.txt").toStdString()) << "report";
  app.Parts().ShowReportExplorer(reports.path().toStdString(), "/save/as");
  // A QPointer turns null when its widget is deleted, which lets the end of the test tell a
  // deleted window from a hidden one.
  QPointer<QWidget> window = app.ReportExplorer()->Window();
  ASSERT_NE(window, nullptr);
  auto* list = window->findChild<QTreeWidget*>("lsvReportFiles");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "R1.TXT");
  window->close();
  // Qt delivers a deferred deletion from an event loop, and none runs here, so the pending ones
  // are sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());  // closed is gone
}

// The main window as the program's parts build it, on a simulated controller.
class ProgramWindow : public ::testing::Test {
 protected:
  // InstallMainWindowParts has to run before the window is made, because it fills
  // parts.FrontPanel, which the window's constructor takes. The run action only notes the test
  // type, so no test starts.
  ProgramWindow() {
    context->tlg = &sim.tlg;
    MainWindowActions actions;
    actions.RunTest = [this](int32_t testType) { runs.push_back(testType); };
    actions.Quit = [] {};
    InstallMainWindowParts(parts);
    window = std::make_unique<frm__Main>(actions, parts.FrontPanel);
  }

  testsupport::SimBench sim{3};
  std::shared_ptr<FakeAppContext> context = std::make_shared<FakeAppContext>();
  ScopedAppContext scoped{context};
  std::shared_ptr<sim::RecordingSink> sounds = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink soundScope{sounds};
  ShellParts parts;
  std::vector<int32_t> runs;
  // Declared last and therefore destroyed first, while the parts, the context and the simulated
  // bench it was built on still exist.
  std::unique_ptr<frm__Main> window;
};

// Follows the page in both directions: its button reaches the window's RunTest action with test
// type 3, and the window's timer tick and view mode reach the page.
TEST_F(ProgramWindow, PageOneIsTheKeyboardDisplayPageDrivenByTheWindow) {
  auto* page = window->fra_TabMainContainer(1)->findChild<KeyboardDisplayPage*>();
  ASSERT_NE(page, nullptr);

  // "Make Report..." is the window's run of the keyboard/display report.
  page->cmdMakeReport->click();
  EXPECT_EQ(runs, std::vector<int32_t>{3});

  // The window's timer tick scans the controller's keyboard through the page.
  sim.Clear();
  // The bench's record was cleared just before, so whatever Sent() holds now comes from this one
  // tick.
  window->tmrKeyboardDisplayTest_Timer();
  EXPECT_FALSE(sim.Sent().empty());

  // Choosing view mode 1 clears the page's key marks.
  page->lblKeyboardErrorSign->setVisible(true);
  // The mark was switched on first, as a mark hidden from the start would prove nothing. isHidden
  // reads the label's own state, while isVisible would also be false merely because the window is
  // not shown.
  window->ApplyViewMode(1);
  EXPECT_TRUE(page->lblKeyboardErrorSign->isHidden());
}

// The operator name is the gate. "XJ" matches the file, so the login dialog comes up once and its
// Cancel ends the command without a box. "QQ" does not match, so there is no login, only the "not
// available" box.
TEST_F(ProgramWindow, ServiceMenuRunsTheProductionMasterResetWithTheProgramsAccessFile) {
  // Access file: gate "XJ", service password "KT8170".
  QTemporaryDir dir;
  const std::string path = dir.filePath("access.ini").toStdString();
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the verifier gets its path. Both values are normalised before hashing, each with its
  // own function.
  std::ofstream(path, std::ios::binary) << "[Access]\r\nServicePassword="
                                        << HashAccessValue(NormalisePassword("KT8170")) << "\r\nServiceGate="
                                        << HashAccessValue(NormaliseGateForCommand("XJ")) << "\r\n";
  testsupport::ShellTestGuard guard;
  ShellMainApp().SetAccessVerifier(std::make_shared<AccessVerifier>(path));
  ScopedAppContext fakeAgain{context};  // ShellMainApp() installed itself

  struct Case {
    const char* operatorName;
    int logins;
    size_t boxes;
  };
  for (const Case& c : {Case{"XJ", 1, 0}, Case{"QQ", 0, 1}}) {
    context->settings.DefaultOperatorName = c.operatorName;
    int logins = 0;
    // The responder is shared by the whole process, so the former one is kept and put back at the
    // end of each round.
    auto oldLogin = Toolbox37::cls_frmUtil_LoginDialog::SetResponder([&](const Toolbox37::LoginShowing&) {
      ++logins;
      return Toolbox37::LoginEntry{false, "", ""};  // Cancel
    });
    ScriptedOperator op;
    // An answer is queued only for the round that expects a box.
    if (c.boxes) op.Answer("Controller Production Master Reset", Toolbox37::hooks::mrOK);
    window->findChild<QAction*>("mnuTools_ControllerProductionMasterReset")->trigger();
    Toolbox37::cls_frmUtil_LoginDialog::SetResponder(std::move(oldLogin));
    EXPECT_EQ(logins, c.logins) << c.operatorName;
    // An assertion that ends the test here, because the text check below reads the first
    // transcript entry.
    ASSERT_EQ(op.Transcript().size(), c.boxes) << c.operatorName;
    if (c.boxes) {
      EXPECT_NE(op.Transcript()[0].find("Function not available at this time!"), std::string::npos);
    }
  }
}

// The program's own window: the settings store's links and the controller's window parts drive its controls.
TEST_F(ProgramWindow, TheSettingsLinksAndWindowPartsDriveTheProgramsWindow) {
  // The fixture gave no main window of its own, so the installation must have filled these three
  // parts.
  ASSERT_TRUE(parts.LinkSettings && parts.TestButtons && parts.PopupFileMenu);
  SettingsLinks links;
  parts.LinkSettings(links);
  // This is the window the parts build and keep for the program, not the fixture's `window`; the
  // links act on this one.
  frm__Main& main = ProgramMainWindow();

  links.SerialPortLabel("COM-7");
  EXPECT_EQ(main.findChild<QLabel*>("lblSerialPort")->text(), "COM-7");

  // A name may belong to a menu action or to a widget, so actions are tried first. For widgets the
  // own hidden flag counts, since their window is not shown.
  auto shown = [&main](const char* name) {
    if (auto* action = main.findChild<QAction*>(name)) return action->isVisible();
    QWidget* widget = main.findChild<QWidget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget && !widget->isHidden();
  };
  // On comes before off, so a link that does nothing fails in the first round even if the signs
  // start hidden.
  for (bool on : {true, false}) {
    links.BenchTestSigns(on);
    EXPECT_EQ(shown("pnlBenchTestModeEnabledSign"), on);
    EXPECT_EQ(shown("mnu_Sep_Tools_2"), on);
    links.DevelopmentSigns(on);
    for (const char* name : {"pnlDebugModeEnabledSign", "mnuSep_DebugIO", "mnuDebugIO", "mnuDebugApplication",
                             "mnuViewMode(3)"})
      EXPECT_EQ(shown(name), on) << name;
  }
  // The bench sign stays hidden while only the development signs change.
  EXPECT_FALSE(shown("pnlBenchTestModeEnabledSign"));

  links.ViewMode(1);
  EXPECT_EQ(main.tabMain()->currentIndex(), 1);
  EXPECT_TRUE(main.tmrKeyboardDisplayTest()->isActive());
  // isEnabledTo checks the page and its parents below the main window, so the state of the window
  // itself does not matter.
  EXPECT_TRUE(main.fra_TabMainContainer(1)->isEnabledTo(&main));
  EXPECT_FALSE(main.fra_TabMainContainer(0)->isEnabledTo(&main));
  links.ViewMode(0);
  EXPECT_EQ(main.tabMain()->currentIndex(), 0);
  EXPECT_FALSE(main.tmrKeyboardDisplayTest()->isActive());

  links.MainTimer(true);
  EXPECT_TRUE(main.tmrMain()->isActive());
  links.MainTimer(false);
  EXPECT_FALSE(main.tmrMain()->isActive());

  // The first argument governs button 1 and the second button 2, while button 0 stays enabled. The
  // second call swaps both values, which shows that neither button is stuck.
  parts.TestButtons(false, true);
  EXPECT_TRUE(main.TestButton(0)->isEnabledTo(&main));
  EXPECT_FALSE(main.TestButton(1)->isEnabledTo(&main));
  EXPECT_TRUE(main.TestButton(2)->isEnabledTo(&main));
  parts.TestButtons(true, false);
  EXPECT_TRUE(main.TestButton(1)->isEnabledTo(&main));
  EXPECT_FALSE(main.TestButton(2)->isEnabledTo(&main));
}

// A test's own main window keeps the program's window out of the store's links and the controller's parts.
TEST(ProgramWindowParts, AGivenMainWindowLeavesTheWindowLinksEmpty) {
  testsupport::RecordingMainWindowFace face;
  ShellParts parts;
  parts.MainWindow = [&face] { return &face; };
  InstallMainWindowParts(parts);
  EXPECT_FALSE(parts.LinkSettings);
  EXPECT_FALSE(parts.TestButtons);
  EXPECT_FALSE(parts.PopupFileMenu);
}

}  // namespace
}  // namespace RZ5KTest
