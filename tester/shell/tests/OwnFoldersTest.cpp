// The folders the program trusts are the user's: the program folder (the per-user folder of an installed tester, or
// a station folder RZ5KTEST_APP_DIR names) is checked before anything in it is read or written, what a killed start
// left there is cleared away, and the instance lock lives where only its user can write. The cases run as root and,
// in a child, as a plain user.
#include <gtest/gtest.h>

#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "tester/shell/ProgramFolder.h"
#include "tester/shell/clsShare_FlagFile_V100.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/tests/Unprivileged.h"

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;
using testsupport::EndStatusOf;
using testsupport::ProcessEnded;
using testsupport::ReadWholeFile;
using testsupport::ScopedEnv;
using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 12345;  // neither root nor nobody

// A folder every user can reach, for cases that a plain user's child looks at too.
class OpenFolder {
 public:
  OpenFolder() { fs::permissions(Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec); }
  std::string Path() const { return dir_.path().toStdString(); }

 private:
  QTemporaryDir dir_;
};

void Folder(const fs::path& path, mode_t mode, uid_t owner) {
  fs::create_directories(path);
  ::chmod(path.c_str(), mode);
  if (::chown(path.c_str(), owner, static_cast<gid_t>(-1)) != 0) FAIL() << "chown " << path;
}

void File(const fs::path& path, const std::string& text, uid_t owner) {
  std::ofstream(path, std::ios::binary) << text;
  if (::chown(path.c_str(), owner, static_cast<gid_t>(-1)) != 0) FAIL() << "chown " << path;
}

struct FolderCase {
  const char* what;
  bool perUser;
  // Makes the case at the path, the folder's owner being the user the check runs as.
  std::function<void(const fs::path&, uid_t user)> make;
  const char* refusedAsRoot;  // the reason given ("" accepted)
  const char* refusedAsUser;
};

