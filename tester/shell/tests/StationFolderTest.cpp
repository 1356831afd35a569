// A station folder (RZ5KTEST_APP_DIR) through the program's own start: a folder another user owns, or one everyone
// may write in, is refused before anything there is opened; in an accepted folder the program's files are written
// from the folder the start checked, never through a link swapped in afterwards; what the user keeps there under
// names like the program's temporaries stays.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelbus/driver/clsDriver.h"
#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_TestFinish.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frm__Main.h"
#include "tester/shell/mod__Main.h"
#include "tester/shell/tests/ProgramOnSimulator.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/CommonDialog.h"

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;
using testsupport::EndStatusOf;
using testsupport::ReadWholeFile;
using testsupport::ScopedEnv;
using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

constexpr uid_t kNobody = 65534;

// The names of the entries of a folder that anything opened, changed, made or removed while it watched.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                                           IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO),
              0);
  }
  ~FolderWatch() { ::close(fd_); }
  std::vector<std::string> Touched() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->len > 0) names.emplace_back(event->name);  // the folder itself (its listing) has no name
        p += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int fd_;
};

// Root starts the tester on a station folder it must not trust: a plain user's folder (the user could swap its files
// for links at any time) and a folder of root's that everyone may write in (sticky or not). The start ends with the
// reason, and nothing in the folder was opened.
TEST(StationFolder, RootRefusesAPlainUsersFolderAndOneEveryoneMayWriteIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the tester on a folder of another user";
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    const char* why;
  };
  for (const Case& c : {Case{"a plain user's folder", kNobody, 0755, "the folder belongs to another user"},
                        Case{"a plain user's folder root's group may write in", kNobody, 02770,
                             "the folder belongs to another user"},
                        Case{"root's folder everyone may write in, sticky", 0, 01777, "everyone may write in it"}}) {
    SCOPED_TRACE(c.what);
    ShellTestGuard guard("/NoSplash");
    sim::PtyPair pty;
    sim::TestPortMap ports;
    ports.Serial(1, pty.SlavePath());
    QTemporaryDir base;
    const std::string folder = base.path().toStdString() + "/station";
    ScopedEnv appDir("RZ5KTEST_APP_DIR", folder);
    ::chmod(base.path().toStdString().c_str(), 0755);
    fs::create_directory(folder);
    for (const char* name : {"RZ5KTest.ini", "IUT_Ctl.dat", "IUT_Cbl.dat", "IUT_Rlb.dat", "TSysErr.log",
                             "FirstRun.Flg"}) {
      std::ofstream(folder + "/" + name, std::ios::binary) << (name == std::string("RZ5KTest.ini") ? testsupport::kSupportIni : "");
      ASSERT_EQ(::chown((folder + "/" + name).c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(::chown(folder.c_str(), c.owner, 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    FolderWatch watch(folder);

    ScriptedOperator op;
    op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
    EXPECT_EQ(EndStatusOf([] { SubMain(); }), kExitRefused);
    ASSERT_EQ(op.Transcript().size(), 1u);
    EXPECT_EQ(op.Transcript()[0], "box RZ-5000 Tester: The program folder could not be set up!\n\n" + folder +
                                      "\n\n" + folder + ": " + c.why + " -> 1");
    EXPECT_EQ(watch.Touched(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder + "/Reports"));
  }
}

// The INI file is swapped for a link to a file outside the folder right after the start's check (before the
// first-run handling saves it), as the folder's group could: neither that save nor the one at the end writes
// through the link; each is reported, and the file outside stays as it was.
TEST(StationFolder, NoSaveFollowsALinkSwappedInAfterTheStartsCheck) {
  testsupport::ProgramOnSimulator program;
  const std::string folder = program.guard.AppDir();
  QTemporaryDir elsewhere;
  const std::string victim = elsewhere.path().toStdString() + "/victim.conf";
  std::ofstream(victim, std::ios::binary) << "root's own\n";
  std::ofstream(folder + "/FirstRun.Flg", std::ios::binary) << "";
  ShellParts& parts = ShellMainApp().Parts();
  parts.PrepareBusDriver = [folder, victim, prepare = parts.PrepareBusDriver](Kelbus55::clsDriver& driver) {
    fs::remove(folder + "/RZ5KTest.ini");
    fs::create_symlink(victim, folder + "/RZ5KTest.ini");
    prepare(driver);
  };
  std::vector<std::string> reports;
  const Toolbox37::hooks::MsgDlgHandler oldReports =
      Toolbox37::hooks::SetMsgDlgHandler([&reports](const Toolbox37::hooks::MsgDlgRequest& report) {
        reports.push_back(report.Message);
        return 1;  // go on
      });
  ScriptedOperator op;
  op.Answer("Welcome To " + CommandLineHelpCaption(), 2);

  SubMain();
  ASSERT_EQ(program.guard.ends, 0);
  EXPECT_FALSE(fs::exists(folder + "/FirstRun.Flg")) << "the first-run handling did not run";
  ProgramMainWindow().Active_(false);
  EXPECT_EQ(EndStatusOf([] { QuitApplication(); }), kExitNormal);
  Toolbox37::hooks::SetMsgDlgHandler(oldReports);

  EXPECT_EQ(ReadWholeFile(victim), "root's own\n");
  EXPECT_TRUE(fs::is_symlink(folder + "/RZ5KTest.ini"));
  ASSERT_EQ(reports.size(), 2u);
  for (const std::string& report : reports) EXPECT_NE(report.find("Unable to save data to INI-file!"), std::string::npos) << report;
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().rfind(".~", 0), std::string::npos) << entry.path();
}

// The report folder is swapped for a link out of the program folder after the start: the confirmed report is not
// written there; the operator is told.
TEST(StationFolder, AReportIsNotWrittenThroughAReportFolderSwappedForALink) {
  testsupport::ProgramOnSimulator program;
  const std::string folder = program.guard.AppDir();
  ScriptedOperator op;
  SubMain();
  ASSERT_EQ(program.guard.ends, 0);
  frm__Main& window = ProgramMainWindow();
  for (int i = 0; i < 3; ++i) window.tmrMain_Timer();
  window.TestButton(0)->click();
  cls_Test_Main* ctm = ShellMainApp().CTM();
  ASSERT_NE(ctm, nullptr);
  ASSERT_TRUE(ctm->TestLog_InUnitTest_Controller_Std->Passed_());

  QTemporaryDir elsewhere;
  fs::remove_all(folder + "/Reports");
  fs::create_directory_symlink(elsewhere.path().toStdString(), folder + "/Reports");
  auto oldSave = Toolbox37::ui::CommonDialog::SetResponder([](Toolbox37::ui::CommonDialog&, auto) { return false; });
  op.Answer("Test Report", Toolbox37::hooks::mrOK);
  testsupport::AnswerReportData(op, ctm);
  op.Answer("Error - Save Report", Toolbox37::hooks::mrOK);
  window.tlbTestReport_ButtonClick(0, "SaveAs");
  Toolbox37::ui::CommonDialog::SetResponder(oldSave);
  window.Active_(false);

  EXPECT_TRUE(fs::is_empty(elsewhere.path().toStdString()));
  ASSERT_EQ(op.Transcript().size(), 3u);
  EXPECT_EQ(op.Transcript()[2].rfind("box Error - Save Report: Could not save report!", 0), 0u) << op.Transcript()[2];
  EXPECT_EQ(op.Pending(), 0u);
}

// What the user keeps in the station folder under names like a save's temporary file stays after a start; what a
// killed save of the program left there goes.
TEST(StationFolder, AStartKeepsTheUsersFilesAndRemovesOnlyTheProgramsTemporaries) {
  testsupport::ProgramOnSimulator program;
  const std::string folder = program.guard.AppDir();
  const std::vector<std::string> users = {"RZ5KTest.ini.backup", "RZ5KTest.ini.orig01", "RZ5KTest.ini.Ab12Cd"};
  for (const std::string& name : users) std::ofstream(folder + "/" + name, std::ios::binary) << "the user's";
  fs::create_directory(folder + "/RZ5KTest.setup-backup");
  std::ofstream(folder + "/.~RZ5KTest.ini.saving-Ab12Cd", std::ios::binary) << "[Settings]\r\n";
  ScriptedOperator op;
  SubMain();
  ASSERT_EQ(program.guard.ends, 0);
  ProgramMainWindow().Active_(false);
  for (const std::string& name : users) EXPECT_EQ(ReadWholeFile(folder + "/" + name), "the user's") << name;
  EXPECT_TRUE(fs::is_directory(folder + "/RZ5KTest.setup-backup"));
  EXPECT_FALSE(fs::exists(folder + "/.~RZ5KTest.ini.saving-Ab12Cd"));
}

}  // namespace
}  // namespace RZ5KTest
