// The first start after an installation: the flag file's detection and acknowledgement, the INI file's [Defaults]
// put in place, and the whole handling (switch, flag file, development environment, a flag that cannot be
// acknowledged) in a temporary program folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/RecordingSink.h"
#include "tester/shell/clsShare_FlagFile_V100.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "tester/common/TesterUtl.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__System.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;

namespace fs = std::filesystem;
using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

// Acknowledge_ takes only the identifier; the path comes from the Detected_ call before it, so the
// two have to be made in this order on the same object.
TEST(FlagFile, AcknowledgeRenamesWithTheIdentifier) {
  ShellTestGuard guard;
  struct Case {
    const char* flag;
    const char* acknowledged;
  };
  // The identifier goes before the last extension only: Setup.Done.Flg becomes Setup.Done~.Flg,
  // and a name without an extension, such as FirstRun, just gets it appended.
  for (const Case c : {Case{"FirstRun.Flg", "FirstRun~.Flg"}, Case{"FirstRun", "FirstRun~"},
                       Case{"Setup.Done.Flg", "Setup.Done~.Flg"}}) {
    SCOPED_TRACE(c.flag);
    const std::string flag = guard.AppDir() + "/" + c.flag;
    const std::string acknowledged = guard.AppDir() + "/" + c.acknowledged;
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before detection. The different contents show at the end which file survived: "new"
    // under the acknowledged name means the older one was replaced.
    std::ofstream(acknowledged) << "older";  // overwritten
    std::ofstream(flag) << "new";
    // Has to follow the writing, since a file without write permission might not open for output.
    fs::permissions(flag, fs::perms::owner_read);  // read-only is no obstacle
    clsShare_FlagFile_V100 firstRun;
    ASSERT_TRUE(firstRun.Detected_(flag));
    firstRun.Acknowledge_("~");
    EXPECT_FALSE(fs::exists(flag));
    EXPECT_EQ(testsupport::ReadWholeFile(acknowledged), "new");
  }
}

// The flag disappears between detection and acknowledgement. Both attempts raise the same number
// and text, so a caller can't tell a vanished file from one that was never detected.
TEST(FlagFile, AcknowledgingAFlagThatIsGoneIsAnError) {
  ShellTestGuard guard;
  const std::string flag = guard.AppDir() + "/FirstRun.Flg";
  clsShare_FlagFile_V100 firstRun;
  std::ofstream(flag) << "";
  ASSERT_TRUE(firstRun.Detected_(flag));
  fs::remove(flag);
  for (int attempt = 0; attempt < 2; ++attempt) {  // the second time nothing is remembered any more
    EXPECT_TRUE(Raises([&] { firstRun.Acknowledge_("~"); }, 20000, std::nullopt,
                       "Can't acknowledge flagfile as it is not existing!"));
  }
  // A missing file is an ordinary answer for detection, not an error.
  EXPECT_FALSE(firstRun.Detected_(guard.AppDir() + "/Missing.Flg"));
}

