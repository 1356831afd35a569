// The operator's journeys through the whole program, in-process: SubMain with the program's own parts, the real
// windows and the real event loop (the program's application object), the simulated controller in its test kit
// behind the settings store's bus driver on the virtual clock. The test acts as the operator does (menus, buttons,
// keys, the windows' close boxes) and looks at what the operator sees; no window is closed or deleted for the
// program. Each journey has its own program folder, runtime folder (instance lock), configuration and data
// folders, port map and pseudo-terminal.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/clsDriver.h"
#include "sim/PtyPair.h"
#include "sim/RecordingSink.h"
#include "sim/TestPortMap.h"
#include "sim/kelbus/InProcessLink.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_TroubleShooting.h"
#include "tester/shell/AccessFile.h"
#include "tester/shell/KeyboardDisplayPage.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frm_Settings.h"
#include "tester/shell/frm__Main.h"
#include "tester/shell/mod__Main.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/RunFolder.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "tester/testsupport/UnpluggableLink.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/tests/MemoryScan.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/ListView.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"

namespace RZ5KTest {
namespace {

using testsupport::ScriptedOperator;
using Toolbox37::hooks::mrOK;
using Toolbox37::hooks::mrYes;

// The program's window of that name while it is on the screen.
QWidget* ShownWindow(const QString& name) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == name && window->isVisible()) return window;
  return nullptr;
}

// What the test does in a window as soon as it is on the screen: from inside the modal loop that shows it.
class WhenShown {
 public:
  WhenShown(const QString& name, std::function<void(QWidget*)> act) {
    QObject::connect(&timer_, &QTimer::timeout, [this, name, act = std::move(act)] {
      QWidget* window = ShownWindow(name);
      if (!window || done_) return;
      done_ = true;
      timer_.stop();
      act(window);
    });
    timer_.start(2);
  }
  bool Done() const { return done_; }

 private:
  QTimer timer_;
  bool done_ = false;
};

// The three ways an operator closes a window.
enum class Way { Button, Esc, CloseBox };
const char* Name(Way way) { return way == Way::Button ? "its button" : way == Way::Esc ? "Esc" : "the close box"; }

void Close(QWidget* window, Way way, const char* button) {
  switch (way) {
    case Way::Button: {
      auto* b = window->findChild<QPushButton*>(button);
      ASSERT_NE(b, nullptr) << button;
      b->click();
      return;
    }
    case Way::Esc: {
      QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
      QTest::keyClick(focus, Qt::Key_Escape);
      return;
    }
    case Way::CloseBox:
      window->windowHandle()->close();  // what the window manager's close box sends
      return;
  }
}

