// The application controller at start-up: the order in which InitializeApp_ builds the program's objects (a
// creation log of the stand-ins), development mode, the dealer-name prompt, a missing INI file, and the service
// entries of the Tools menu.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/Main.h"
#include "sim/RecordingSink.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace RZ5KTest {
namespace {

using testsupport::EndStatusOf;
using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

using Log = std::vector<std::string>;

// Starts the application controller with replaceable parts and checks what the start leaves
// behind: one shared log of calls, the operator's dialogs, the chosen INI file and the end status.
// The fixture's App() hands the controller factories that write their name to the log, while the
// settings and the main window are recording fakes writing to the same log, so a single list shows
// the order across all of them. Support files, settings values and scripted answers must be in
// place before InitializeApp_ runs, because it uses them during the call. Tests that start several
// times reset the controller and clear the log before each start.
class LoggingSettings : public testsupport::FakeSettings {
 public:
  explicit LoggingSettings(Log& log) : log_(log) {}
  void DevelopmentMode_(bool value) override {
    FakeSettings::DevelopmentMode_(value);
    // The base call has to come first: it appends the formatted text to Calls, and the last entry
    // is then copied into the shared log, for example "DevelopmentMode_(False)".
    log_.push_back(Calls.back());
  }
  void Initialize_() override { log_.push_back("Initialize_"); }
  void Show_(int32_t Tab_I) override { log_.push_back("Show_(" + std::to_string(Tab_I) + ")"); }

 private:
  // A reference to the fixture's log, not a copy, so entries from the settings, the window and the
  // factories interleave in call order. The log must outlive this object.
  Log& log_;
};

class LoggingMainWindow : public testsupport::RecordingMainWindowFace {
 public:
  explicit LoggingMainWindow(Log& log) : log_(log) {}
  void Active_(bool value) override {
    RecordingMainWindowFace::Active_(value);
    log_.push_back(Calls.back());
  }
  void FocusControllerTest() override { log_.push_back("FocusControllerTest"); }

 private:
  Log& log_;
};

class InitializeApp : public ::testing::Test {
 protected:
  // The guard is the first member, so it is set up before anything else in the fixture and taken
  // down last. The busy-cursor handler captures this and is therefore put back in the destructor,
  // before the log it writes to is destroyed.
  explicit InitializeApp(const std::string& commandLine = "") : guard_(commandLine) {
    previousBusy_ = Toolbox37::hooks::SetBusyCursorHandler(
        [this](bool busy) { log.push_back(busy ? "busy on" : "busy off"); });
  }
  ~InitializeApp() override { Toolbox37::hooks::SetBusyCursorHandler(previousBusy_); }

  void WriteSupportFiles(const std::string& subFolder = "", bool withIni = true) {
    guard_.WriteSupportFiles(subFolder, withIni);
  }

  // Installs the factories but starts nothing; the caller runs InitializeApp_ on the result. After
  // a reset it has to be called again to hand the parts over for the next start.
  cls__Main& App() {
    cls__Main& app = ShellMainApp();
    ShellParts parts;
    parts.TestMain = [this] { return Logged<cls_Test_Main>("CTM"); };
    parts.TroubleShooting = [this] { return Logged<frm_TroubleShooting>("OfflineTroubleShooting"); };
    parts.MakeReport = [this] { return Logged<frm_MakeReport>("MakeReport"); };
    parts.ReportExplorer = [this] { return Logged<frm_ReportExplorer>("ReportExplorer"); };
    // This factory runs in the middle of InitializeApp_, so its expectations look at a half-built
    // application. They are EXPECTs because the function must still return the settings when one
    // of them fails.
    parts.Settings = [this, &app] {
      log.push_back("Settings");
      // Everything before the settings is in place by now.
      EXPECT_TRUE(app.IniFile() && app.TestDataFile_InUnitTest_Relayboard());
      EXPECT_TRUE(app.Kelbus() && app.Kelbus()->Driver()->LineMode() == Kelbus55::cdri_RS232_);
      EXPECT_TRUE(app.Telh() && app.Tlg() && app.AboutForm() && app.PopupBox_Settings());
      // The same object is returned on each start, so a test can change a settings field before or
      // after the start and the application sees it.
      return settings;
    };
    parts.TestLanguage = [this] { return Logged<ITestLanguage>("TL"); };
    parts.MainWindow = [this] { return &mainWindow; };
    parts.HandleFirstRun = [this] { log.push_back("HandleFirstRun"); };
    app.SetParts(parts);
    return app;
  }

  // T only gives the factory its return type. The result is null, so the start is exercised with
  // these parts absent and just the request for them is recorded.
  template <class T>
  std::shared_ptr<T> Logged(const char* name) {
    log.push_back(name);
    return nullptr;
  }

