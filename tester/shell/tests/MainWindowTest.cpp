// The main window offscreen: report and log toolbars, the to-do highlight, view modes, test buttons, the mode
// signs, the close box, and the counters' wiring to the live message handler.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "kelbus/msghandler/Main.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/frm__Main.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/ListView.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/cls_frmUtil_About.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;

using testsupport::FakeAppContext;
using testsupport::ScriptedOperator;
using Toolbox37::ui::GetProperty;

// Operates the main window's buttons, menus and toolbars without the program behind it. The
// fixture gives the window actions that append a line of text to calls, and a fake application
// context whose settings record what was asked of them; a test triggers a widget and compares the
// recorded text. View modes take a round trip: the menu tells the settings, which call
// ApplyViewMode on the window. Events are sent directly to the widgets, so their effect is there
// when sendEvent returns. The message handler test stands apart: it does without the fixture and
// initializes the application object with parts of its own.
class MainWindow : public ::testing::Test {
 protected:
  MainWindow() {
    MainWindowActions actions;
    // The state during the run is written into the text: " enabled" if the button can still be
    // clicked, " polling" if the timer still runs. A bare "RunTest 0" therefore proves that both
    // were off while the action ran.
    actions.RunTest = [this](int32_t testType) {
      calls.push_back("RunTest " + std::to_string(testType) + (window->TestButton(testType)->isEnabled() ? " enabled" : "") +
                      (window->tmrMain()->isActive() ? " polling" : ""));
    };
    actions.ReportAction = [this](int32_t action, int32_t testType) {
      calls.push_back("ReportAction " + std::to_string(action) + " " + std::to_string(testType));
    };
    actions.ShowTestLogDetails = [this](int32_t testType) { calls.push_back("Details " + std::to_string(testType)); };
    // Reads the flag when the window asks, so a test can change gateIssue after the window has
    // been built.
    actions.PerformFairchildIssueTest = [this] { return gateIssue; };
    actions.Quit = [this] { calls.push_back("Quit"); };
    window = std::make_unique<frm__Main>(actions);
    // Closes the circle from the settings back to the window; without it a view mode chosen in the
    // menu would be recorded, but the page would not change.
    context->settings.OnViewMode = [this](int32_t mode) { window->ApplyViewMode(mode); };
    window->Active_(true);
  }

  // A toolbar button is an action whose object name is its key; the result is null if the bar has
  // no such button.
  QAction* Button(QToolBar* bar, const char* key) { return bar->findChild<QAction*>(key); }

  std::shared_ptr<FakeAppContext> context = std::make_shared<FakeAppContext>();
  // Installed before the window is built and removed after it is gone, since members are destroyed
  // in reverse order.
  ScopedAppContext scoped{context};
  std::vector<std::string> calls;
  bool gateIssue = false;
  // Declared last so that it is destroyed first: its actions write to calls and read gateIssue.
  std::unique_ptr<frm__Main> window;
};

TEST_F(MainWindow, ActiveFillsTheRowsAndPollsOnPageZero) {
  auto* list = window->lsvControllerInfo();
  ASSERT_EQ(list->ItemCount(), 7);
  // Rows and columns count from 1 here, so the seven rows are 1 to 7.
  EXPECT_EQ(list->ItemText(1), "Controller Model");
  EXPECT_EQ(list->ItemText(7), "Container ID");
  EXPECT_EQ(list->HeaderText(1), "Name");
  EXPECT_EQ(list->HeaderText(2), "Data");
  EXPECT_TRUE(window->tmrMain()->isActive());
  EXPECT_EQ(window->tmrMain()->interval(), 555);
  EXPECT_EQ(window->tabMain()->currentIndex(), 0);
  EXPECT_TRUE(window->tabMain()->isTabEnabled(1));
  EXPECT_FALSE(window->tabMain()->isTabEnabled(2));
  EXPECT_FALSE(window->tabMain()->isTabEnabled(3));
  EXPECT_EQ(window->findChild<QAction*>("mnuAbout")->text(), "&About RZ-5000 Tester...");
  // The tick is called directly, as no event loop runs here to fire the timer. It asks for an
  // unforced update, which is the false in the list.
  window->tmrMain_Timer();
  EXPECT_EQ(context->UpdateMainCalls, std::vector<bool>{false});
}