class Station : public ::testing::Test {
 protected:
  Station() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      if (const char* value = std::getenv(name)) oldEnv_.emplace_back(name, value);
      else oldEnv_.emplace_back(name, std::nullopt);
      setenv(name, (home_.path() + "/" + name).toLocal8Bit().constData(), 1);
    }
    testsupport::PrepareRunFolder(guard.AppDir());
    std::ofstream(guard.AppDir() + "/Reports/STORED.TXT", std::ios::binary) << "A stored report\r\n";
    ports.Serial(1, pty.SlavePath());
    Kelbus55::detail::SetFixedReceiveTimerTicks(1000);
    // The program's end is recorded; it does not end the test process.
    SetProcessEnd([this](AppExitStatus status) { ended = status; });
  }
  ~Station() override {
    if (started_) ProgramMainWindow().Active_(false);  // the window outlives the test: no poll may go on
    Kelbus55::detail::SetFixedReceiveTimerTicks(0);
    for (const auto& [name, value] : oldEnv_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  // Starts the program as the operator does; with the developer's switch the developer logs in (answered here, or
  // in the login window by the test). The access file holds the given lines, by default a developer password.
  enum class Login { Answered, Window };
  void Start(const std::string& commandLine = "/NoSplash", Login login = Login::Answered, std::string accessLines = "") {
    SetCommandLine(commandLine);
    ResetShellMainAppForTest();
    cls__Main& app = ShellMainApp();
    const std::string access = home_.path().toStdString() + "/access.ini";
    if (accessLines.empty()) accessLines = "DeveloperPassword=" + HashAccessValue(NormalisePassword("Dev42")) + "\n";
    std::ofstream(access) << "[Access]\n" << accessLines;
    app.SetAccessVerifier(std::make_shared<AccessVerifier>(access));
    ShellParts parts;
    parts.PrepareBusDriver = [this](Kelbus55::clsDriver& driver) { driver.ComControl_(link); };
    app.SetParts(parts);
    if (login == Login::Answered) {
      oldLogin_ = Toolbox37::cls_frmUtil_LoginDialog::SetResponder([this](const Toolbox37::LoginShowing&) {
        ++logins;
        return Toolbox37::LoginEntry{true, "Developer", "dev42"};
      });
    }
    SubMain();
    started_ = true;
    ASSERT_FALSE(ended.has_value());
    ASSERT_TRUE(Window().isVisible());
  }

  frm__Main& Window() { return ProgramMainWindow(); }
  cls__Main& App() { return ShellMainApp(); }
  QAction* Menu(const char* name) { return Window().findChild<QAction*>(name); }
  QPushButton* Button(const char* name) { return Window().findChild<QPushButton*>(name); }
  KeyboardDisplayPage* Page() { return Window().fra_TabMainContainer(1)->findChild<KeyboardDisplayPage*>(); }
  // The main timer's ticks.
  void Poll(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) Window().tmrMain_Timer();
  }
  std::string Line() { return Window().pnlLineStatus()->Caption().toStdString(); }
  std::string Status(int row) {
    return Toolbox37::ui::GetProperty(Window().pnlTestStatus(row), "Caption").ToString();
  }
  std::string Info(const char* caption) {
    Toolbox37::ui::ListView* list = Window().lsvControllerInfo();
    return list->ItemText(list->FindItem(caption), 1);
  }
  // Handles what is due (deferred deletions included).
  static void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Opens a window from the main window and closes it each of the three ways; it is gone every time.
  void ClosesEveryWay(const QString& name, const char* button, const std::function<void()>& open, bool modal,
                      std::vector<Way> ways = {Way::Button, Way::Esc, Way::CloseBox}) {
    for (Way way : ways) {
      SCOPED_TRACE(name.toStdString() + " closed by " + Name(way));
      bool shown = false;
      if (modal) {
        WhenShown act(name, [&](QWidget* window) {
          shown = true;
          Close(window, way, button);
        });
        open();
        EXPECT_TRUE(act.Done()) << "the window was not shown";
      } else {
        open();
        QWidget* window = ShownWindow(name);
        ASSERT_NE(window, nullptr) << "the window was not shown";
        shown = true;
        Close(window, way, button);
      }
      Settle();
      EXPECT_TRUE(shown);
      EXPECT_EQ(ShownWindow(name), nullptr) << "still on the screen";
    }
  }

  // File > Exit: the program ends with status 0, every window unloaded, no warning.
  void ExitEndsCleanly() {
    Menu("mnuExit")->trigger();
    EXPECT_EQ(ended, std::optional<AppExitStatus>(kExitNormal));
    EXPECT_TRUE(LoadedWindows().empty());
    for (const std::string& line : op.Transcript())
      EXPECT_EQ(line.find("Warning - EndApp"), std::string::npos) << line;
  }

  testsupport::ShellTestGuard guard{"/NoSplash"};
  QTemporaryDir home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> oldEnv_;
  sim::PtyPair pty;  // the start-up's port check finds COM1; the bus runs through the in-process link
  sim::TestPortMap ports;
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock =
      std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000);
  Toolbox37::ScopedClock scopedClock{clock};
  std::shared_ptr<sim::RecordingSink> sounds = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink scopedSounds{sounds};
  testsupport::RunController sim;
  std::shared_ptr<testsupport::UnpluggableLink> link =
      std::make_shared<testsupport::UnpluggableLink>(std::make_shared<KelbusSim::InProcessLink>(sim.bus));
  ScriptedOperator op{ScriptedOperator::Windows::Shown};
  std::optional<AppExitStatus> ended;
  int logins = 0;

 private:
  bool started_ = false;
  Toolbox37::cls_frmUtil_LoginDialog::Responder oldLogin_;
};

