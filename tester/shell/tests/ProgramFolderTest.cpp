// The program folder: which folder the tester keeps its files in (RZ5KTEST_APP_DIR, an installed tester's per-user
// folder, the executable's folder), and the per-user folder's set-up from the installation's data folder at the first
// start, whole or not at all.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tester/shell/ProgramFolder.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Hooks.h"

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;
using testsupport::EndStatusOf;
using testsupport::ReadWholeFile;
using testsupport::ScopedEnv;
using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

// An installation in a temporary prefix: bin/ for the program, the data folder with the installed files (read-only,
// as installed, with the access file beside them).
class Installation {
 public:
  Installation() {
    fs::create_directories(Bin());
    fs::create_directories(Data());
    for (const char* name : kInstalledProgramFiles) Install(name, std::string("installed ") + name + "\r\n");
    Install("access.ini", "[Access]\r\n");
  }
  std::string Prefix() const { return prefix_.path().toStdString(); }
  std::string Bin() const { return Prefix() + "/bin"; }
  std::string Data() const { return Prefix() + "/share/RZ5KTest"; }
  void Install(const std::string& name, const std::string& text) const {
    const fs::path path = fs::path(Data()) / name;
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }

 private:
  QTemporaryDir prefix_;
};

// Every entry of a folder, by name.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProgramFolder, InstalledDataFolderIsBesideTheProgramsFolder) {
  EXPECT_EQ(InstalledDataPath("/opt/rz5k/bin"), "/opt/rz5k/share/RZ5KTest");
  EXPECT_EQ(InstalledDataPath("/opt/rz5k/bin/"), "/opt/rz5k/share/RZ5KTest");
}

TEST(ProgramFolder, PerUserFolderIsInTheUsersDataFolder) {
  QTemporaryDir home;
  ScopedEnv homeVariable("HOME", home.path().toStdString());
  {
    ScopedEnv data("XDG_DATA_HOME", home.path().toStdString() + "/data");
    EXPECT_EQ(PerUserProgramFolder(), home.path().toStdString() + "/data/RZ5KTest");
  }
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(PerUserProgramFolder(), home.path().toStdString() + "/.local/share/RZ5KTest");
}

TEST(ProgramFolder, ChoiceFollowsTheVariableTheInstallationAndTheBuildTree) {
  Installation installed;
  QTemporaryDir buildTree;  // a build tree: the program without an installation's data folder
  const std::string buildBin = buildTree.path().toStdString() + "/bin";
  fs::create_directories(buildBin);
  Installation withoutIni;  // a data folder that lacks the installation's INI file is no installation's
  fs::remove(fs::path(withoutIni.Data()) / "RZ5KTest.ini");

  struct Case {
    const char* what;
    std::string appDir, executableFolder, folder, installedData;
  };
  const Case cases[] = {
      {"the variable, over an installation", "/srv/station//", installed.Bin(), "/srv/station", ""},
      {"the variable, over a build tree", "/srv/station", buildBin, "/srv/station", ""},
      {"installed: the per-user folder", "", installed.Bin(), PerUserProgramFolder(), installed.Data()},
      {"a build tree: the program's folder", "", buildBin, buildBin, ""},
      {"no installed INI file: the program's folder", "", withoutIni.Bin(), withoutIni.Bin(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramFolderChoice choice = ChooseProgramFolder(c.appDir, c.executableFolder);
    EXPECT_EQ(choice.folder, c.folder);
    EXPECT_EQ(choice.installedDataFolder, c.installedData);
  }
}

TEST(ProgramFolder, SetUpCopiesTheInstalledFilesOnceWritableAndWithoutTheAccessFile) {
  Installation installed;
  QTemporaryDir home;
  const fs::path folder = fs::path(home.path().toStdString()) / ".local/share/RZ5KTest";  // parents made too

  ASSERT_EQ(SetUpProgramFolder(folder.string(), installed.Data()), "");
  std::vector<std::string> expected(std::begin(kInstalledProgramFiles), std::end(kInstalledProgramFiles));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(folder), expected);
  for (const char* name : kInstalledProgramFiles) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadWholeFile(folder / name), ReadWholeFile(fs::path(installed.Data()) / name));
    EXPECT_NE(fs::status(folder / name).permissions() & fs::perms::owner_write, fs::perms::none);
  }
  EXPECT_EQ(Entries(folder.parent_path()), std::vector<std::string>{"RZ5KTest"}) << "a set-up folder stayed";

  // Later starts use the folder as it is: the operator's settings and the acknowledged flag stay.
  std::ofstream(folder / "RZ5KTest.ini", std::ios::binary) << "[Settings]\r\nDealerName=Mine\r\n";
  fs::rename(folder / "FirstRun.Flg", folder / "FirstRun~.Flg");
  ASSERT_EQ(SetUpProgramFolder(folder.string(), installed.Data()), "");
  EXPECT_EQ(ReadWholeFile(folder / "RZ5KTest.ini"), "[Settings]\r\nDealerName=Mine\r\n");
  EXPECT_FALSE(fs::exists(folder / "FirstRun.Flg"));
}