TEST_F(MainWindow, ReportToolbarsOfferTheirButtonsAndActOnTheirTestType) {
  // No "Save" anywhere; the cables row offers "View" only.
  for (int32_t i = 0; i < 4; ++i) {
    QToolBar* bar = window->tlbTestReport(i);
    EXPECT_FALSE(Button(bar, "Save")->isVisible()) << i;
    // The null check allows a bar without this button to count as not offering it; the cables row
    // is index 1.
    EXPECT_EQ(Button(bar, "SaveAs") != nullptr && Button(bar, "SaveAs")->isVisible(), i != 1) << i;
    EXPECT_EQ(Button(bar, "Print")->isVisible(), i != 1) << i;
    EXPECT_TRUE(Button(bar, "View")->isVisible()) << i;
  }
  // The action numbers are 0 for "SaveAs", 1 for "Print" and 2 for "View". The test type is the
  // row's index, except that row 0 reports type 4 while the Fairchild issue test is on: "Print"
  // there gives "ReportAction 1 4". Rows 1 and 3 are tried with the flag on to show that it leaves
  // them alone.
  struct Case {
    int32_t index;
    const char* key;
    bool gateIssue;
    const char* call;
  };
  for (const Case c : {Case{0, "SaveAs", false, "ReportAction 0 0"}, Case{0, "Print", true, "ReportAction 1 4"},
                       Case{0, "View", true, "ReportAction 2 4"}, Case{1, "View", true, "ReportAction 2 1"},
                       Case{2, "Print", false, "ReportAction 1 2"}, Case{3, "SaveAs", true, "ReportAction 0 3"}}) {
    gateIssue = c.gateIssue;
    calls.clear();
    Button(window->tlbTestReport(c.index), c.key)->trigger();
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.index << c.key;
  }
  EXPECT_TRUE(Raises([&] { window->tlbTestReport_ButtonClick(4, "View"); }, 20000, std::nullopt, "SW-Err 105656"));
  // "Save" exists as a hidden button, but the click handler does not accept its key.
  EXPECT_TRUE(Raises([&] { window->tlbTestReport_ButtonClick(0, "Save"); }, 20000, std::nullopt, "SW-Err 105703"));
}

TEST_F(MainWindow, LogToolbarsShowTheDetailsOfTheirRow) {
  for (int32_t i = 0; i < 3; ++i) {
    auto* bar = window->findChild<QToolBar*>(QString("tlbViewTestDetails(%1)").arg(i));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());  // development mode only
    // Triggering the action works although the bar is hidden; a mouse click could not reach it.
    Button(bar, "ViewLogDetails")->trigger();
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"Details 0", "Details 1", "Details 2"}));
  // A wrong row and a wrong key raise different error numbers, so both are tried.
  EXPECT_TRUE(Raises([&] { window->tlbViewTestDetails_ButtonClick(3, "ViewLogDetails"); }, 20000, std::nullopt,
                     "SW-Err 105637"));
  EXPECT_TRUE(Raises([&] { window->tlbViewTestDetails_ButtonClick(0, "View"); }, 20000, std::nullopt, "SW-Err 105646"));
}