// ---- every window the main window opens closes, and File > Exit ends cleanly afterwards ----

TEST_F(Station, SettingsAboutAndReportExplorerCloseEveryWayAndExitEndsCleanly) {
  Start();
  Poll(3);
  ClosesEveryWay("frm_Settings", "cmdCancel", [this] { Menu("mnuSettings")->trigger(); }, true);
  ClosesEveryWay("frmUtil_About", "cmdOK", [this] { Menu("mnuAbout")->trigger(); }, true);
  ClosesEveryWay("frm_ReportExplorer", "cmdClose", [this] { Menu("mnuReportExplorer")->trigger(); }, false);

  // Ctrl+E opens the explorer, and again only brings the open one to the front.
  QApplication::setActiveWindow(&Window());
  QTest::keyClick(&Window(), Qt::Key_E, Qt::ControlModifier);
  QPointer<QWidget> explorer = ShownWindow("frm_ReportExplorer");
  ASSERT_NE(explorer, nullptr);
  QApplication::setActiveWindow(&Window());
  QTest::keyClick(&Window(), Qt::Key_E, Qt::ControlModifier);
  Button("cmdReportExplorer")->click();
  int explorers = 0;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "frm_ReportExplorer") ++explorers;
  EXPECT_EQ(explorers, 1);
  // A row selected in the closed window is nobody's: after Close the buttons of no window answer.
  auto* list = explorer->findChild<QTreeWidget*>("lsvReportFiles");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  list->topLevelItem(0)->setSelected(true);
  Close(explorer, Way::Button, "cmdClose");
  Settle();
  EXPECT_TRUE(explorer.isNull());

  ExitEndsCleanly();
  EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
}

TEST_F(Station, ReportViewerAndPrintPreviewCloseEveryWay) {
  Start();
  Poll(3);
  Menu("mnuReportExplorer")->trigger();
  QWidget* explorer = ShownWindow("frm_ReportExplorer");
  ASSERT_NE(explorer, nullptr);
  auto* list = explorer->findChild<QTreeWidget*>("lsvReportFiles");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  list->topLevelItem(0)->setSelected(true);
  auto* toolbar = explorer->findChild<QToolBar*>("tlbMain");
  ASSERT_NE(toolbar, nullptr);
  ClosesEveryWay("frm_ViewReport", "cmdClose", [toolbar] { toolbar->findChild<QAction*>("View")->trigger(); }, true);
  ClosesEveryWay("frmSharePrintControl_V120", "cmdCancel",
                 [toolbar] { toolbar->findChild<QAction*>("Print")->trigger(); }, true);
  // The explorer is still open: File > Exit unloads it with the rest.
  ExitEndsCleanly();
  EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
}

TEST_F(Station, KeyboardDisplayReportFormClosesEveryWay) {
  Start();
  Poll(3);
  Menu("mnuViewMode(1)")->trigger();
  ASSERT_EQ(Window().tabMain()->currentIndex(), 1);
  ClosesEveryWay("frm_MakeReport", "cmdExitButton(1)", [this] { Page()->cmdMakeReport->click(); }, true);
  ExitEndsCleanly();
  EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
}

TEST_F(Station, WizardDebugOptionsAndDevelopmentOptionsCloseEveryWay) {
  Start("/NoSplash /DevelopmentModeEnabled");
  EXPECT_EQ(logins, 1);
  Poll(3);
  QWidget* options = ShownWindow("frm_DevelopmentModeOptions");
  ASSERT_NE(options, nullptr);
  // The wizard from the options window; its (empty) report follows in a box without title.
  op.Answer("", mrOK).Answer("", mrOK).Answer("", mrOK);
  auto* troubleshooting = options->findChild<QPushButton*>("cmdPerformOfflineTroubleshooting");
  ClosesEveryWay("frm_TroubleShooting", "cmdCancel", [troubleshooting] { troubleshooting->click(); }, true);

  // The debug options come before a test in development mode; "&Cancel Test", Esc and the close box cancel it.
  App().Settings().DevelopmentMode_(true);
  ClosesEveryWay("frm_DebugOptions", "cmdUserResponse(1)", [this] { Button("cmdTestController_InUnitTest")->click(); },
                 true);
  App().Settings().DevelopmentMode_(false);

  // The options window has only its close box (it asks first).
  op.Answer("Exit Development Mode", mrYes);
  ClosesEveryWay("frm_DevelopmentModeOptions", "", [] {}, false, {Way::CloseBox});
  EXPECT_FALSE(App().DevelopmentModeOptionsWindow().OptionsActive());
  ExitEndsCleanly();
  EXPECT_EQ(op.Pending(), 0u);
}

