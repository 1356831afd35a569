// The application controller's answers to the libraries, the engine and the windows: bus settings and test
// parameters from the application INI file, the test chain and the test buttons after a test, the 'Other' note,
// the development-mode values and the developer login on the about box.
#include <gtest/gtest.h>

#include <QComboBox>
#include <fstream>

#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "sim/RecordingSink.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/ui/cls_frmUtil_About.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"

namespace RZ5KTest {
namespace {

using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

// Runs the application controller's answers against fakes: the constructor hands it parts that
// return this fixture's test object, settings and main window, then initialises it. The tests call
// its handlers directly or raise the events they are connected to, and read the outcome from the
// fixture's members, the INI file or the operator's transcript. The parts capture this fixture by
// pointer, so they are valid only while it lives.
class HostAnswers : public ::testing::Test {
 protected:
  // The member initialisers below have run by now, so the test object and the settings exist
  // before the parts can return them. The parts are set before InitializeApp_ because start-up
  // connects to the test object they supply.
  HostAnswers() {
    guard_.WriteSupportFiles();
    cls__Main& app = ShellMainApp();
    ShellParts parts;
    parts.TestMain = [this] { return ctm; };
    parts.Settings = [this] { return settings; };
    parts.MainWindow = [this] { return &mainWindow; };
    parts.HandleFirstRun = [] {};
    // Records the last button update as two letters, cables first: "C-" means cables enabled and
    // relay board disabled.
    parts.TestButtons = [this](bool cables, bool relayboard) {
      buttons = std::string(cables ? "C" : "-") + (relayboard ? "R" : "-");
    };
    // At most one item counts as ticked; the initial -1 matches no item index.
    parts.KeybDispItemChecked = [this](int32_t index) { return index == checkedItem; };
    app.SetParts(parts);
    settings->DealerName = "Dealer";
    app.InitializeApp_();
  }

  // Leaves the log with a single item whose result decides whether the test passed. The log is
  // then not empty, so a later summary count of 0 shows that the chain has reset it.
  static void Finish(cls_TestLog& log, bool passed) {
    log.New_();
    log.AddItem_("T1", "Caption", "Description", "", passed ? tlc_Passed_ : tlc_Failed_, "", "", "", "", "");
    log.Finish_(1);
  }