TEST_F(MainWindow, PointingAtATestButtonHighlightsItsToDoPanel) {
  for (int32_t row = 0; row < 3; ++row) {
    auto* panel = window->findChild<Toolbox37::ui::SSPanel*>(QString("pnl_ToDo(%1)").arg(row));
    const int32_t design = GetProperty(panel, "BackColor").ToLong();
    // If the design colour were the highlight colour, the checks below could not tell the two
    // states apart.
    ASSERT_NE(design, 0xC0FFFF);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window->TestButton(row), &enter);  // the watcher reports the entry at once
    EXPECT_EQ(GetProperty(panel, "BackColor").ToLong(), 0xC0FFFF) << row;
    EXPECT_EQ(panel->BevelOuter(), 2) << row;
    // Passing true takes the highlight off again: colour and bevel return to their design values.
    window->MouseOver_MouseOverChange(true, window->TestButton(row));
    EXPECT_EQ(GetProperty(panel, "BackColor").ToLong(), design) << row;
    EXPECT_EQ(panel->BevelOuter(), 1) << row;
  }
  EXPECT_TRUE(Raises([&] { window->SetToDoHighlight(3, true); }, 20000, std::nullopt, "SW-Err 105610"));
  // A widget that is not one of the test buttons has no to-do panel and raises an error.
  EXPECT_TRUE(Raises([&] { window->MouseOver_MouseOverChange(false, window->tabMain()); }, 20000, std::nullopt, ""));
}

TEST_F(MainWindow, ViewMenuSelectsThePageAndRunsTheKeyboardDisplayTimerInModeOne) {
  window->findChild<QAction*>("mnuViewMode(1)")->trigger();
  // The menu goes through the settings first; the page changes only because the fake hands the
  // mode on to ApplyViewMode.
  EXPECT_EQ(context->settings.Calls.back(), "Val_ViewMode_(1)");
  EXPECT_EQ(window->tabMain()->currentIndex(), 1);
  // Only the container of the page on view is enabled, so the controls of the other pages cannot
  // be used.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(window->fra_TabMainContainer(i)->isEnabled(), i == 1) << i;
  EXPECT_TRUE(window->tmrKeyboardDisplayTest()->isActive());
  EXPECT_EQ(window->tmrKeyboardDisplayTest()->interval(), 200);
  EXPECT_TRUE(window->findChild<QAction*>("mnuViewMode(1)")->isChecked());

  // Going back has to undo everything mode 1 switched on: the timer, the check mark and the
  // enabled container.
  window->findChild<QAction*>("mnuViewMode(0)")->trigger();
  EXPECT_EQ(window->tabMain()->currentIndex(), 0);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(window->fra_TabMainContainer(i)->isEnabled(), i == 0) << i;
  EXPECT_FALSE(window->tmrKeyboardDisplayTest()->isActive());
  EXPECT_FALSE(window->findChild<QAction*>("mnuViewMode(1)")->isChecked());
  EXPECT_TRUE(Raises([&] { window->mnuViewMode_Click(2); }, 20000, std::nullopt, "Err: 160233"));
}

TEST_F(MainWindow, TestButtonRunsWithTheButtonDisabledAndThePollStopped) {
  for (int32_t i = 0; i < 3; ++i) {
    calls.clear();
    window->TestButton(i)->click();
    // The exact text matters: " enabled" or " polling" after the number would mean that the test
    // ran with its button or the poll still active.
    EXPECT_EQ(calls, std::vector<std::string>{"RunTest " + std::to_string(i)});
    // Both are restored once the action has returned.
    EXPECT_TRUE(window->TestButton(i)->isEnabled());
    EXPECT_TRUE(window->tmrMain()->isActive());
  }
}

TEST_F(MainWindow, RightClickOnTheControllerButtonPopsUpTools) {
  for (int32_t i = 0; i < 3; ++i) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window->TestButton(i), &press);
    // The menu has to open without waiting for a choice, or sendEvent would not return here.
    EXPECT_EQ(window->mnuTools()->isVisible(), i == 0) << i;
    // Hidden after each pass, so that the menu opened for button 0 is not mistaken for one opened
    // by the next button.
    window->mnuTools()->hide();
  }
}