  ShellTestGuard guard_;
  // Declared before the settings and the main window because both take a reference to it in their
  // initialisers; members are built in the order of declaration.
  Log log;
  std::shared_ptr<LoggingSettings> settings = std::make_shared<LoggingSettings>(log);
  LoggingMainWindow mainWindow{log};
  Toolbox37::sound::ScopedSink sink_{std::make_shared<sim::RecordingSink>()};
  Toolbox37::ScopedClock clock_{std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000)};
  std::function<void(bool)> previousBusy_;
};

TEST_F(InitializeApp, BuildsTheObjectsInTheirOrder) {
  WriteSupportFiles();
  settings->DealerName = "";
  ScriptedOperator op;
  // The answer is queued before the start because the dialog opens inside InitializeApp_. Answer 1
  // is what leads to the closing "Show_(1)" in the log.
  op.Answer("Important", 1);  // &Now
  App().InitializeApp_();
  // The comparison covers the whole list, so an additional, missing or moved call fails.
  // MakeReport appears three times because its factory is asked three times, and the first-run
  // step and the settings tab come after the busy cursor is off.
  EXPECT_EQ(log, (Log{"busy on", "CTM", "OfflineTroubleShooting", "MakeReport", "MakeReport", "MakeReport",
                      "ReportExplorer", "Settings", "TL", "DevelopmentMode_(False)", "Initialize_", "Active_ True",
                      "FocusControllerTest", "busy off", "HandleFirstRun", "Show_(1)"}));
  EXPECT_EQ(op.Transcript(),
            (std::vector<std::string>{"dialog Important: 'Dealer Name' is required in order to acknowledge and save "
                                      "reports!\n\nWould you like to enter the information now (recommended)? -> 1"}));
  cls__Main& app = ShellMainApp();
  EXPECT_EQ(app.IniFile()->File(), guard_.AppDir() + "/RZ5KTest.ini");
  EXPECT_EQ(app.TestDataFile_InUnitTest_Cables()->File(), guard_.AppDir() + "/IUT_Cbl.dat");
  EXPECT_EQ(app.PopupBox_LineStatus(), nullptr);
  EXPECT_EQ(&MainApp(), &app);  // installed as the application context
  // The host answers the engine's test parameters from the application INI file.
  Toolbox37::Variant value;
  // Starts as false, so a true value afterwards can only have been set by the call.
  bool confirmed = false;
  app.TL_GetTestParameter("Tests", "Controller", "Delay", value, confirmed);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(value.ToLong(), 25);
}

TEST_F(InitializeApp, DealerNamePromptOnlyWithoutAName) {
  WriteSupportFiles();
  struct Case {
    const char* dealer;
    bool prompt;
  };
  // A name of blanks alone counts as no name and prompts; " Dealer A/S" has a leading blank but
  // also text, so it does not. Answer 2 leaves the settings tab closed.
  for (const Case c : {Case{"", true}, Case{"   ", true}, Case{" Dealer A/S", false}}) {
    ResetShellMainAppForTest();
    log.clear();
    settings->DealerName = c.dealer;
    ScriptedOperator op;
    if (c.prompt) op.Answer("Important", 2);  // &Later
    App().InitializeApp_();
    EXPECT_EQ(op.Transcript().size(), c.prompt ? 1u : 0u) << "'" << c.dealer << "'";
    EXPECT_EQ(std::count(log.begin(), log.end(), "Show_(1)"), 0);
  }
}

TEST_F(InitializeApp, DevelopmentModeFollowsTheDevelopmentEnvironmentUnlessRunAsExe) {
  WriteSupportFiles();
  // Both folders get a full set, so each case finds its files and the INI path tells which folder
  // was used.
  WriteSupportFiles("/AddFiles");  // the development environment's support-file folder
  settings->DealerName = "Dealer";
  struct Case {
    const char* commandLine;
    bool design;
    const char* expected;
  };
  const Case cases[] = {{"", false, "DevelopmentMode_(False)"},
                        {"", true, "DevelopmentMode_(True)"},
                        {"/runasexe", true, "DevelopmentMode_(False)"}};
  for (const Case& c : cases) {
    ResetShellMainAppForTest();
    log.clear();
    SetCommandLine(c.commandLine);
    {
      // The design mode has to be in force while InitializeApp_ runs; it ends with this block,
      // before the results are checked.
      Toolbox37::ScopedDesignMode design(c.design);
      App().InitializeApp_();
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), c.expected), 1) << c.commandLine << c.design;
    // The folder follows the design flag alone. In the third case "/runasexe" turns development
    // mode off, yet the INI file still comes from "/AddFiles".
    EXPECT_EQ(ShellMainApp().IniFile()->File(),
              guard_.AppDir() + (c.design ? "/AddFiles" : "") + "/RZ5KTest.ini");
  }
}