// An entry in [Defaults] names its target as section/key. ApplyIniDefaults copies the accepted
// ones to their sections and writes the file, while each refused entry costs one box and does not
// stop the rest.
TEST(IniDefaults, PutInPlaceAndSaved) {
  ShellTestGuard guard;
  const std::string path = guard.AppDir() + "/RZ5KTest.ini";
  // Entries without a place, or whose line or new header could be taken for a section's header, are refused with a
  // box each.
  std::ofstream(path) << "[Configuration]\nBenchTestMode=1\n[Defaults]\n  Settings  /  DealerName  =Dealer A\n"
                         "/Empty=1\nNoSlash=2\nSettings/BaudRate=9600\n"
                         "Settings/DefaultOperatorName=ACME [Configuration] dept\nNew [Configuration]/K=1\n"
                         "[Settings]\nBaudRate=19200\n";
  Toolbox37::clsUtil_IniFile ini;
  ini.File(path);
  ini.Load();
  ScriptedOperator op;
  // Three of the six entries are refused: NoSlash has no section, the DefaultOperatorName value
  // contains [Configuration], and New [Configuration] would become a header containing another
  // header.
  for (int i = 0; i < 3; ++i) op.Answer("Error - Initializing INI-File", Toolbox37::hooks::mrOK);
  ApplyIniDefaults(ini);
  EXPECT_EQ(op.Transcript(),
            std::vector<std::string>(3, "box Error - Initializing INI-File: An error was encountered in the INI-file! -> 1"));
  // A second object reads the file again, so the checks see what reached the disk and not what the
  // first object holds in memory.
  Toolbox37::clsUtil_IniFile saved;
  saved.ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
  saved.File(path);
  saved.Load();
  // The blanks around the section and key in the [Defaults] line are not part of the names.
  EXPECT_EQ(saved.GetValue("Settings", "DealerName").ToString(), "Dealer A");
  // A default replaces a value that is already there: 19200 was in [Settings] before.
  EXPECT_EQ(saved.GetValue("Settings", "BaudRate").ToString(), "9600");
  EXPECT_EQ(saved.GetValue("", "Empty").ToString(), "1");
  // Getting the fallback back proves the key is absent; a stored value would have been returned
  // instead.
  EXPECT_EQ(saved.GetValue("Settings", "DefaultOperatorName", Toolbox37::Variant("none")).ToString(), "none");
  EXPECT_EQ(saved.GetKeyNames("Defaults").Count(), 6);  // the entries stay
  // The existing [Settings] was filled rather than added a second time, and the refused entry
  // created no section.
  EXPECT_EQ(Toolbox37::testsupport::Texts(saved.GetSectionNames()),
            (std::vector<std::string>{"Configuration", "Defaults", "Settings"}));
}

// The whole handling in a program folder: what happens for each start.
class FirstRun : public ::testing::Test {
 protected:
  // Prepares one start and must be called before Run. Only whether designExe is null counts, not
  // its text: when given, the program folder is the AddFiles subfolder and design mode is switched
  // on.
  void Start(const std::string& commandLine, bool flag, const char* designExe = nullptr) {
    // Comes first because AppDir, from which the other paths are built, is asked of the guard.
    guard_ = std::make_unique<ShellTestGuard>(commandLine);
    folder_ = guard_->AppDir() + (designExe ? "/AddFiles" : "");
    fs::create_directories(folder_);
    iniPath_ = folder_ + "/RZ5KTest.ini";
    std::ofstream(iniPath_) << "[Defaults]\nSettings/DealerName=Dealer A\n";
    if (flag) std::ofstream(folder_ + "/FirstRun.Flg") << "";
    if (designExe) design_ = std::make_unique<Toolbox37::ScopedDesignMode>(true);
    ini_.File(iniPath_);
    ini_.Load();
  }
  // Ends design mode before the members are destroyed; by declaration order it would otherwise
  // last longer than the INI object, the flag file and the sound sink.
  void TearDown() override { design_.reset(); }
  void Run() {
    Utl().Initialize_HostProgram(ShellGlobal(), true, false, false);  // the program's wave resources
    HandleFirstRun(ini_, flagFile_, settings_);
  }
  // Start writes Settings/DealerName but no [Settings] header, so finding the bracketed header on
  // disk means the defaults were put in place and saved.
  bool Saved() { return testsupport::ReadWholeFile(iniPath_).find("[Settings]") != std::string::npos; }

  // Held by pointer because the command line is known only when a test calls Start. Declared
  // first, it is destroyed last.
  std::unique_ptr<ShellTestGuard> guard_;
  std::unique_ptr<Toolbox37::ScopedDesignMode> design_;
  std::string folder_, iniPath_;
  Toolbox37::clsUtil_IniFile ini_;
  clsShare_FlagFile_V100 flagFile_;
  testsupport::FakeSettings settings_;
  // Must stay ahead of scopedSounds_, which is initialized from it.
  std::shared_ptr<sim::RecordingSink> sounds_ = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink scopedSounds_{sounds_};
};