  // Declared first, so it is destroyed last, after the clock, the sound sink and the fakes.
  ShellTestGuard guard_;
  Toolbox37::ScopedClock clock_{std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000)};
  // Kept as a member so that tests can read and clear the tones; it must stay ahead of
  // scopedSounds_, which is initialised from it.
  std::shared_ptr<sim::RecordingSink> sounds = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink scopedSounds_{sounds};
  std::shared_ptr<cls_Test_Main> ctm = std::make_shared<cls_Test_Main>();
  std::shared_ptr<testsupport::FakeSettings> settings = std::make_shared<testsupport::FakeSettings>();
  testsupport::RecordingMainWindowFace mainWindow;
  // A value the button callback cannot produce, so a missing update is noticed.
  std::string buttons = "unset";
  int32_t checkedItem = -1;
};

TEST_F(HostAnswers, LibrarySettingsComeFromTheirSections) {
  cls__Main& app = ShellMainApp();
  Toolbox37::Variant value;
  app.Kelbus_QuerySetting(Kelbus55::cdrb_SettingID{}, "TanswerMaxCommand", value);
  EXPECT_EQ(value.ToString(), "20");
  // The same variable is reused, but the expected value differs, so a leftover from the first
  // query would not pass.
  app.Telh_SettingRequested(Telh55::cmhd_MsgSettingsID{}, "CommandRejectRetryMaxCount", value);
  EXPECT_EQ(value.ToString(), "3");
}

TEST_F(HostAnswers, TestParametersDefaultToTenAndAreRangeChecked) {
  cls__Main& app = ShellMainApp();
  Toolbox37::Variant value;
  bool confirmed = false;
  std::vector<std::string> reports;
  app.IniFile()->Error.Connect([&reports](int32_t&, std::string&, std::string& description, std::string&) {
    reports.push_back(description);
  });
  app.TL_GetTestParameter("Tests", "Cables", "UniqueTests_Count", value, confirmed);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(value.ToLong(), 10);
  // Reading the default must not write it: the section, named from both parts as "Tests_Cables",
  // still has no key.
  EXPECT_EQ(app.IniFile()->GetKeyNames("Tests_Cables").Count(), 0);

  // Cleared so that the true left by the read above cannot stand for the save's own answer.
  confirmed = false;
  app.TL_SaveTestParameter("Tests", "Cables", "UniqueTests_Count", Toolbox37::Variant(int32_t{42}), confirmed);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(app.IniFile()->GetKeyNames("Tests_Cables").Count(), 1);

  // One value below and one above the accepted range. Saving does not reject them; the check comes
  // on reading, which reports the value and falls back to 10.
  for (int32_t stored : {0, 100000}) {
    SCOPED_TRACE(stored);
    app.IniFile()->CacheEnabled(false);
    app.TL_SaveTestParameter("Tests", "Relay", "Count", Toolbox37::Variant(stored), confirmed);
    app.TL_GetTestParameter("Tests", "Relay", "Count", value, confirmed);
    EXPECT_EQ(value.ToLong(), 10);
  }
  // The missing key and the two values out of range were reported (the operator went on with the default).
  EXPECT_EQ(reports, (std::vector<std::string>{"Unable to get value!", "Parameter value check failed!",
                                               "Parameter value check failed!"}));
}

// The test chain: a test that did not pass resets the results after it, unless bench test or development mode.
TEST_F(HostAnswers, TestEndedResetsTheChainAndUpdatesTheButtons) {
  // The first two flags say whether the controller and cable tests passed.
  struct Case {
    bool controller, cables, bench, development;
    const char* buttons;
    bool cablesReset, relayboardReset;
  };
  // In the first case the failed controller test resets both later results, even though the cables
  // passed. In the second the controller passed, so cables stay enabled ("C-"), and only the relay
  // board, which follows the failed cables, is reset.
  const Case cases[] = {
      {false, true, false, false, "--", true, true},  {true, false, false, false, "C-", false, true},
      {true, true, false, false, "CR", false, false}, {false, false, true, false, "CR", false, false},
      {false, false, false, true, "CR", false, false},
  };
  cls__Main& app = ShellMainApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.controller << c.cables << c.bench << c.development);
    Finish(*ctm->TestLog_InUnitTest_Controller_Std, c.controller);
    Finish(*ctm->TestLog_InUnitTest_Cables, c.cables);
    // Always passed, so an emptied relay board log can only come from the chain.
    Finish(*ctm->TestLog_InUnitTest_Relayboard, true);
    settings->BenchTestMode = c.bench;
    settings->DevelopmentMode = c.development;
    // Row 1 is cables and row 2 the relay board. Both are set to look finished before each case,
    // because a reset puts the row's own name back as caption and hides its report toolbar.
    for (int i = 1; i <= 2; ++i) {
      mainWindow.StatusCaption[i] = "Passed";
      mainWindow.ReportToolbarShown[i] = true;
    }
    ctm->TestEnded.Raise();  // connected at start-up
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(mainWindow.StatusCaption[1] == "Cables", c.cablesReset);
    EXPECT_EQ(!mainWindow.ReportToolbarShown[1], c.cablesReset);
    EXPECT_EQ(ctm->TestLog_InUnitTest_Cables->ItemCount_Summary_() == 0, c.cablesReset);
    EXPECT_EQ(mainWindow.StatusCaption[2] == "Relay Board", c.relayboardReset);
    EXPECT_EQ(!mainWindow.ReportToolbarShown[2], c.relayboardReset);
    EXPECT_EQ(ctm->TestLog_InUnitTest_Relayboard->ItemCount_Summary_() == 0, c.relayboardReset);
  }
  app.UpdateTestButtons();
  EXPECT_EQ(buttons, "CR");  // development mode from the last case
}

TEST_F(HostAnswers, TheOtherNoteOnlyWhenOtherIsTicked) {
  cls__Main& app = ShellMainApp();
  // Item 0 is 'Other'. The cases are 'Other' just ticked, 'Other' just unticked, and a different
  // item ticked.
  struct Case {
    int32_t clicked, checked;
    bool note;
  };
  for (const Case c : {Case{0, 0, true}, Case{0, -1, false}, Case{3, 3, false}}) {
    SCOPED_TRACE(c.clicked);
    sounds->Clear();
    checkedItem = c.checked;
    // Without a queued answer, a box shown in the two silent cases fails the test.
    ScriptedOperator op;
    if (c.note) op.Answer("Make Report", Toolbox37::hooks::mrOK);
    app.MakeReport_KeybDisp_ItemClick(c.clicked);
    EXPECT_EQ(sounds->Tones().size(), c.note ? 1u : 0u);
    if (!c.note) continue;
    EXPECT_EQ(op.Transcript(),
              (std::vector<std::string>{"box Make Report: NOTE:  'OTHER' IS RESERVED FOR REPORTING RARE AND UNUSUAL "
                                        "PROBLEMS\nNOT COVERED BY THE NORMAL KEYBOARD/DISPLAY TESTS.\n\n" +
                                        std::string(46, ' ') +
                                        "--- IMPORTANT ---\n\nEACH CASE WILL BE INVESTGATED INDIVIDUALLY CONCERNING "
                                        "WARRANTY CLAIMS.\n -> 1"}));
  }
}