const std::vector<FolderCase>& FolderCases() {
  static const std::vector<FolderCase> cases = {
      {"per-user: a folder of the user's own", true, [](const fs::path& p, uid_t u) { Folder(p, 0700, u); }, "", ""},
      {"per-user: a file", true, [](const fs::path& p, uid_t u) { File(p, "", u); }, ": not a folder", ": not a folder"},
      {"per-user: a FIFO", true, [](const fs::path& p, uid_t u) {
         ::mkfifo(p.c_str(), 0600);
         (void)!::lchown(p.c_str(), u, static_cast<gid_t>(-1));
       }, ": not a folder", ": not a folder"},
      {"per-user: a dangling link", true, [](const fs::path& p, uid_t) { fs::create_symlink("nowhere", p); },
       ": a link, not a folder of its own", ": a link, not a folder of its own"},
      {"per-user: a link to a folder of the user's own", true, [](const fs::path& p, uid_t u) {
         Folder(p.string() + "-real", 0700, u);
         fs::create_symlink(p.string() + "-real", p);
       }, ": a link, not a folder of its own", ": a link, not a folder of its own"},
      {"per-user: another user's folder", true,
       [](const fs::path& p, uid_t u) { Folder(p, 0777, u == 0 ? kNobody : 0); }, ": the folder belongs to another user",
       ": the folder belongs to another user"},
      {"per-user: the group may write", true, [](const fs::path& p, uid_t u) { Folder(p, 0770, u); },
       ": others than its owner may write in it", ": others than its owner may write in it"},
      {"per-user: not writable by its owner", true, [](const fs::path& p, uid_t u) { Folder(p, 0500, u); }, "",
       ": the user may not read and write in it"},
      {"station: a folder a group shares", false, [](const fs::path& p, uid_t u) { Folder(p, 0770, u); }, "", ""},
      {"station: a link to a folder", false, [](const fs::path& p, uid_t u) {
         Folder(p.string() + "-real", 0750, u);
         fs::create_symlink(p.string() + "-real", p);
       }, "", ""},
      {"station: a folder of root's a group shares", false, [](const fs::path& p, uid_t u) {
         Folder(p, 02770, 0);
         if (::chown(p.c_str(), 0, u == 0 ? 0 : kNobody) != 0) FAIL() << "chown " << p;
       }, "", ""},
      {"station: another user's folder the user's group may write in", false, [](const fs::path& p, uid_t u) {
         Folder(p, 02770, kOtherUser);
         if (::chown(p.c_str(), kOtherUser, u == 0 ? 0 : kNobody) != 0) FAIL() << "chown " << p;
       }, ": the folder belongs to another user", ": the folder belongs to another user"},
      {"station: everyone may write, with the sticky bit", false,
       [](const fs::path& p, uid_t) { Folder(p, 01777, 0); }, ": everyone may write in it",
       ": everyone may write in it"},
      {"station: everyone may write, no sticky bit", false, [](const fs::path& p, uid_t u) { Folder(p, 0777, u); },
       ": everyone may write in it", ": everyone may write in it"},
      {"station: a file", false, [](const fs::path& p, uid_t u) { File(p, "", u); }, ": not a folder",
       ": not a folder"},
      {"station: a FIFO", false, [](const fs::path& p, uid_t) { ::mkfifo(p.c_str(), 0666); }, ": not a folder",
       ": not a folder"},
      {"station: a dangling link", false, [](const fs::path& p, uid_t) { fs::create_symlink("nowhere", p); },
       ": a link that leads nowhere", ": a link that leads nowhere"},
      {"station: missing", false, [](const fs::path&, uid_t) {}, ": No such file or directory",
       ": No such file or directory"},
      {"station: another user's folder the user may not write in", false,
       [](const fs::path& p, uid_t u) { Folder(p, 0755, u == 0 ? kNobody : 0); },
       ": the folder belongs to another user", ": the user may not read and write in it"},
      {"station: the INI file a link out of the folder", false, [](const fs::path& p, uid_t u) {
         Folder(p, 0770, u);
         File(p.parent_path() / "elsewhere.ini", "[Settings]\r\n", u);
         fs::create_symlink("../elsewhere.ini", p / "RZ5KTest.ini");
       }, "/RZ5KTest.ini: a link that leads out of the program folder",
       "/RZ5KTest.ini: a link that leads out of the program folder"},
      {"station: the error log a link that leads nowhere", false, [](const fs::path& p, uid_t u) {
         Folder(p, 0770, u);
         fs::create_symlink("gone.log", p / "TSysErr.log");
       }, "/TSysErr.log: a link that leads nowhere", "/TSysErr.log: a link that leads nowhere"},
      {"station: the acknowledged flag a link out of the folder", false, [](const fs::path& p, uid_t u) {
         Folder(p, 0770, u);
         fs::create_symlink("/etc/passwd", p / "FirstRun~.Flg");
       }, "/FirstRun~.Flg: a link that leads out of the program folder",
       "/FirstRun~.Flg: a link that leads out of the program folder"},
      {"station: the report folder a link out of the folder", false, [](const fs::path& p, uid_t u) {
         Folder(p, 0770, u);
         fs::create_directory_symlink(p.parent_path(), p / "Reports");
       }, "/Reports: a link that leads out of the program folder",
       "/Reports: a link that leads out of the program folder"},
      {"station: the INI file a link inside the folder", false, [](const fs::path& p, uid_t u) {
         Folder(p, 0770, u);
         Folder(p / "kept", 0770, u);
         File(p / "kept/RZ5KTest.ini", "[Settings]\r\n", u);
         fs::create_symlink("kept/RZ5KTest.ini", p / "RZ5KTest.ini");
       }, "", ""},
  };
  return cases;
}

// The check's answer, as the refusal's text after the path (""), or "accepted".
std::string Outcome(const std::string& folder, bool perUser) {
  const std::string refusal = ProgramFolderRefusal(folder, perUser);
  return refusal.empty() ? "accepted" : refusal;
}

void ExpectOutcome(const std::string& outcome, const std::string& folder, const char* refused) {
  if (*refused == 0) {
    EXPECT_EQ(outcome, "accepted");
  } else {
    EXPECT_EQ(outcome.rfind(folder, 0), 0u) << outcome;
    EXPECT_NE(outcome.find(refused), std::string::npos) << outcome;
  }
}

