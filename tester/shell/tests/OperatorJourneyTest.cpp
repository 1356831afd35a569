// The operator's journeys through the whole program, in-process: SubMain with the program's own parts, the real
// windows and the real event loop (the program's application object), the simulated controller in its test kit
// behind the settings store's bus driver on the virtual clock. The test acts as the operator does (menus, buttons,
// keys, the windows' close boxes) and looks at what the operator sees; no window is closed or deleted for the
// program. Each journey has its own program folder, runtime folder (instance lock), configuration and data
// folders, port map and pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QItemSelectionModel>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsDriver.h"
#include "sim/PtyPair.h"
#include "sim/RecordingSink.h"
#include "sim/TestPortMap.h"
#include "sim/kelbus/InProcessLink.h"
#include "tester/common/PrintFlow.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_TroubleShooting.h"
#include "tester/shell/AccessFile.h"
#include "tester/shell/KeyboardDisplayPage.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frm_Settings.h"
#include "tester/shell/frm__Main.h"
#include "tester/shell/mod__Main.h"
#include "tester/shell/tests/KeyPresses.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/FakePrinters.h"
#include "tester/testsupport/RunFolder.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "tester/testsupport/UnpluggableLink.h"
#include "toolbox/core/BipRequest.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/tests/MemoryScan.h"
#include "toolbox/core/tests/FileTestSupport.h"
#include "toolbox/ui/CommonDialog.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/ListView.h"
#include "toolbox/ui/cls_frmUtil_FolderDialog.h"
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
    // The login's responder answers for this journey only (it holds the fixture): the next one's login shows.
    if (loginAnswered_) Toolbox37::cls_frmUtil_LoginDialog::SetResponder(std::move(oldLogin_));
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
    if (!busOnComPort) parts.PrepareBusDriver = [this](Kelbus55::clsDriver& driver) { driver.ComControl_(link); };
    app.SetParts(parts);
    if (login == Login::Answered && !loginAnswered_) {
      loginAnswered_ = true;
      oldLogin_ = Toolbox37::cls_frmUtil_LoginDialog::SetResponder([this](const Toolbox37::LoginShowing&) {
        ++logins;
        return Toolbox37::LoginEntry{true, "Developer", "dev42"};
      });
    }
    SubMain();
    // A start that met a box nobody expected, or ended, stops the journey here with what the operator saw.
    if (ended || !op.Unexpected().empty()) {
      std::string seen;
      for (const std::string& line : op.Transcript()) seen += "\n  " + line;
      throw std::runtime_error(std::string(ended ? "the program ended" : "the start met a box nobody expected") +
                               " at start-up; the operator saw:" + seen);
    }
    started_ = true;
    ASSERT_TRUE(Window().isVisible());
  }

  frm__Main& Window() { return ProgramMainWindow(); }
  cls__Main& App() { return ShellMainApp(); }
  QAction* Menu(const char* name) { return Window().findChild<QAction*>(name); }
  QPushButton* Button(const char* name) { return Window().findChild<QPushButton*>(name); }
  // Tools > Report Explorer: the explorer's window on the screen (nullptr when it is not), its list and toolbar.
  struct Explorer {
    QWidget* window = nullptr;
    QTreeWidget* list = nullptr;
    QToolBar* toolbar = nullptr;
  };
  Explorer OpenExplorer() {
    Menu("mnuReportExplorer")->trigger();
    QWidget* window = ShownWindow("frm_ReportExplorer");
    if (!window) return {};
    return {window, window->findChild<QTreeWidget*>("lsvReportFiles"), window->findChild<QToolBar*>("tlbMain")};
  }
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
  bool busOnComPort = false;  // the bus driver on the port map's COM1 itself instead of the in-process link

 private:
  bool started_ = false;
  bool loginAnswered_ = false;
  Toolbox37::cls_frmUtil_LoginDialog::Responder oldLogin_;
};