TEST_F(HostAnswers, DevelopmentModeValuesOnlyWhileTheOptionsAreActive) {
  cls__Main& app = ShellMainApp();
  std::string serial = "keep", revision = "keep";
  app.Tlg()->GetDevelopmentModeValues.Raise(serial, revision);
  EXPECT_EQ(serial, "keep");
  EXPECT_EQ(revision, "keep");

  frm_DevelopmentModeOptions& options = app.DevelopmentModeOptionsWindow();
  options.Show_();
  auto* id = options.Window()->findChild<QComboBox*>("cboForcedControllerID");
  ASSERT_NE(id, nullptr);
  // The trailing asterisk is not part of the ID: the handler returns "1234567".
  id->setCurrentText("1234567*");
  app.Tlg_GetDevelopmentModeValues(serial, revision);
  EXPECT_EQ(serial, "1234567");
  EXPECT_EQ(revision, "keep");  // no forced hardware revision
  // The window belongs to the application object, not to this fixture, so the options are switched
  // off here rather than left active.
  options.OptionsActive(false);
  options.Window()->hide();
}

// The developer login on the about box's icon: only with Shift, Ctrl and Alt, and only with a stored password.
TEST_F(HostAnswers, DeveloperLoginOnTheAboutIcon) {
  QTemporaryDir dir;
  const std::string withKey = dir.path().toStdString() + "/access.ini";
  // The file holds the hash of the normalised password, not the password itself. Normalising makes
  // case irrelevant, which is why "DEV42" matches "Dev42" in the last case.
  std::ofstream(withKey) << "[Access]\nDeveloperPassword=" << HashAccessValue(NormalisePassword("Dev42")) << "\n";
  struct Case {
    // A bit mask with Shift 1, Ctrl 2 and Alt 4: 3 lacks Alt, 7 is all three.
    int16_t shift;
    bool keyStored;
    const char* password;
    int logins;
    bool development;
  };
  for (const Case c : {Case{3, true, "dev42", 0, false}, Case{7, true, "wrong", 1, false},
                       Case{7, false, "dev42", 0, false}, Case{7, true, "DEV42", 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.shift << c.keyStored << c.password);
    cls__Main& app = ShellMainApp();
    // The file "none" is never created, so that case has no stored password and no login dialog
    // may appear.
    app.SetAccessVerifier(std::make_shared<AccessVerifier>(c.keyStored ? withKey : dir.path().toStdString() + "/none"));
    settings->Calls.clear();
    settings->DevelopmentMode = false;
    int logins = 0;
    auto old = Toolbox37::cls_frmUtil_LoginDialog::SetResponder([&](const Toolbox37::LoginShowing& showing) {
      ++logins;
      EXPECT_EQ(showing.Caption, "Developer Login");
      EXPECT_EQ(showing.DefaultUserName, "Developer");
      // A wrong entry is asked again; the second answer cancels.
      return logins == 1 ? Toolbox37::LoginEntry{true, "Developer", c.password} : Toolbox37::LoginEntry{};
    });
    int16_t button = 1, shift = c.shift;
    float x = 0, y = 0;
    app.AboutForm()->IconMouseDown.Raise(button, shift, x, y);
    // The responder refers to this iteration's counter and case, so it must be replaced before
    // they go out of scope.
    Toolbox37::cls_frmUtil_LoginDialog::SetResponder(old);
    // A wrong password brings the dialog up a second time, so the count is capped at 1: the case
    // only says whether a login was offered.
    EXPECT_EQ(std::min(logins, 1), c.logins);
    EXPECT_EQ(settings->DevelopmentMode, c.development);
  }
}

}  // namespace
}  // namespace RZ5KTest