// ---- the line drops and comes back ----

TEST_F(Station, LineDropsAndComesBackOnPageZeroWhileIdle) {
  Start();
  Poll(3);
  ASSERT_EQ(Line(), "Online");
  link->unplugged = true;
  Poll();
  EXPECT_EQ(Line(), "Connecting...");
  const int opens = link->opens;
  Poll(3);  // one attempt to reopen per poll, nothing raised, nothing shown
  EXPECT_EQ(Line(), "Connecting...");
  EXPECT_EQ(link->opens, opens);
  link->unplugged = false;
  Poll(2);
  EXPECT_EQ(Line(), "Online");
  EXPECT_EQ(Info("Controller ID"), "0601-1234");
  Button("cmdTestController_InUnitTest")->click();
  EXPECT_EQ(Status(0), "Passed");
  ExitEndsCleanly();
  EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
}

TEST_F(Station, LineDropsAndComesBackOnPageOneWhileIdle) {
  Start();
  Poll(3);
  Menu("mnuViewMode(1)")->trigger();
  Window().tmrKeyboardDisplayTest_Timer();
  ASSERT_EQ(Line(), "Online");
  link->unplugged = true;
  Window().tmrKeyboardDisplayTest_Timer();  // the page's telegram meets the lost line: no abort, no box
  EXPECT_EQ(Line(), "Connecting...");
  const int outputs = link->outputs;
  for (int i = 0; i < 3; ++i) Window().tmrKeyboardDisplayTest_Timer();  // nothing sent while the port is closed
  Poll(2);
  EXPECT_EQ(link->outputs, outputs);
  EXPECT_EQ(Line(), "Connecting...");
  link->unplugged = false;
  Poll(2);
  EXPECT_EQ(Line(), "Online");
  Window().tmrKeyboardDisplayTest_Timer();
  EXPECT_GT(link->outputs, outputs);  // the page talks to the controller again
  ExitEndsCleanly();
  EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
}

TEST_F(Station, LineDropsDuringAControllerRunWhichEndsCancelledAndTheNextRunWorks) {
  Start();
  Poll(3);
  ASSERT_EQ(Line(), "Online");
  const int before = link->outputs;
  Button("cmdTestController_InUnitTest")->click();
  ASSERT_EQ(Status(0), "Passed");
  link->outputsUntilUnplugged = (link->outputs - before) / 2;  // the next run loses the line half-way
  op.Answer("Error - Test Run", mrOK);
  Button("cmdTestController_InUnitTest")->click();
  EXPECT_TRUE(link->unplugged);
  EXPECT_EQ(Status(0), "Cancelled");
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_NE(op.Transcript()[0].find("Error 57"), std::string::npos) << op.Transcript()[0];
  Poll();
  EXPECT_EQ(Line(), "Connecting...");
  link->unplugged = false;
  Poll(2);
  EXPECT_EQ(Line(), "Online");
  Button("cmdTestController_InUnitTest")->click();
  EXPECT_EQ(Status(0), "Passed");
  ExitEndsCleanly();
  EXPECT_EQ(op.Transcript().size(), 1u);
}