// The simulator ends while the tester runs, and the kernel gives its terminal's number to the next terminal any
// program makes: the tester refuses that terminal (8002) and tells why, in the line status panel's tip and once in
// the test-system error log; the caption stays "Connecting..." and nothing reaches the other program's terminal.
TEST_F(Station, AnEndedTerminalsNumberIsRefusedAndTheReasonIsLogged) {
  auto peer = std::make_unique<sim::PtyPair>(sim::PtyPair::Device);
  ports.Serial(1, peer->SlavePath());
  busOnComPort = true;
  Start();
  const std::string log = guard.AppDir() + "/TSysErr.log";
  const auto portOpen = [this] { return App().Kelbus()->Driver()->Open_(); };
  std::unique_ptr<sim::PtyPair> other;
  // Another process may take the freed number first; then a new peer is mapped and the scenario is repeated.
  for (int attempt = 0; attempt < 10 && !other; ++attempt) {
    if (!peer) {
      peer = std::make_unique<sim::PtyPair>(sim::PtyPair::Device);
      ports.Serial(1, peer->SlavePath());
    }
    for (int poll = 0; poll < 5 && !portOpen(); ++poll) Poll();
    ASSERT_TRUE(portOpen()) << "the port did not open";
    const std::string device = peer->DevicePath();
    const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);  // keeps the ended terminal's number
    ASSERT_GE(held, 0) << device;
    peer->Hangup();  // the simulator ends
    for (int poll = 0; poll < 3 && portOpen(); ++poll) Poll();
    ASSERT_FALSE(portOpen()) << "the poll did not notice the ended terminal";
    peer.reset();
    other = sim::PtyPair::TakingTheNumberOf(held, device);
  }
  ASSERT_NE(other, nullptr) << "the freed terminal number went to another process in every attempt";
  const std::string before = filetest::ReadBytes(log);
  Poll(3);
  EXPECT_EQ(Line(), "Connecting...");
  EXPECT_FALSE(portOpen());
  const std::string ended = "the pseudo-terminal that was open here has ended; the name now leads to another "
                            "program's terminal";
  EXPECT_NE(Window().pnlLineStatus()->toolTip().toStdString().find(ended), std::string::npos)
      << Window().pnlLineStatus()->toolTip().toStdString();
  const std::string added = filetest::ReadBytes(log).substr(before.size());
  EXPECT_NE(added.find(" Serial port]\r\n"), std::string::npos) << added;
  EXPECT_NE(added.find(ended), std::string::npos) << added;
  EXPECT_EQ(added.find(ended), added.rfind(ended)) << "the same reason logged at every poll:\n" << added;
  EXPECT_EQ(other->ReadAvailable(), "") << "the poll wrote into another program's terminal";
  ExitEndsCleanly();
}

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

// ---- texts and file names outside ASCII ----