// The transcript entry up to the answer; a test appends the number of the button it scripted, such
// as "1".
constexpr char kWelcome[] =
    "dialog Welcome To RZ-5000 Tester  V7.02  rev.135: This is the first time you run this application after it "
    "was installed.\n\nIt is recommended that you configure settings now. -> ";

// No answer is scripted, since no greeting is expected; the INI file, the sound and the settings
// window all stay untouched.
TEST_F(FirstRun, NothingWithoutFlagOrSwitch) {
  Start("/NoSplash", false);
  ScriptedOperator op;
  Run();
  EXPECT_FALSE(Saved());
  EXPECT_EQ(sounds_->Count(sim::RecordingSink::WaveEvent), 0u);
  EXPECT_TRUE(settings_.Calls.empty());
}

// Answer 1 leads to exactly one call that shows the settings.
TEST_F(FirstRun, TheSwitchAloneGreetsButRenamesNothing) {
  Start("/NoSplash /firstrun", false);
  ScriptedOperator op;
  op.Answer("Welcome To RZ-5000 Tester  V7.02  rev.135", 1);  // Configure &Now
  Run();
  EXPECT_TRUE(Saved());
  EXPECT_EQ(op.Transcript(), (std::vector<std::string>{std::string(kWelcome) + "1"}));
  EXPECT_EQ(settings_.Calls, (std::vector<std::string>{"Show_(1)"}));
  ASSERT_EQ(sounds_->Count(sim::RecordingSink::WaveEvent), 1u);
  // The assertion above ends the test if no wave was recorded, so there is an event to take here.
  const auto wave = sounds_->Events().back();
  EXPECT_EQ(wave.Bytes, WelcomeWave().size());
  // Only the asynchronous bit is tested, so other flags may be set along with it.
  EXPECT_NE(wave.Flags & Toolbox37::cprd_Async_, 0);
  EXPECT_FALSE(fs::exists(folder_ + "/FirstRun~.Flg"));
}

// The command line is empty, so the file alone triggers the handling. Answer 2 skips the settings
// window, yet the defaults are still saved.
TEST_F(FirstRun, AFlagFileIsAcknowledged) {
  Start("", true);
  ScriptedOperator op;
  op.Answer("Welcome To RZ-5000 Tester  V7.02  rev.135", 2);  // Configure &Later
  Run();
  EXPECT_TRUE(Saved());
  EXPECT_TRUE(settings_.Calls.empty());
  EXPECT_FALSE(fs::exists(folder_ + "/FirstRun.Flg"));
  EXPECT_TRUE(fs::exists(folder_ + "/FirstRun~.Flg"));
}

// The flag file exists, but design mode makes the start an ordinary one: no greeting, no defaults,
// no renaming.
TEST_F(FirstRun, InsideTheDevelopmentEnvironmentTheFlagDoesNotCount) {
  Start("", true, "RZ5KTest");
  ScriptedOperator op;
  Run();
  EXPECT_FALSE(Saved());
  EXPECT_TRUE(fs::exists(folder_ + "/FirstRun.Flg"));
}

// A flag that cannot be acknowledged (here its new name is taken by a folder) is reported; the start goes on and
// the flag stays for the next start.
TEST_F(FirstRun, AFailedAcknowledgementIsReportedAndTheStartGoesOn) {
  Start("", true);
  // Has to follow Start, which sets folder_. A file can't be renamed onto a directory, even an
  // empty one.
  fs::create_directories(folder_ + "/FirstRun~.Flg");
  ScriptedOperator op;
  op.Answer("Welcome To RZ-5000 Tester  V7.02  rev.135", 2);
  op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
  EXPECT_NO_THROW(Run());
  // Stops the test before the second entry is read by index.
  ASSERT_EQ(op.Transcript().size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this compares the
  // beginning and leaves the rest of the message open.
  EXPECT_EQ(op.Transcript()[1].rfind("box RZ-5000 Tester: The first-run flag file could not be acknowledged.", 0),
            0u);
  EXPECT_TRUE(fs::exists(folder_ + "/FirstRun.Flg"));
}

}  // namespace
}  // namespace RZ5KTest