// The port goes away as a run starts (the adapter pulled, the simulated controller ended): the run finds the
// controller offline, "&Error" opens the troubleshooting wizard, and the wizard's line follows the real port while
// the main poll is stopped: "Connecting..." while it is gone, "Online" once it is back, reopened by the main loop.
TEST_F(Station, PortLostAsARunStartsComesBackWhileTheWizardIsOpen) {
  Start();
  Poll(3);
  ASSERT_EQ(Line(), "Online");
  link->unplugged = true;
  op.Answer("Offline", 1);  // "&Error": troubleshoot
  std::vector<std::string> wizardLines;
  std::string attention;
  int opensInWizard = 0;
  WhenShown wizard("frm_TroubleShooting", [&](QWidget* window) {
    frm_TroubleShooting* owner = App().OfflineTroubleShooting();
    auto caption = [window] {
      return window->findChild<Toolbox37::ui::SSPanel*>("pnlLineStatus")->Caption().toStdString();
    };
    for (int i = 0; i < 2; ++i) {
      owner->tmrTimer_Timer();
      wizardLines.push_back(caption());
    }
    const int opens = link->opens;
    link->unplugged = false;  // the port is back
    for (int i = 0; i < 4 && caption() != "Online"; ++i) owner->tmrTimer_Timer();
    wizardLines.push_back(caption());
    opensInWizard = link->opens - opens;
    if (auto* label = window->findChild<QLabel*>("lblAttentionOnline")) attention = label->text().toStdString();
    Close(window, Way::Button, "cmdCancel");
  });
  Button("cmdTestController_InUnitTest")->click();
  ASSERT_TRUE(wizard.Done());
  EXPECT_EQ(wizardLines, (std::vector<std::string>{"Connecting...", "Connecting...", "Online"}));
  EXPECT_EQ(opensInWizard, 1);  // one reopen, by the main loop
  EXPECT_NE(attention.find("Controller has been online in 1 out of"), std::string::npos) << attention;
  Poll(2);
  EXPECT_EQ(Line(), "Online");
  Button("cmdTestController_InUnitTest")->click();
  EXPECT_EQ(Status(0), "Passed");
  ExitEndsCleanly();
  ASSERT_EQ(op.Transcript().size(), 1u);  // the offline question only
  EXPECT_EQ(op.Transcript()[0].rfind("dialog Offline: Controller must be online", 0), 0u) << op.Transcript()[0];
}

// The wizard opened from a silent controller (the port open), and the port goes away while it is open: the wizard
// stays, says "Connecting...", and follows the port back through the main loop's reopen.
TEST_F(Station, PortLostWhileTheWizardIsOpenAndBack) {
  Start();
  Poll(3);
  ASSERT_EQ(Line(), "Online");
  sim.bus.FailCommands(0, KelbusSim::Fault::Silent, -1);
  sim.bus.FailTokens(0, KelbusSim::Fault::Silent, -1);
  op.Answer("Offline", 1);
  std::vector<std::string> wizardLines;
  WhenShown wizard("frm_TroubleShooting", [&](QWidget* window) {
    frm_TroubleShooting* owner = App().OfflineTroubleShooting();
    auto tick = [&] {
      owner->tmrTimer_Timer();
      wizardLines.push_back(window->findChild<Toolbox37::ui::SSPanel*>("pnlLineStatus")->Caption().toStdString());
    };
    tick();
    link->unplugged = true;
    tick();
    tick();
    link->unplugged = false;
    sim.bus.ClearFaults(0);
    tick();
    tick();
    Close(window, Way::Button, "cmdCancel");
  });
  Button("cmdTestController_InUnitTest")->click();
  ASSERT_TRUE(wizard.Done());
  EXPECT_EQ(wizardLines,
            (std::vector<std::string>{"Offline", "Connecting...", "Connecting...", "Online", "Online"}));
  Poll(2);
  EXPECT_EQ(Line(), "Online");
  ExitEndsCleanly();
  ASSERT_EQ(op.Transcript().size(), 1u) << op.Transcript().back();
}

TEST_F(Station, LineDropsOnPageOneWhileTheReportFormIsOpen) {
  Start();
  Poll(3);
  Menu("mnuViewMode(1)")->trigger();
  WhenShown act("frm_MakeReport", [&](QWidget* form) {
    link->unplugged = true;
    Window().tmrKeyboardDisplayTest_Timer();  // the page's tick goes on under the form
    EXPECT_EQ(Line(), "Connecting...");
    Close(form, Way::Button, "cmdExitButton(1)");
  });
  Page()->cmdMakeReport->click();
  EXPECT_TRUE(act.Done());
  link->unplugged = false;
  Poll(2);
  EXPECT_EQ(Line(), "Online");
  ClosesEveryWay("frm_MakeReport", "cmdExitButton(1)", [this] { Page()->cmdMakeReport->click(); }, true,
                 {Way::Button});
  ExitEndsCleanly();
  EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
}