// Sets the value of a key of the program's INI file (the key is there once) as the program writes it ("Key= value",
// CR LF line ends).
void SetIniValue(const std::string& file, const std::string& key, const std::string& value) {
  std::string text;
  for (char c : filetest::ReadBytes(file)) {
    if (c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
    text += c;
  }
  const size_t at = text.find("\n" + key + "=");
  ASSERT_NE(at, std::string::npos) << key;
  const size_t start = at + key.size() + 2;
  text.replace(start, text.find('\r', start) - start, " " + value);
  std::ofstream(file, std::ios::binary) << text;
}

QLineEdit* Box(QWidget* window, const char* name) {
  auto* box = window->findChild<QLineEdit*>(name);
  EXPECT_NE(box, nullptr) << name;
  return box;
}

TEST_F(Station, SettingsShowNamesOutsideAsciiAndOkWithoutTypingLeavesTheIniFileAsItWas) {
  const std::string ini = guard.AppDir() + "/RZ5KTest.ini";
  const std::string folder = guard.AppDir() + "/Berichte \xC4rger";  // Windows-1252
  ASSERT_TRUE(std::filesystem::create_directories(Toolbox37::detail::NativePath(folder)));
  SetIniValue(ini, "DealerName", "M\xFC" "ller K\xE4lte");
  SetIniValue(ini, "DefaultOperatorName", "J\xF8rgen \xC5" "berg");
  SetIniValue(ini, "GeneralReportFolder", folder);
  SetIniValue(ini, "DefaultSaveReportAsFolder", folder);
  SetIniValue(ini, "BaudRate", "19200");
  SetIniValue(ini, "SerialPort", "1");
  const std::string before = filetest::ReadBytes(ini);
  Start();
  std::vector<QString> shown;
  WhenShown act("frm_Settings", [&](QWidget* settings) {
    for (const char* name : {"txtDealerName", "txtDefaultOperatorName", "txtGeneralReportFolder",
                             "txtDefaultSaveReportAsFolder"})
      shown.push_back(Box(settings, name)->text());
    settings->findChild<QPushButton*>("cmdOK")->click();
  });
  Menu("mnuSettings")->trigger();
  ASSERT_TRUE(act.Done());
  const QString shownFolder = QString::fromStdString(guard.AppDir()) + QString::fromUtf8("/Berichte \u00C4rger");
  EXPECT_EQ(shown, (std::vector<QString>{QString::fromUtf8("M\u00FCller K\u00E4lte"),
                                         QString::fromUtf8("J\u00F8rgen \u00C5berg"), shownFolder, shownFolder}));
  EXPECT_EQ(App().Settings().Val_DealerName_(), "M\xFC" "ller K\xE4lte");
  EXPECT_EQ(App().Settings().Val_GeneralReportFolder_(), folder);
  ExitEndsCleanly();
  EXPECT_EQ(filetest::ReadBytes(ini), before);
  EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
}

TEST_F(Station, ATypedNameIsStoredInWindows1252AndACharacterItCannotHoldIsRefusedWithABeep) {
  const std::string ini = guard.AppDir() + "/RZ5KTest.ini";
  Start();
  int beeps = 0;
  const Toolbox37::detail::BipObserver old =
      Toolbox37::detail::SetBipObserver([&beeps](int16_t count, int32_t) { beeps += count; });
  QString typed, pasted;
  WhenShown act("frm_Settings", [&](QWidget* settings) {
    settings->findChild<QTabWidget*>("tabMain")->setCurrentIndex(1);
    QLineEdit* dealer = Box(settings, "txtDealerName");
    dealer->setFocus();
    dealer->selectAll();
    testsupport::TypeText(dealer, QString::fromUtf8("\u0141\u00C4\u0142"));  // L with stroke, A umlaut, l with stroke
    typed = dealer->text();
    // A paste that brings such a character is taken back.
    QLineEdit* operatorName = Box(settings, "txtDefaultOperatorName");
    QApplication::clipboard()->setText(QString::fromUtf8("Ma\u0142gorzata"));
    operatorName->setFocus();
    operatorName->paste();
    pasted = operatorName->text();
    settings->findChild<QPushButton*>("cmdOK")->click();
  });
  Menu("mnuSettings")->trigger();
  Toolbox37::detail::SetBipObserver(old);
  ASSERT_TRUE(act.Done());
  EXPECT_EQ(typed, QString::fromUtf8("\u00C4"));
  EXPECT_EQ(pasted, "Demo Operator");
  EXPECT_EQ(beeps, 3);  // two keys and the paste
  EXPECT_EQ(App().Settings().Val_DealerName_(), "\xC4");
  ExitEndsCleanly();
  const std::string text = filetest::ReadBytes(ini);
  EXPECT_NE(text.find("\r\nDealerName= \xC4\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nDefaultOperatorName= Demo Operator\r\n"), std::string::npos) << text;
  EXPECT_TRUE(op.Transcript().empty()) << op.Transcript().front();
}

// A text the settings file could take for a section's header ("[Configuration]" in the dealer's name, whose line
// sits above that section) is refused by OK in a box that names the field, the field on its page with the focus and
// the window still up: on the first start's dealer-name prompt and from the Settings menu. The corrected name is
// saved; [Configuration] keeps its header and its values.
TEST_F(Station, ATextThatCouldReadAsASectionHeaderIsRefusedNamingTheField) {
  const std::string ini = guard.AppDir() + "/RZ5KTest.ini";
  SetIniValue(ini, "DealerName", "");
  op.Answer("Important", 1);  // the dealer-name prompt: &Now
  op.Answer("Settings", mrOK).Answer("Settings", mrOK);
  struct Seen {
    bool shown = false;
    int page = -1;
    bool focused = false;
    QString text;
  };
  Seen dealerRefused, folderRefused;
  const auto seen = [](QWidget* settings, QLineEdit* box) {
    return Seen{settings->isVisible(), settings->findChild<QTabWidget*>("tabMain")->currentIndex(),
                settings->focusWidget() == box, box->selectedText()};
  };
  WhenShown prompt("frm_Settings", [&](QWidget* settings) {
    QLineEdit* dealer = Box(settings, "txtDealerName");
    dealer->setFocus();
    dealer->selectAll();
    testsupport::TypeText(dealer, "ACME [Configuration] dept");
    settings->findChild<QPushButton*>("cmdOK")->click();
    dealerRefused = seen(settings, dealer);
    testsupport::TypeText(dealer, "ACME Configuration dept");  // over the selected text
    settings->findChild<QPushButton*>("cmdOK")->click();
  });
  Start();
  ASSERT_TRUE(prompt.Done());
  EXPECT_TRUE(dealerRefused.shown);
  EXPECT_EQ(dealerRefused.page, 1);
  EXPECT_TRUE(dealerRefused.focused);
  EXPECT_EQ(dealerRefused.text, "ACME [Configuration] dept");
  EXPECT_EQ(App().Settings().Val_DealerName_(), "ACME Configuration dept");

  WhenShown menu("frm_Settings", [&](QWidget* settings) {
    settings->findChild<QTabWidget*>("tabMain")->setCurrentIndex(3);
    QLineEdit* folder = Box(settings, "txtGeneralReportFolder");
    folder->setFocus();
    folder->selectAll();
    testsupport::TypeText(folder, "/tmp/[Settings]");
    settings->findChild<QTabWidget*>("tabMain")->setCurrentIndex(1);
    settings->findChild<QPushButton*>("cmdOK")->click();
    folderRefused = seen(settings, folder);
    settings->findChild<QPushButton*>("cmdCancel")->click();
  });
  Menu("mnuSettings")->trigger();
  ASSERT_TRUE(menu.Done());
  EXPECT_TRUE(folderRefused.shown);
  EXPECT_EQ(folderRefused.page, 3);
  EXPECT_TRUE(folderRefused.focused);
  EXPECT_EQ(App().Settings().Val_DealerName_(), "ACME Configuration dept");
  const std::vector<std::string> said = op.Transcript();
  ASSERT_EQ(said.size(), 3u);
  const std::string rule = "' must not hold a \"[\" followed by a \"]\": the settings file could take the line for the "
                           "start of a section.\n\nPlease change the text. -> 1";
  EXPECT_EQ(said[1], "box Settings: 'Dealer Name / Location" + rule);
  EXPECT_EQ(said[2], "box Settings: 'General Report Folder" + rule);

  ExitEndsCleanly();
  const std::string text = filetest::ReadBytes(ini);
  EXPECT_NE(text.find("\r\nDealerName= ACME Configuration dept\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("[Configuration]"), text.rfind("[Configuration]")) << text;
  EXPECT_EQ(text.find("[Settings]"), text.rfind("[Settings]")) << text;
  Toolbox37::clsUtil_IniFile saved;
  saved.ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
  saved.File(ini);
  saved.Load();
  EXPECT_EQ(saved.GetValue("Configuration", "BenchTestMode").ToString(), "0");
  EXPECT_EQ(saved.LastError().ToLong(), 0);
}

// The row of the explorer's list whose file has that real name.
QTreeWidgetItem* RowOf(QTreeWidget* list, const QString& name) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == name) return list->topLevelItem(i);
  return nullptr;
}

// Presses the explorer's View and gives the text the viewer shows (the viewer is closed by its button).
QString ViewedText(QToolBar* toolbar) {
  QString viewed;
  WhenShown view("frm_ViewReport", [&](QWidget* window) {
    viewed = window->findChild<QPlainTextEdit*>("rtxText")->toPlainText();
    Close(window, Way::Button, "cmdClose");
  });
  toolbar->findChild<QAction*>("View")->trigger();
  EXPECT_TRUE(view.Done());
  return viewed;
}

TEST_F(Station, TheReportExplorerActsOnAFileWhoseNameWindows1252CannotHoldAndNotOnItsNamesake) {
  // The print system has no queue: the PDF file printer is chosen and writes where the operator says.
  auto printers = std::make_shared<testsupport::FakePrinters>();
  ScopedPrintBackend backend{printers};
  const QString reports = QString::fromStdString(guard.AppDir() + "/Reports");
  const QString odd = QString::fromUtf8("rep_\u0142.txt");
  auto write = [&reports](const QString& name, const std::string& content) {
    QFile file(reports + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), static_cast<qint64>(content.size()));
  };
  write(odd, "The report of the odd name\r\n");
  write("rep_?.txt", "Its namesake\r\n");
  QTemporaryDir elsewhere;
  Start();
  const auto [explorer, list, toolbar] = OpenExplorer();
  ASSERT_NE(explorer, nullptr);
  QTreeWidgetItem* row = RowOf(list, odd);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(0), QString::fromUtf8("REP_\u0141.TXT"));
  list->clearSelection();
  row->setSelected(true);

  // View and Print show that file's text.
  QString previewed;
  std::string pdfFolder;
  EXPECT_EQ(ViewedText(toolbar), "The report of the odd name\n");
  auto oldDialog = Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& dialog, auto action) {
    if (action != Toolbox37::ui::CommonDialog::ShowSaveAction) return false;
    if (dialog.DialogTitle == "Print to PDF File") {
      pdfFolder = dialog.InitDir;
      dialog.FileName = elsewhere.filePath("printed.pdf").toStdString();
    } else {
      dialog.FileName = elsewhere.filePath("saved.txt").toStdString();
    }
    return true;
  });
  op.Answer("Print", 0);  // the one-second notice
  WhenShown print("frmSharePrintControl_V120", [&](QWidget* window) {
    previewed = window->findChild<QPlainTextEdit*>("rtxText")->toPlainText();
    EXPECT_EQ(window->findChild<QComboBox*>("cboPrinter")->currentText(), "PDF file");
    window->findChild<QPushButton*>("cmdPrint")->click();
  });
  toolbar->findChild<QAction*>("Print")->trigger();
  EXPECT_TRUE(print.Done());
  EXPECT_EQ(previewed, "The report of the odd name\n");
  EXPECT_EQ(pdfFolder, guard.AppDir() + "/Reports");  // the report's folder, not the home folder
  EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("printed.pdf")));

  // Save As and Copy copy that file; Copy keeps its name.
  toolbar->findChild<QAction*>("SaveAs")->trigger();
  Toolbox37::ui::CommonDialog::SetResponder(oldDialog);
  EXPECT_EQ(filetest::ReadBytes(elsewhere.filePath("saved.txt").toStdString()), "The report of the odd name\r\n");
  auto oldFolder = Toolbox37::cls_frmUtil_FolderDialog::SetResponder(
      [&](const std::string&) { return std::optional<std::string>(elsewhere.path().toStdString()); });
  toolbar->findChild<QAction*>("Copy")->trigger();
  Toolbox37::cls_frmUtil_FolderDialog::SetResponder(oldFolder);
  EXPECT_EQ(filetest::ReadBytes(elsewhere.filePath(odd).toUtf8().toStdString()), "The report of the odd name\r\n");
  EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("rep_?.txt")));

  // Delete moves that file to the trash; its namesake stays.
  op.Answer("Delete", mrYes);
  toolbar->findChild<QAction*>("Delete")->trigger();
  EXPECT_FALSE(QFileInfo::exists(reports + "/" + odd));
  EXPECT_TRUE(QFileInfo::exists(reports + "/rep_?.txt"));
  EXPECT_EQ(RowOf(list, odd), nullptr);
  ASSERT_EQ(op.Transcript().size(), 2u);
  EXPECT_EQ(op.Transcript()[1], "box Delete: Delete \"REP_<U+0141>.TXT\"? -> 6");
  ExitEndsCleanly();
}