TEST(ProgramFolderCheck, RefusesWhatIsNotTheUsersOrSharedWithEveryone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make folders of another user";
  for (bool asRoot : {true, false}) {
    const uid_t user = asRoot ? 0 : kNobody;
    for (const FolderCase& c : FolderCases()) {
      SCOPED_TRACE(std::string(c.what) + (asRoot ? " (as root)" : " (as a plain user)"));
      OpenFolder base;
      const std::string folder = base.Path() + "/RZ5KTest";
      c.make(folder, user);
      const std::string outcome =
          asRoot ? Outcome(folder, c.perUser)
                 : testutil::RunUnprivileged([&] { return Outcome(folder, c.perUser); });
      ExpectOutcome(outcome, folder, asRoot ? c.refusedAsRoot : c.refusedAsUser);
    }
  }
}

// A refused station folder: the start ends with the reason before anything there is read or written.
TEST(ProgramFolderCheck, StartEndsWithTheReasonBeforeAnythingIsReadOrWritten) {
  ShellTestGuard guard("/NoSplash");
  sim::PtyPair pty;
  sim::TestPortMap ports;
  ports.Serial(1, pty.SlavePath());
  guard.WriteSupportFiles();
  guard.WriteAppFile("TSysErr.log", "");
  ::chmod(guard.AppDir().c_str(), 0777);
  const std::string ini = ReadWholeFile(guard.AppDir() + "/RZ5KTest.ini");

  ScriptedOperator op;
  op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
  EXPECT_EQ(EndStatusOf([] { SubMain(); }), kExitRefused);
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_EQ(op.Transcript()[0], "box RZ-5000 Tester: The program folder could not be set up!\n\n" + guard.AppDir() +
                                    "\n\n" + guard.AppDir() +
                                    ": everyone may write in it -> 1");
  EXPECT_EQ(ReadWholeFile(guard.AppDir() + "/RZ5KTest.ini"), ini);
  EXPECT_FALSE(fs::exists(guard.AppDir() + "/Reports"));
  EXPECT_EQ(fs::file_size(guard.AppDir() + "/TSysErr.log"), 0u);
}

// The first-run flag's acknowledgement never writes through a link put where the acknowledged flag goes.
TEST(ProgramFolderCheck, TheFlagsAcknowledgementFollowsNoLink) {
  QTemporaryDir folder;
  QTemporaryDir elsewhere;
  const std::string flag = folder.path().toStdString() + "/FirstRun.Flg";
  const std::string victim = elsewhere.path().toStdString() + "/kept.txt";
  std::ofstream(flag, std::ios::binary) << "flag";
  std::ofstream(victim, std::ios::binary) << "kept";
  fs::create_symlink(victim, folder.path().toStdString() + "/FirstRun~.Flg");
  clsShare_FlagFile_V100 firstRun;
  ASSERT_TRUE(firstRun.Detected_(flag));
  firstRun.Acknowledge_("~");
  EXPECT_EQ(ReadWholeFile(victim), "kept");
  EXPECT_FALSE(fs::is_symlink(folder.path().toStdString() + "/FirstRun~.Flg"));
  EXPECT_EQ(ReadWholeFile(folder.path().toStdString() + "/FirstRun~.Flg"), "flag");
  EXPECT_FALSE(fs::exists(flag));

  // The flag itself a link to a read-only file elsewhere: the link goes, the file keeps its permissions.
  const std::string readOnly = elsewhere.path().toStdString() + "/read-only.txt";
  std::ofstream(readOnly, std::ios::binary) << "kept";
  fs::permissions(readOnly, fs::perms::owner_read);
  fs::create_symlink(readOnly, flag);
  ASSERT_TRUE(firstRun.Detected_(flag));
  firstRun.Acknowledge_("~");
  EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms::owner_read);
  EXPECT_FALSE(fs::exists(fs::symlink_status(flag)));
}

// An installation's data folder with the files a per-user folder is set up from.
std::string InstalledData(const std::string& prefix) {
  const fs::path data = fs::path(prefix) / "share/RZ5KTest";
  fs::create_directories(data);
  for (const char* name : kInstalledProgramFiles) std::ofstream(data / name, std::ios::binary) << name << "\r\n";
  return data.string();
}