TEST(ProgramFolder, FailedSetUpLeavesNothingAndTheNextStartSetsUpWhole) {
  Installation installed;
  QTemporaryDir home;
  const fs::path folder = fs::path(home.path().toStdString()) / "RZ5KTest";
  fs::remove(fs::path(installed.Data()) / "IUT_Rlb.dat");

  const std::string failure = SetUpProgramFolder(folder.string(), installed.Data());
  EXPECT_NE(failure.find(installed.Data() + "/IUT_Rlb.dat: "), std::string::npos) << failure;
  EXPECT_TRUE(Entries(home.path().toStdString()).empty()) << "a part of the folder stayed";

  installed.Install("IUT_Rlb.dat", "installed again\r\n");
  ASSERT_EQ(SetUpProgramFolder(folder.string(), installed.Data()), "");
  EXPECT_EQ(ReadWholeFile(folder / "IUT_Rlb.dat"), "installed again\r\n");
  EXPECT_EQ(Entries(folder).size(), std::size(kInstalledProgramFiles));

  // A user data folder that cannot be made (a file stands in its way) is named.
  std::ofstream(home.path().toStdString() + "/blocked") << "";
  const std::string blocked = SetUpProgramFolder(home.path().toStdString() + "/blocked/RZ5KTest", installed.Data());
  EXPECT_EQ(blocked.rfind(home.path().toStdString() + "/blocked: ", 0), 0u) << blocked;
}

TEST(ProgramFolder, PrepareReportsAFailedSetUpAndEndsWithStatusOne) {
  ShellTestGuard guard;
  Installation installed;
  QTemporaryDir home;
  const std::string folder = home.path().toStdString() + "/RZ5KTest";

  // Not an installed tester's per-user folder: nothing to set up, nothing made.
  EXPECT_TRUE(PrepareProgramFolder({folder, ""}));
  EXPECT_FALSE(fs::exists(folder));

  fs::remove(fs::path(installed.Data()) / "RZ5KTest.ini");
  ScriptedOperator op;
  op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
  EXPECT_EQ(EndStatusOf([&] { PrepareProgramFolder({folder, installed.Data()}); }), kExitRefused);
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_EQ(op.Transcript()[0].rfind("box RZ-5000 Tester: The program folder could not be set up!\n\n" + folder +
                                         "\n\n" + installed.Data() + "/RZ5KTest.ini: ",
                                     0),
            0u)
      << op.Transcript()[0];
  EXPECT_FALSE(fs::exists(folder));

  installed.Install("RZ5KTest.ini", "[Settings]\r\n");
  EXPECT_TRUE(PrepareProgramFolder({folder, installed.Data()}));
  EXPECT_EQ(ReadWholeFile(folder + "/RZ5KTest.ini"), "[Settings]\r\n");
}

}  // namespace
}  // namespace RZ5KTest