// ---- every event an engine object raises toward the shell reaches its handler through the program's wiring ----

TEST_F(Station, EveryEventReachesItsHandlerThroughTheProgramsWiring) {
  Start("/NoSplash /DevelopmentModeEnabled");
  QWidget* options = ShownWindow("frm_DevelopmentModeOptions");
  ASSERT_NE(options, nullptr);

  // Telh.AfterMsgExecute -> the line status.
  Poll(3);
  EXPECT_EQ(Line(), "Online");

  // Tlg.GetDevelopmentModeValues -> the forced controller ID in the information list.
  options->findChild<QComboBox*>("cboForcedControllerID")->setCurrentText("09010002");
  Button("cmdRefreshControllerInfo")->click();
  EXPECT_EQ(Info("Controller ID"), "0901-0002");
  options->findChild<QComboBox*>("cboForcedControllerID")->setCurrentText("");
  Button("cmdRefreshControllerInfo")->click();
  EXPECT_EQ(Info("Controller ID"), "0601-1234");

  // CTM.TestEnded (with TL.GetTestParameter inside the run) -> the cables test button enabled after a passed run.
  EXPECT_FALSE(Button("cmdTestCables_InUnitTest")->isEnabled());
  Button("cmdTestController_InUnitTest")->click();
  EXPECT_EQ(Status(0), "Passed");
  EXPECT_TRUE(Button("cmdTestCables_InUnitTest")->isEnabled());

  // MakeReport_KeybDisp.ItemClick -> ticking 'Other' shows the note; unticking shows nothing.
  Menu("mnuViewMode(1)")->trigger();
  op.Answer("Make Report", mrOK);
  WhenShown form("frm_MakeReport", [](QWidget* window) {
    auto* other = window->findChild<QAbstractButton*>("chkOther");
    ASSERT_NE(other, nullptr);
    other->click();
    other->click();
    Close(window, Way::Button, "cmdExitButton(1)");
  });
  Page()->cmdMakeReport->click();
  EXPECT_TRUE(form.Done());
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_EQ(op.Transcript()[0].rfind("box Make Report: NOTE:  'OTHER' IS RESERVED", 0), 0u) << op.Transcript()[0];
  Menu("mnuViewMode(0)")->trigger();

  // OfflineTroubleShooting.GetTransmissionStatus -> the wizard's line status from a presence query: a silent
  // controller is offline in every poll of the wizard.
  sim.bus.FailCommands(0, KelbusSim::Fault::Silent, -1);
  sim.bus.FailTokens(0, KelbusSim::Fault::Silent, -1);
  std::string wizardLine;
  std::string attention;
  op.Answer("", mrOK);  // the wizard's report box
  WhenShown wizard("frm_TroubleShooting", [&](QWidget* window) {
    frm_TroubleShooting* owner = App().OfflineTroubleShooting();
    for (int i = 0; i < 3; ++i) owner->tmrTimer_Timer();
    wizardLine = window->findChild<Toolbox37::ui::SSPanel*>("pnlLineStatus")->Caption().toStdString();
    if (auto* label = window->findChild<QLabel*>("lblAttentionOnline")) attention = label->text().toStdString();
    Close(window, Way::Button, "cmdCancel");
  });
  options->findChild<QPushButton*>("cmdPerformOfflineTroubleshooting")->click();
  EXPECT_TRUE(wizard.Done());
  EXPECT_EQ(wizardLine, "Offline");
  EXPECT_EQ(attention.find("online in"), std::string::npos) << attention;
  sim.bus.ClearFaults(0);

  // AboutForm.IconMouseDown -> Shift+Ctrl+Alt on the about box's icon asks for the developer login, which turns
  // development mode on (its sign shows).
  const int loginsBefore = logins;
  WhenShown about("frmUtil_About", [](QWidget* window) {
    QWidget* icon = window->findChild<QWidget*>("picIcon");
    ASSERT_NE(icon, nullptr);
    QTest::mousePress(icon, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QTest::mouseRelease(icon, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    Close(window, Way::Button, "cmdOK");
  });
  Menu("mnuAbout")->trigger();
  EXPECT_TRUE(about.Done());
  EXPECT_EQ(logins, loginsBefore + 1);
  EXPECT_TRUE(App().Settings().DevelopmentMode_());
  EXPECT_TRUE(Window().findChild<QWidget*>("pnlDebugModeEnabledSign")->isVisible());
  App().Settings().DevelopmentMode_(false);

  op.Answer("Exit Development Mode", mrYes);
  ExitEndsCleanly();
  EXPECT_EQ(op.Pending(), 0u);
}

// ---- the logins checked against the access file ----

// The passwords of the login journeys, kept masked (the test's memory never holds them in the clear), and their
// lines of the access file (yescrypt hashes of the upper-cased passwords, made with rz5k-access-hash).
constexpr auto kDeveloperSecret = Toolbox37::testsupport::Mask("hQ7tZ3wMr5");
constexpr auto kServiceSecret = Toolbox37::testsupport::Mask("pW5nC8jQl2");
constexpr const char* kSecretLines =
    "DeveloperPassword=$y$j9T$.EOL3qsySzd5SqaiH.oXE.$AmVdXjXz8X3uCHSJb4CPsRfwixLp2NSSUpbk.WuJbD1\n"
    "ServicePassword=$y$j9T$uaqqfWKd/bmw1ua9PLOhU1$Czkde1wWvyI/TQQGvxo6EtKbB1u39wl3eWGMPQENTQB\n";

template <typename Secret>
void TypeSecret(QWidget* box, const Secret& secret) {
  for (size_t i = 0; i < secret.size(); ++i) QTest::keyClick(box, secret.At(i));
}

// The login window as the operator sees it during a wait: OK disabled and the seconds shown, while the program's
// main loop goes on polling the controller over the bus.
void ExpectWaitWhileTheBusGoesOn(QWidget* dialog, const testsupport::UnpluggableLink& link, const char* seconds) {
  auto* ok = dialog->findChild<QPushButton*>("cmdOK");
  auto* label = dialog->findChild<QLabel*>("lblWait");
  EXPECT_FALSE(ok->isEnabled());
  ASSERT_NE(label, nullptr) << "no seconds shown";
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text().toStdString(), seconds);
  const int outputs = link.outputs;
  EXPECT_TRUE(QTest::qWaitFor([&] { return link.outputs > outputs; }, 20000)) << "no bus cycle during the wait";
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(dialog->isVisible());
}

// Wrong developer passwords: the login refuses entries for 1 s, then 2 s (an Enter is not judged) while the program
// goes on; then the right one opens development mode, and no copy of it is left in the program's memory.
TEST_F(Station, AWrongDeveloperPasswordMakesTheLoginWaitWhileTheProgramGoesOn) {
  bool acted = false;
  WhenShown login("frmUtil_LoginDialog", [&](QWidget* dialog) {
    acted = true;
    auto* password = dialog->findChild<QLineEdit*>("txtPassword");
    auto* ok = dialog->findChild<QPushButton*>("cmdOK");
    auto* label = dialog->findChild<QLabel*>("lblWait");
    [&] {
      QTest::keyClicks(password, "wrong");
      QTest::keyClick(password, Qt::Key_Return);
      EXPECT_FALSE(ok->isEnabled());
      EXPECT_NE(label, nullptr) << "no seconds shown";
      if (label) {
        EXPECT_EQ(label->text().toStdString(), "Try again in 1 s.");
      }
      clock->Advance(1'000'000'000);
      EXPECT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, 20000));
      QTest::keyClicks(password, "wrong again");
      QTest::keyClick(password, Qt::Key_Return);
      ExpectWaitWhileTheBusGoesOn(dialog, *link, "Try again in 2 s.");
      TypeSecret(password, kDeveloperSecret);
      QTest::keyClick(password, Qt::Key_Return);  // refused: no check, no box
      EXPECT_TRUE(dialog->isVisible());
      clock->Advance(2'000'000'000);
      EXPECT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, 20000));
      QTest::keyClick(password, Qt::Key_Return);
    }();
    if (dialog->isVisible()) dialog->findChild<QPushButton*>("cmdCancel")->click();  // a failed check: end it
  });
  op.Answer("Error - Developer Login", mrOK).Answer("Error - Developer Login", mrOK);
  Start("/NoSplash /DevelopmentModeEnabled", Login::Window, kSecretLines);
  EXPECT_TRUE(acted);
  ASSERT_EQ(op.Transcript().size(), 2u);
  EXPECT_EQ(op.Transcript()[1], "box Error - Developer Login: Invalid password!\n\nTry again. -> 1");
  EXPECT_TRUE(App().DevelopmentModeOptionsWindow().OptionsActive());
  const auto copies = Toolbox37::testsupport::FindSecretInMemory(kDeveloperSecret);
  EXPECT_TRUE(copies.empty()) << Toolbox37::testsupport::Describe(copies);

  op.Answer("Exit Development Mode", mrYes);
  ClosesEveryWay("frm_DevelopmentModeOptions", "", [] {}, false, {Way::CloseBox});
  ExitEndsCleanly();
}