// The row of the explorer's list whose file has a name of those bytes.
QTreeWidgetItem* RowOfBytes(QTreeWidget* list, const std::string& name) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->data(0, Qt::UserRole).toByteArray().toStdString() == name) return list->topLevelItem(i);
  return nullptr;
}

// A report folder on a share mounted without name conversion holds Windows-1252 names as their bytes. Every file is
// listed, a name that is no UTF-8 shows as Windows-1252, and each button acts on the file of its row: not on the
// file whose name holds the replacement character, nor on the UTF-8 file whose row looks the same.
TEST_F(Station, TheReportExplorerActsOnANameThatIsNoUtf8ByItsBytesBesideItsLookAlikes) {
  const std::string reports = guard.AppDir() + "/Reports";
  struct File {
    std::string name;     // the bytes
    QString shown;        // the row's text
    std::string box;      // the name in a box (Windows-1252)
    std::string offered;  // the name Save As offers
    std::string text;
  };
  const std::vector<File> files = {
      {"rep_\xFC.txt", QString::fromUtf8("REP_\xC3\x9C.TXT"), "REP_\xDC.TXT", "", "Written as Windows-1252\r\n"},
      {"rep_\xEF\xBF\xBD.txt", QString::fromUtf8("REP_\xEF\xBF\xBD.TXT"), "REP_<U+FFFD>.TXT", "",
       "Holding the replacement character\r\n"},
      {"rep_\xC3\xBC.txt", QString::fromUtf8("REP_\xC3\x9C.TXT"), "REP_\xDC.TXT", "rep_\xFC.txt", "Written as UTF-8\r\n"},
  };
  for (const File& file : files) std::ofstream(reports + "/" + file.name, std::ios::binary) << file.text;
  QTemporaryDir elsewhere;
  Start();
  const auto [explorer, list, toolbar] = OpenExplorer();
  ASSERT_NE(explorer, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 4);  // STORED.TXT and the three
  auto press = [bar = toolbar](const char* key) { bar->findChild<QAction*>(key)->trigger(); };

  std::string offered, saveTo;
  auto oldDialog = Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& dialog, auto action) {
    if (action != Toolbox37::ui::CommonDialog::ShowSaveAction) return false;
    offered = dialog.FileName;
    dialog.FileName = saveTo;
    return true;
  });
  std::string copyTo;
  auto oldFolder = Toolbox37::cls_frmUtil_FolderDialog::SetResponder(
      [&](const std::string&) { return std::optional<std::string>(copyTo); });
  for (size_t i = 0; i < files.size(); ++i) {
    const File& file = files[i];
    SCOPED_TRACE(file.box);
    QTreeWidgetItem* row = RowOfBytes(list, file.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), file.shown);
    list->clearSelection();
    row->setSelected(true);

    const QString viewed = ViewedText(toolbar);
    EXPECT_EQ(viewed, QString::fromStdString(file.text).replace("\r\n", "\n"));
    QString previewed;
    WhenShown print("frmSharePrintControl_V120", [&](QWidget* window) {
      previewed = window->findChild<QPlainTextEdit*>("rtxText")->toPlainText();
      Close(window, Way::Button, "cmdCancel");
    });
    press("Print");
    EXPECT_TRUE(print.Done());
    EXPECT_EQ(previewed, viewed);

    saveTo = elsewhere.filePath(QString("saved%1.txt").arg(i)).toStdString();
    press("SaveAs");
    // A name that is not offered leaves the name field empty (the dialog opens in the report folder).
    EXPECT_EQ(offered, file.offered.empty() ? std::string() : reports + "/" + file.offered);
    EXPECT_EQ(filetest::ReadBytes(saveTo), file.text);
    copyTo = elsewhere.filePath(QString("copy%1").arg(i)).toStdString();
    ASSERT_TRUE(std::filesystem::create_directory(copyTo));
    press("Copy");
    EXPECT_EQ(filetest::FolderEntries(copyTo), std::vector<std::string>{file.name});
    EXPECT_EQ(filetest::ReadBytes(copyTo + "/" + file.name), file.text);

    op.Answer("Delete", mrYes);
    press("Delete");
    EXPECT_EQ(op.Transcript().back(), "box Delete: Delete \"" + file.box + "\"? -> 6");
    EXPECT_FALSE(std::filesystem::exists(reports + "/" + file.name));
    EXPECT_EQ(RowOfBytes(list, file.name), nullptr);
    for (size_t later = i + 1; later < files.size(); ++later)
      EXPECT_EQ(filetest::ReadBytes(reports + "/" + files[later].name), files[later].text) << files[later].box;
    const std::string trashed = home_.path().toStdString() + "/XDG_DATA_HOME/Trash/files/" + file.name;
    EXPECT_EQ(filetest::ReadBytes(trashed), file.text);
  }
  Toolbox37::ui::CommonDialog::SetResponder(oldDialog);
  Toolbox37::cls_frmUtil_FolderDialog::SetResponder(oldFolder);
  EXPECT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(op.Transcript().size(), files.size());  // the delete questions, and no error box
  ExitEndsCleanly();
}