// Outside a development build nothing the operator controls turns development mode on: not the variable an earlier
// build took the development environment from, not a switch on the command line.
TEST_F(InitializeApp, NoEnvironmentOrCommandLineTurnsDevelopmentModeOn) {
  if (Toolbox37::clsUtil__System::DesignBuild()) GTEST_SKIP() << "a development build";
  WriteSupportFiles();
  WriteSupportFiles("/AddFiles");
  settings->DealerName = "Dealer";
  // The variable belongs to the whole process, so it is removed after the loop. The loop uses
  // EXPECT, which lets a failed case go on to that removal.
  setenv("TOOLBOX37_DESIGN_EXE", "RZ5KTest", 1);
  for (const char* commandLine : {"", "/DevelopmentMode", "/DesignMode /RunAsExe"}) {
    ResetShellMainAppForTest();
    log.clear();
    SetCommandLine(commandLine);
    App().InitializeApp_();
    EXPECT_EQ(std::count(log.begin(), log.end(), "DevelopmentMode_(False)"), 1) << commandLine;
    EXPECT_EQ(std::count(log.begin(), log.end(), "DevelopmentMode_(True)"), 0) << commandLine;
    EXPECT_EQ(ShellMainApp().IniFile()->File(), guard_.AppDir() + "/RZ5KTest.ini");
  }
  unsetenv("TOOLBOX37_DESIGN_EXE");
}

TEST_F(InitializeApp, MissingIniFileEndsBeforeTheLibrariesAreMade) {
  WriteSupportFiles("", false);
  ScriptedOperator op;
  op.Answer("Support-file Error", 1);
  // The start does not return normally here: EndStatusOf yields the status the application ended
  // with. The absent Kelbus object and the missing "Settings" entry show how early that was.
  EXPECT_EQ(EndStatusOf([&] { App().InitializeApp_(); }), kExitRefused);
  EXPECT_EQ(ShellMainApp().Kelbus(), nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Settings"), 0);
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_EQ(op.Transcript()[0],
            "dialog Support-file Error: Support-file not found!\n\nCorrect the error and restart application. -> 1");
}

TEST_F(InitializeApp, ServiceMenuEntriesNeedTheGateAndBenchTestMode) {
  WriteSupportFiles();
  settings->DealerName = "Dealer";
  QTemporaryDir dir;
  const std::string withGate = dir.path().toStdString() + "/with.ini";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a verifier reads it.
  std::ofstream(withGate) << "[Access]\nServiceGate=" << HashAccessValue(NormaliseGateForCommand("Gk")) << "\n";
  const std::string withoutGate = dir.path().toStdString() + "/without.ini";
  std::ofstream(withoutGate) << "[Access]\nServicePassword=" << HashAccessValue("X") << "\n";
  cls__Main& app = App();
  app.InitializeApp_();
  struct Case {
    const std::string* file;
    const char* name;
    bool bench;
    bool shown;
  };
  // The gate was written from "Gk", and " gk  " and "GK" both match, so case and outer blanks do
  // not count, while "GKX" fails. Without a ServiceGate entry no name opens the menu, not even an
  // empty one.
  const Case cases[] = {
      {&withGate, " gk  ", true, true},  {&withGate, "GK", true, true},   {&withGate, " gk  ", false, false},
      {&withGate, "GKX", true, false},   {&withGate, "", true, false},    {&withoutGate, "GK", true, false},
      {&withoutGate, "", true, false},
  };
  for (const Case& c : cases) {
    app.SetAccessVerifier(std::make_shared<AccessVerifier>(*c.file));
    settings->DefaultOperatorName = c.name;
    settings->BenchTestMode = c.bench;
    // Preset to the opposite of the expected value, so the check passes only if
    // EnableDisableMenuItems really sets it.
    mainWindow.ServiceItemsShown = !c.shown;
    app.EnableDisableMenuItems();
    EXPECT_EQ(mainWindow.ServiceItemsShown, c.shown) << "'" << c.name << "' " << c.bench << " " << *c.file;
  }
}

TEST_F(InitializeApp, QuitSavesTheIniFileAndTerminateAppEndsWithoutSaving) {
  WriteSupportFiles();
  settings->DealerName = "Dealer";
  cls__Main& app = App();
  app.InitializeApp_();
  app.IniFile()->PutValue("Settings", "DealerName", Toolbox37::Variant(std::string("Dealer A/S")));
  EXPECT_EQ(EndStatusOf([] { QuitApplication(); }), kExitNormal);
  std::ifstream saved(guard_.AppDir() + "/RZ5KTest.ini", std::ios::binary);
  // The additional parentheses around the first iterator keep this from being parsed as a function
  // declaration. The text is kept for the byte-for-byte comparison at the end.
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("DealerName= Dealer A/S"), std::string::npos) << text;

  // The application has already been ended once in this test; the guard is reset so that the
  // second end can be observed as well.
  ResetEndAppGuardForTest();
  app.IniFile()->PutValue("Settings", "DealerName", Toolbox37::Variant(std::string("Other")));
  EXPECT_EQ(EndStatusOf([&] { app.IniFile()->TerminateApp.Raise(); }), kExitRefused);
  std::ifstream again(guard_.AppDir() + "/RZ5KTest.ini", std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  // "Other" was put into the open INI object but the file is unchanged, so ending through
  // TerminateApp wrote nothing.
  EXPECT_EQ(after, text);
}

}  // namespace
}  // namespace RZ5KTest