// A start after one that was killed while it set up the per-user folder, and during its first INI save: the program's
// own leftovers go (names nobody gives a file of his own), the user's files and folders stay, whatever their names.
TEST(ProgramFolderCheck, StartAfterAKilledSetUpRemovesTheProgramsLeftoversOnly) {
  ShellTestGuard guard;
  OpenFolder base;
  const std::string data = InstalledData(base.Path() + "/prefix");
  const fs::path share = fs::path(base.Path()) / "home/.local/share";
  const fs::path folder = share / "RZ5KTest";
  fs::create_directories(share);
  // What the killed set-up left: a set-up folder half filled.
  fs::create_directories(share / ".RZ5KTest.~setup-Ab12Cd");
  std::ofstream(share / ".RZ5KTest.~setup-Ab12Cd/RZ5KTest.ini") << "half";
  // What stays: the user's folders (one with the old set-up's name pattern), other names, a link with the name, a
  // set-up's name on a folder holding a file of the user's.
  const std::vector<std::string> kept = {"RZ5KTest.setup-backup",  "RZ5KTest.setup-Ab12Cd",  ".RZ5KTest.~setup-Ab12C",
                                         ".RZ5KTest.~setup-Ab_2Cd", "Other.~setup-Ab12Cd",     ".RZ5KTest.~setup-Lnk123",
                                         ".RZ5KTest.~setup-Mine12"};
  for (const std::string& name : kept) {
    if (name == ".RZ5KTest.~setup-Lnk123") fs::create_directory_symlink(share / "RZ5KTest.setup-backup", share / name);
    else fs::create_directories(share / name);
  }
  std::ofstream(share / "RZ5KTest.setup-backup/RZ5KTest.ini") << "the user's";
  std::ofstream(share / ".RZ5KTest.~setup-Mine12/RZ5KTest.ini") << "the user's";
  std::ofstream(share / ".RZ5KTest.~setup-Mine12/notes.txt") << "the user's";
  std::vector<std::string> keptAlso;
  if (::geteuid() == 0) {
    Folder(share / ".RZ5KTest.~setup-NoBody", 0700, kNobody);
    keptAlso.push_back(".RZ5KTest.~setup-NoBody");
  }

  ASSERT_TRUE(PrepareProgramFolder({folder.string(), data}));
  EXPECT_FALSE(fs::exists(share / ".RZ5KTest.~setup-Ab12Cd"));
  EXPECT_TRUE(fs::is_directory(folder));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(share / name))) << name;
  for (const std::string& name : keptAlso) EXPECT_TRUE(fs::exists(share / name)) << name;
  EXPECT_EQ(ReadWholeFile((share / "RZ5KTest.setup-backup/RZ5KTest.ini").string()), "the user's");
  EXPECT_EQ(ReadWholeFile((share / ".RZ5KTest.~setup-Mine12/RZ5KTest.ini").string()), "the user's");

  // A kill during a save left its temporary files in the folder: the next start removes them, not the others.
  std::ofstream(folder / ".~RZ5KTest.ini.saving-Xy12Z9") << "[Settings]\r\n";
  std::ofstream(folder / ".~IUT_Ctl.dat.saving-Xy12Z9") << "[About]\r\n";
  const std::vector<std::string> keptFiles = {"RZ5KTest.ini.backup", "RZ5KTest.ini.orig01", "RZ5KTest.ini.Xy12Z9",
                                              ".~RZ5KTest.ini.saving-Dir123", ".~RZ5KTest.ini.saving-Lnk123",
                                              ".~Other.ini.saving-Xy12Z9", "RZ5KTest.ini"};
  for (const std::string& name : keptFiles) {
    if (name == ".~RZ5KTest.ini.saving-Dir123") fs::create_directory(folder / name);
    else if (name == ".~RZ5KTest.ini.saving-Lnk123") fs::create_symlink(folder / "RZ5KTest.ini.backup", folder / name);
    else if (name != "RZ5KTest.ini") std::ofstream(folder / name) << "the user's";
  }
  ASSERT_TRUE(PrepareProgramFolder({folder.string(), data}));
  EXPECT_FALSE(fs::exists(folder / ".~RZ5KTest.ini.saving-Xy12Z9"));
  EXPECT_FALSE(fs::exists(folder / ".~IUT_Ctl.dat.saving-Xy12Z9"));
  for (const std::string& name : keptFiles) EXPECT_TRUE(fs::exists(fs::symlink_status(folder / name))) << name;
}