// Alone in the folder, a name that is no UTF-8 is listed all the same, shown as Windows-1252, and acted on.
TEST_F(Station, TheReportExplorerListsALoneNameThatIsNoUtf8AsWindows1252) {
  const std::string reports = guard.AppDir() + "/Reports";
  const std::string name = "Pr\xFC" "fung_\x80.txt";
  std::ofstream(reports + "/" + name, std::ios::binary) << "Alone\r\n";
  Start();
  const auto [explorer, list, toolbar] = OpenExplorer();
  ASSERT_NE(explorer, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  QTreeWidgetItem* row = RowOfBytes(list, name);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(0), QString::fromUtf8("PR\xC3\x9C" "FUNG_\xE2\x82\xAC.TXT"));
  list->clearSelection();
  row->setSelected(true);
  EXPECT_EQ(ViewedText(toolbar), "Alone\n");
  op.Answer("Delete", mrYes);
  toolbar->findChild<QAction*>("Delete")->trigger();
  EXPECT_EQ(op.Transcript(), std::vector<std::string>{"box Delete: Delete \"PR\xDC" "FUNG_\x80.TXT\"? -> 6"});
  EXPECT_FALSE(std::filesystem::exists(reports + "/" + name));
  EXPECT_EQ(filetest::ReadBytes(home_.path().toStdString() + "/XDG_DATA_HOME/Trash/files/" + name), "Alone\r\n");
  ExitEndsCleanly();
}