TEST_F(MainWindow, ModeSignsSwitchTheModesOff) {
  auto* bench = window->findChild<QWidget*>("pnlBenchTestModeEnabledSign");
  auto* debug = window->findChild<QWidget*>("pnlDebugModeEnabledSign");
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
  // One click is enough for the bench test sign, and no question is asked; the debug sign needs a
  // double click and a confirmation.
  QApplication::sendEvent(bench, &release);
  EXPECT_EQ(context->settings.Calls, std::vector<std::string>{"BenchTestMode_(False)"});

  ScriptedOperator op;
  // The answers are used in this order: the first double click is refused, the second accepted.
  op.Answer("Debug Mode Enabled", Toolbox37::hooks::mrNo).Answer("Debug Mode Enabled", Toolbox37::hooks::mrYes);
  QApplication::sendEvent(debug, &release);  // a single click asks nothing
  QApplication::sendEvent(debug, &doubleClick);
  // Still the one entry made by the bench test sign, since "No" leaves the development mode as it
  // is.
  EXPECT_EQ(context->settings.Calls.size(), 1u);
  QApplication::sendEvent(debug, &doubleClick);
  EXPECT_EQ(context->settings.Calls.back(), "DevelopmentMode_(False)");
  // Two double clicks gave two questions, so the single click added none.
  EXPECT_EQ(op.Transcript().size(), 2u);
}

TEST_F(MainWindow, InformationButtonsSettingsAndAboutReachTheirTargets) {
  std::vector<std::string> explorer;
  // Actions() gives access to the window's own actions, so one can be replaced after construction.
  window->Actions().ShowReportExplorer = [&explorer](const std::string& reports, const std::string& saveAs) {
    explorer.push_back(reports + " " + saveAs);
  };
  context->settings.GeneralReportFolder = "/reports";
  context->settings.DefaultSaveReportAsFolder = "/saved";
  window->findChild<QPushButton*>("cmdRefreshControllerInfo")->click();
  // The refresh button forces an identification, unlike the timer, which passes false.
  EXPECT_EQ(context->UpdateMainCalls, std::vector<bool>{true});
  window->findChild<QPushButton*>("cmdReportExplorer")->click();
  window->findChild<QAction*>("mnuReportExplorer")->trigger();
  EXPECT_EQ(explorer, (std::vector<std::string>{"/reports /saved", "/reports /saved"}));

  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(window->findChild<QWidget*>("lblSerialPort"), &release);
  window->findChild<QAction*>("mnuSettings")->trigger();
  // The serial port label and the settings menu lead to the same call, hence two equal entries.
  EXPECT_EQ(context->settings.Calls, (std::vector<std::string>{"Show_(-1)", "Show_(-1)"}));

  std::vector<Toolbox37::AboutShowing> shown;
  // Takes the place of the about box, so nothing opens and waits for the user; what would have
  // been shown is collected.
  auto old = Toolbox37::cls_frmUtil_About::SetResponder(
      [&shown](const Toolbox37::AboutShowing& showing) { shown.push_back(showing); });
  QApplication::sendEvent(window->findChild<QWidget*>("imgLogo"), &release);
  // The old responder has to come back, because this one refers to the local list, which ends with
  // the test.
  Toolbox37::cls_frmUtil_About::SetResponder(old);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Copyright.find("2013"), std::string::npos) << shown[0].Copyright;
  EXPECT_NE(shown[0].Info.find("Ini-file: "), std::string::npos) << shown[0].Info;
}

TEST_F(MainWindow, CloseBoxRunsExitAnEndAppCloseDoesNot) {
  testsupport::ShellTestGuard guard;
  ScriptedOperator op;  // no box: the window lets EndApp close it
  std::optional<AppExitStatus> ended;
  // Replaces the fixture's action with one that really ends the program; EndStatusOf returns the
  // exit status to the test instead of letting the process end.
  window->Actions().Quit = [&] {
    calls.push_back("Quit");
    ended = testsupport::EndStatusOf([] { EndApp(kExitNormal); });
  };
  window->close();
  // Delivers what closing has put into the event queue. Without it the check below might run
  // before the exit action, or miss a second one.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(calls, std::vector<std::string>{"Quit"});  // once: the close made by EndApp runs nothing
  EXPECT_EQ(ended, kExitNormal);
  EXPECT_FALSE(window->isVisible());
}