// What a start's instance check gives in this process: the lock's path, or the box that refused the start.
std::string InstanceCheck() {
  std::string refusal;
  Toolbox37::hooks::MsgBoxHandler old = Toolbox37::hooks::SetMsgBoxHandler(
      [&refusal](const Toolbox37::hooks::MsgBoxRequest& box) {
        refusal = box.Text;
        return Toolbox37::hooks::mrOK;
      });
  std::string answer;
  try {
    CheckPrevInstance("RZ-5000 Tester");
    answer = "locked " + InstanceLockPath();
  } catch (const ProcessEnded&) {
    answer = "refused: " + refusal;
  }
  Toolbox37::hooks::SetMsgBoxHandler(old);
  return answer;
}

// Without a usable runtime folder (another user holds the one Qt would make in the shared temporary folder) each
// user's tester locks in a place of its user's own, so one user's tester never keeps another's from starting.
TEST(InstanceLock, TwoUsersWithoutRuntimeFolderHoldOneLockEach) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a plain user's tester beside its own";
  ShellTestGuard guard;
  OpenFolder base;
  const fs::path shared = fs::path(base.Path()) / "tmp";
  Folder(shared, 01777, 0);
  Folder(shared / "runtime-root", 0700, kNobody);  // planted: Qt gives no runtime folder
  Folder(shared / "runtime-nobody", 0700, 0);
  Folder(fs::path(base.Path()) / "root-home", 0700, 0);
  Folder(fs::path(base.Path()) / "nobody-home", 0700, kNobody);
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
  ScopedEnv tmp("TMPDIR", shared.string());
  ScopedEnv home("HOME", base.Path() + "/root-home");

  const std::string root = InstanceCheck();
  EXPECT_EQ(root, "locked " + base.Path() + "/root-home/.cache/RZ5KTest/RZ5KTest.lock");
  const std::string user = testutil::RunUnprivileged([&] {
    setenv("HOME", (base.Path() + "/nobody-home").c_str(), 1);
    return InstanceCheck();
  });
  EXPECT_EQ(user, "locked " + base.Path() + "/nobody-home/.cache/RZ5KTest/RZ5KTest.lock");
  EXPECT_FALSE(fs::exists(shared / "RZ5KTest.lock"));
  struct stat st {};
  ASSERT_EQ(::stat((base.Path() + "/root-home/.cache/RZ5KTest").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ReleaseInstanceLock();
}

// A lock whose process ended never blocks a start, in the runtime folder and in the fallback alike; a fallback that
// is not the user's own refuses the start with the reason.
TEST(InstanceLock, ALockOfAnEndedProcessIsTakenOverAndAForeignFallbackIsRefused) {
  ShellTestGuard guard;
  QTemporaryDir home;
  // A temporary folder where the runtime folder Qt would make is a file: Qt gives none.
  QTemporaryDir blocked;
  std::ofstream(blocked.path().toStdString() + "/runtime-" + ::getpwuid(::geteuid())->pw_name) << "";
  for (bool fallback : {false, true}) {
    SCOPED_TRACE(fallback ? "fallback" : "runtime folder");
    ScopedEnv runtime("XDG_RUNTIME_DIR", fallback ? std::nullopt : std::optional<std::string>(guard.RuntimeDir()));
    ScopedEnv tmp("TMPDIR", fallback ? std::optional<std::string>(blocked.path().toStdString()) : std::nullopt);
    ScopedEnv homeVariable("HOME", home.path().toStdString());
    ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    std::string why;
    const std::string folder = InstanceLockFolder(&why);
    ASSERT_FALSE(folder.empty()) << why;
    std::ofstream(folder + "/RZ5KTest.lock") << ended << "\nRZ5KTest\n" << QSysInfo::machineHostName().toStdString()
                                             << "\n";
    EXPECT_EQ(InstanceCheck(), "locked " + folder + "/RZ5KTest.lock");
    ReleaseInstanceLock();
  }
  // The fallback's folder in the cache is a link, not the user's own folder: no lock, the start refused.
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmp("TMPDIR", blocked.path().toStdString());
  QTemporaryDir other;
  ScopedEnv cache("XDG_CACHE_HOME", home.path().toStdString() + "/linked-cache");
  fs::create_directories(home.path().toStdString() + "/linked-cache");
  fs::create_directory_symlink(other.path().toStdString(), home.path().toStdString() + "/linked-cache/RZ5KTest");
  EXPECT_EQ(InstanceCheck(), "refused: The instance lock could not be set up!\n\n" + home.path().toStdString() +
                                 "/linked-cache/RZ5KTest: not a folder");
}

}  // namespace
}  // namespace RZ5KTest