// A trash that is not the operator's own (its "files" folder a link to another folder) takes nothing: the explorer's
// box for each file as ever, the reason after the first one (once while it stays the same) and in the test-system
// error log; the files stay and nothing reaches the link's folder.
TEST_F(Station, TheReportExplorerMovesNothingIntoATrashThatIsNotTheOperatorsOwn) {
  const std::string reports = guard.AppDir() + "/Reports";
  const std::string trash = home_.path().toStdString() + "/XDG_DATA_HOME/Trash";
  const std::string elsewhere = home_.path().toStdString() + "/elsewhere";
  ASSERT_TRUE(std::filesystem::create_directories(trash + "/info"));
  ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
  std::filesystem::create_directory_symlink(elsewhere, trash + "/files");
  std::ofstream(reports + "/SECOND.TXT", std::ios::binary) << "Second\r\n";
  Start();
  const auto [explorer, list, toolbar] = OpenExplorer();
  ASSERT_NE(explorer, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  list->selectAll();
  op.Answer("Delete", mrYes).Answer("Error - Delete File", mrOK).Answer("Error - Delete File", mrOK);
  op.Answer("Error - Delete File", mrOK);
  toolbar->findChild<QAction*>("Delete")->trigger();

  const std::string reason =
      "There is no trash of your own for this file, so it stays where it is: " + trash + "/files is a link.";
  const std::vector<std::string>& seen = op.Transcript();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "box Delete: Delete 2 files? -> 6");
  EXPECT_EQ(seen[1].rfind("box Error - Delete File: Could not delete the file: ", 0), 0u) << seen[1];
  EXPECT_EQ(seen[2], "box Error - Delete File: " + reason + " -> 1");
  EXPECT_EQ(seen[3].rfind("box Error - Delete File: Could not delete the file: ", 0), 0u) << seen[3];
  EXPECT_EQ(filetest::ReadBytes(reports + "/STORED.TXT"), "A stored report\r\n");
  EXPECT_EQ(filetest::ReadBytes(reports + "/SECOND.TXT"), "Second\r\n");
  EXPECT_EQ(filetest::FolderEntries(elsewhere), std::vector<std::string>{});
  EXPECT_EQ(filetest::FolderEntries(trash + "/info"), std::vector<std::string>{});
  EXPECT_EQ(list->topLevelItemCount(), 2);

  const std::string log = filetest::ReadBytes(guard.AppDir() + "/TSysErr.log");
  EXPECT_NE(log.find(" Report Explorer]\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("= " + seen[1].substr(25, seen[1].size() - 25 - 5) + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("= " + reason + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(reason), log.rfind(reason)) << "the same reason logged twice";
  ExitEndsCleanly();
}

TEST_F(Station, AnExplorerRowLooksSelectedOnlyWhenTheButtonsActOnIt) {
  Start();
  Menu("mnuReportExplorer")->trigger();
  QWidget* explorer = ShownWindow("frm_ReportExplorer");
  ASSERT_NE(explorer, nullptr);
  auto* list = explorer->findChild<QTreeWidget*>("lsvReportFiles");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTreeWidgetItem* row = list->topLevelItem(0);
  auto look = [list, row] {
    QCoreApplication::processEvents();
    return list->viewport()->grab(list->visualItemRect(row)).toImage();
  };
  explorer->activateWindow();
  QApplication::setActiveWindow(explorer);
  ASSERT_TRUE(QTest::qWaitForWindowActive(explorer));
  explorer->findChild<QPushButton*>("cmdClose")->setFocus();
  list->selectionModel()->clearCurrentIndex();
  const QImage plain = look();
  // The list takes the focus as it does when the window comes up: its first row becomes the current one, and is
  // not selected, so it must not look selected.
  list->setFocus(Qt::ActiveWindowFocusReason);
  ASSERT_TRUE(list->hasFocus());
  ASSERT_EQ(list->currentItem(), row);
  ASSERT_FALSE(row->isSelected());
  EXPECT_EQ(look(), plain);
  op.Answer(" View    ", mrOK);
  explorer->findChild<QToolBar*>("tlbMain")->findChild<QAction*>("View")->trigger();
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_EQ(op.Transcript()[0], "box  View    : No file is selected! -> 1");
  // A selected row looks selected, and the buttons act on it.
  row->setSelected(true);
  EXPECT_NE(look(), plain);
  WhenShown view("frm_ViewReport", [](QWidget* window) { Close(window, Way::Button, "cmdClose"); });
  explorer->findChild<QToolBar*>("tlbMain")->findChild<QAction*>("View")->trigger();
  EXPECT_TRUE(view.Done());
  ExitEndsCleanly();
}

// Under a window manager, which puts its frame round a window some time after the showing, the size alternated
// from showing to showing (run the test on an X display to see it); the offscreen platform knows its frame at once.
TEST_F(Station, TheReportViewerKeepsItsSizeFromShowingToShowing) {
  Start();
  Menu("mnuReportExplorer")->trigger();
  QWidget* explorer = ShownWindow("frm_ReportExplorer");
  ASSERT_NE(explorer, nullptr);
  auto* list = explorer->findChild<QTreeWidget*>("lsvReportFiles");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  list->topLevelItem(0)->setSelected(true);
  std::vector<QSize> sizes;
  for (int showing = 0; showing < 3; ++showing) {
    WhenShown view("frm_ViewReport", [&sizes](QWidget* window) {
      QCoreApplication::processEvents();  // the window system's answers to the showing
      sizes.push_back(window->size());
      Close(window, Way::Button, "cmdClose");
    });
    explorer->findChild<QToolBar*>("tlbMain")->findChild<QAction*>("View")->trigger();
    ASSERT_TRUE(view.Done()) << showing;
  }
  EXPECT_EQ(sizes[1], sizes[0]);
  EXPECT_EQ(sizes[2], sizes[0]);
  ExitEndsCleanly();
}

TEST_F(Station, ADisabledTestButtonNeverLightsItsToDoRowAndAnEnabledOneDoes) {
  Start();
  Poll(3);
  for (int row = 0; row < 3; ++row) {
    QPushButton* button = Window().TestButton(row);
    auto* panel = Window().findChild<Toolbox37::ui::SSPanel*>(QString("pnl_ToDo(%1)").arg(row));
    ASSERT_NE(panel, nullptr);
    const int32_t design = Toolbox37::ui::GetProperty(panel, "BackColor").ToLong();
    // Before a passed controller run only the controller test can be started.
    ASSERT_EQ(button->isEnabled(), row == 0) << row;
    QEvent enter(QEvent::Enter);  // Qt tells a disabled widget that the pointer entered it, too
    QApplication::sendEvent(button, &enter);
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    EXPECT_EQ(Toolbox37::ui::GetProperty(panel, "BackColor").ToLong(), row == 0 ? 0xC0FFFF : design) << row;
    if (row == 0) Window().MouseOver_MouseOverChange(true, button);
  }
  ExitEndsCleanly();
}

TEST_F(Station, AFreshReportRefusesWhatWindows1252CannotHoldAndPrintsAsPdfBesideItWithoutPrintQueues) {
  auto printers = std::make_shared<testsupport::FakePrinters>();
  ScopedPrintBackend backend{printers};
  QTemporaryDir elsewhere;
  Start();
  Poll(3);
  Button("cmdTestController_InUnitTest")->click();
  ASSERT_EQ(Status(0), "Passed");
  std::string pdfFolder, pdfName;
  auto oldDialog = Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& dialog, auto action) {
    if (action != Toolbox37::ui::CommonDialog::ShowSaveAction) return false;
    pdfFolder = dialog.InitDir;
    pdfName = dialog.FileName;
    dialog.FileName = elsewhere.filePath("fresh.pdf").toStdString();
    return true;
  });
  // The report data are confirmed first (the report is then saved in the report folder).
  op.Answer("Test Report", mrOK);
  WhenShown form("frm_TestFinish", [](QWidget* window) {
    auto type = [window](const char* name, const char* text) {
      auto* box = window->findChild<QLineEdit*>(name);
      ASSERT_NE(box, nullptr) << name;
      if (box->isEnabled()) box->setText(text);
    };
    type("txtDeviceID(0)", "0601");
    type("txtDeviceID(1)", "1234");
    type("txtContainerID(0)", "CSQU");
    type("txtContainerID(1)", "3054383");
    // The dealer's name goes into the report file: a character Windows-1252 cannot hold is refused as typed.
    auto* dealer = window->findChild<QLineEdit*>("txtDealerName");
    ASSERT_NE(dealer, nullptr);
    dealer->setFocus();
    dealer->end(false);
    testsupport::TypeText(dealer, QString::fromUtf8(" \u0141\u00F3d\u017A"));
    EXPECT_EQ(dealer->text(), QString::fromUtf8("Demo Dealer \u00F3d"));
    window->findChild<QPushButton*>("cmdButton(0)")->click();
  });
  op.Answer("Print", 0);  // the one-second notice
  WhenShown print("frmSharePrintControl_V120", [](QWidget* window) {
    EXPECT_EQ(window->findChild<QComboBox*>("cboPrinter")->currentText(), "PDF file");
    window->findChild<QPushButton*>("cmdPrint")->click();
  });
  Window().tlbTestReport_ButtonClick(0, "Print");
  Toolbox37::ui::CommonDialog::SetResponder(oldDialog);
  EXPECT_TRUE(form.Done());
  EXPECT_TRUE(print.Done());
  EXPECT_EQ(pdfFolder, guard.AppDir() + "/Reports");
  EXPECT_EQ(pdfName, "InUnit_Cont_0601-1234_P.pdf");
  EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("fresh.pdf")));
  const std::string report = filetest::ReadBytes(guard.AppDir() + "/Reports/InUnit_Cont_0601-1234_P.txt");
  EXPECT_NE(report.find("Demo Dealer \xF3" "d"), std::string::npos) << report;
  for (const std::string& line : op.Transcript())
    EXPECT_EQ(line.find("is not available"), std::string::npos) << line;
  ExitEndsCleanly();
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