// A wrong service password ends its login at once (a beep); the wait applies to the next showing, which refuses
// entries while the program goes on; after the wait the right password leads to the confirmation, and no copy of it
// is left in the program's memory.
TEST_F(Station, AWrongServicePasswordMakesTheNextLoginWaitWhileTheProgramGoesOn) {
  Start("/NoSplash", Login::Window,
        kSecretLines + std::string("ServiceGate=") + HashAccessValue(NormaliseGateForCommand("XJ")) + "\n");
  Poll(3);
  ASSERT_EQ(Line(), "Online");
  dynamic_cast<frm_Settings&>(App().Settings()).Val_DefaultOperatorName_("xj");
  QAction* reset = Menu("mnuTools_ControllerProductionMasterReset");
  ASSERT_NE(reset, nullptr);
  // Two wrong passwords, the second after the first one's wait: each login ends at its OK with a beep.
  for (int i = 0; i < 2; ++i) {
    const size_t tones = sounds->Tones().size();
    WhenShown login("frmUtil_LoginDialog", [](QWidget* dialog) {
      EXPECT_TRUE(dialog->findChild<QPushButton*>("cmdOK")->isEnabled());
      auto* password = dialog->findChild<QLineEdit*>("txtPassword");
      QTest::keyClicks(password, "wrong");
      QTest::keyClick(password, Qt::Key_Return);
    });
    reset->trigger();
    EXPECT_TRUE(login.Done());
    EXPECT_GT(sounds->Tones().size(), tones);  // the beep of a wrong password
    if (i == 0) clock->Advance(1'000'000'000);
  }
  // The next login waits the 2 s of the second.
  {
    WhenShown login("frmUtil_LoginDialog", [this](QWidget* dialog) {
      ExpectWaitWhileTheBusGoesOn(dialog, *link, "Try again in 2 s.");
      dialog->findChild<QPushButton*>("cmdCancel")->click();
    });
    reset->trigger();
    EXPECT_TRUE(login.Done());
  }
  clock->Advance(2'000'000'000);
  {
    WhenShown login("frmUtil_LoginDialog", [](QWidget* dialog) {
      auto* ok = dialog->findChild<QPushButton*>("cmdOK");
      EXPECT_TRUE(ok->isEnabled());
      auto* password = dialog->findChild<QLineEdit*>("txtPassword");
      TypeSecret(password, kServiceSecret);
      QTest::keyClick(password, Qt::Key_Return);
      if (dialog->isVisible()) dialog->findChild<QPushButton*>("cmdCancel")->click();
    });
    op.Answer("Controller Production Master Reset", Toolbox37::hooks::mrNo);
    reset->trigger();
    EXPECT_TRUE(login.Done());
  }
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_EQ(op.Transcript()[0].rfind("box Controller Production Master Reset: WARNING:", 0), 0u) << op.Transcript()[0];
  const auto copies = Toolbox37::testsupport::FindSecretInMemory(kServiceSecret);
  EXPECT_TRUE(copies.empty()) << Toolbox37::testsupport::Describe(copies);
  ExitEndsCleanly();
}

}  // namespace
}  // namespace RZ5KTest