TEST(MainWindowParts, CountersAndTheMainLoopFollowTheLiveMessageHandler) {
  testsupport::ShellTestGuard guard;
  guard.WriteSupportFiles();
  cls__Main& app = ShellMainApp();
  ShellParts parts;
  auto settings = std::make_shared<testsupport::FakeSettings>();
  settings->DealerName = "Dealer";
  testsupport::RecordingMainWindowFace face;
  std::vector<int32_t> seen;
  parts.Settings = [settings] { return settings; };
  parts.MainWindow = [&face] { return &face; };
  parts.AfterMsgExecute = [&seen](int32_t status) { seen.push_back(status); };
  // The parts have to be set before InitializeApp_, which builds the application from them.
  app.SetParts(parts);
  app.InitializeApp_();
  EXPECT_EQ(app.CommStatus_(), 0);
  // Raised on the live handler itself, so this checks the connections made during initialization.
  app.Telh()->AfterMsgExecute.Raise(Telh55::cmha_Offline_, Telh55::cmhb_TransmErrors{}, true);
  app.Telh()->AfterMsgExecute.Raise(Telh55::cmha_Error_, Telh55::cmhb_TransmErrors{}, true);
  // The status is that of the last telegram, while the counters add up. A counter's index is the
  // status without its sign: offline, -1, counts in 1 and error, -2, in 2.
  EXPECT_EQ(app.CommStatus_(), -2);
  EXPECT_EQ(app.CommStatusCounters(1), 1);
  EXPECT_EQ(app.CommStatusCounters(2), 1);
  EXPECT_EQ(app.CommStatusCounters(0), 0);
  // The counters end at index 2, so 3 raises an error.
  EXPECT_TRUE(Raises([&] { app.CommStatusCounters(3); }, 20000, std::nullopt, "SW-Err 105723"));
  // The part's own callback receives both statuses, in the order they were raised.
  EXPECT_EQ(seen, (std::vector<int32_t>{-1, -2}));
}

}  // namespace
}  // namespace RZ5KTest

namespace RZ5KTest {
namespace {

// The window carries the program's icon, which the about box shows for its developer gesture; it cannot be made
// smaller than its design size (13200 x 8400 twips), below which its content would be cut.
TEST_F(MainWindow, HasTheProgramsIconAndItsDesignSizeAsTheSmallest) {
  EXPECT_FALSE(window->windowIcon().isNull());
  std::vector<Toolbox37::AboutShowing> shown;
  auto old = Toolbox37::cls_frmUtil_About::SetResponder(
      [&shown](const Toolbox37::AboutShowing& showing) { shown.push_back(showing); });
  window->findChild<QAction*>("mnuAbout")->trigger();
  // Put back before the checks, so that a failed one cannot leave the local list connected.
  Toolbox37::cls_frmUtil_About::SetResponder(old);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].HasIcon);

  // (never larger than the screen's free area: the test screen is 800 x 600)
  const QSize design = QSize(Toolbox37::ui::ToPixelsX(13200), Toolbox37::ui::ToPixelsY(8400))
                           .boundedTo(QGuiApplication::primaryScreen()->availableSize());
  // At 96 dots per inch a pixel is 15 twips, so the design size is 880 x 560 pixels; on a free
  // area of 800 x 600 it is limited to 800 x 560.
  EXPECT_GE(window->minimumWidth(), design.width());
  EXPECT_GE(window->minimumHeight(), design.height());
  // Asks for less than the minimum; Qt holds the window at its minimum size.
  window->resize(200, 150);
  EXPECT_GE(window->width(), design.width());
  EXPECT_GE(window->height(), design.height());
}

}  // namespace
}  // namespace RZ5KTest
