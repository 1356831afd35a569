// Writes confined to a folder: a file is replaced or created only inside the folder the writer opened, links followed
// only while they stay inside, judged at the write; what lies outside is never touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/ConfinedFolder.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/tests/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;
using filetest::FolderEntries;
using filetest::ReadBytes;
using filetest::TempDir;
using filetest::WriteBytes;
using Toolbox37::detail::ConfinedFolder;
using Toolbox37::testsupport::ErrorOf;

// A folder of the writer's and a file outside it that nothing may change.
struct Confined {
  // The order matters: the directories must exist before the outside file is written and before
  // the folder is opened. "outside" is a sibling of "folder", so a link in the folder's top level
  // reaches it with one ".." and a link in "kept" needs two.
  Confined() {
    fs::create_directory(base / "folder");
    fs::create_directory(base / "folder/kept");
    fs::create_directory(base / "outside");
    WriteBytes(Outside(), "outside");
    folder = ConfinedFolder::Open(Folder());
  }
  std::string Folder() const { return base / "folder"; }
  std::string In(const std::string& name) const { return Folder() + "/" + name; }
  std::string Outside() const { return base / "outside/victim.txt"; }

  // Members are destroyed in reverse order, so the opened folder is released before the temporary
  // directory that holds it.
  TempDir base;
  std::shared_ptr<const ConfinedFolder> folder;
};

struct WriteCase {
  const char* what;
  std::function<void(Confined&)> make;
  const char* path;     // relative to the folder; "" for the outside file itself
  int32_t error;        // 0: written
  const char* landsIn;  // where the bytes land when written (relative to the folder)
};

TEST(ConfinedFolder, SavesInsideAndNeverThroughALinkThatLeadsOut) {
  // Each row prepares its own links and files, then saves to one path. The expected error is
  // either 0, with the file that must then hold the new bytes, or the number that must come back
  // with nothing changed outside.
  const std::vector<WriteCase> cases = {
      {"a new file", [](Confined&) {}, "a.ini", 0, "a.ini"},
      {"a file replaced", [](Confined& c) { WriteBytes(c.In("a.ini"), "old"); }, "a.ini", 0, "a.ini"},
      {"a link inside followed",
       [](Confined& c) {
         WriteBytes(c.In("kept/a.ini"), "old");
         // A relative target is resolved from the directory that holds the link, so this leads to
         // folder/kept/a.ini.
         fs::create_symlink("kept/a.ini", c.In("a.ini"));
       },
       "a.ini", 0, "kept/a.ini"},
      {"an absolute link by the folder's own path followed",
       [](Confined& c) {
         WriteBytes(c.In("kept/a.ini"), "old");
         // The target is absolute but still lies under the folder's own path, so being absolute is
         // no reason to refuse a link; where it ends decides.
         fs::create_symlink(c.In("kept/a.ini"), c.In("a.ini"));
       },
       "a.ini", 0, "kept/a.ini"},
      {"a linked subfolder inside followed", [](Confined& c) { fs::create_directory_symlink("kept", c.In("sub")); },
       "sub/a.ini", 0, "kept/a.ini"},
      {"a relative link out", [](Confined& c) { fs::create_symlink("../outside/victim.txt", c.In("a.ini")); }, "a.ini",
       Toolbox37::errPathFileAccess, ""},
      {"an absolute link out", [](Confined& c) { fs::create_symlink(c.Outside(), c.In("a.ini")); }, "a.ini",
       Toolbox37::errPathFileAccess, ""},
      {"a link inside that goes on out",
       [](Confined& c) {
         // The path goes a.ini, then kept/hop, then ../../outside/victim.txt. The first step stays
         // inside, so looking only at the first link's target would let the write escape; every
         // further link has to be judged too.
         fs::create_symlink("../../outside/victim.txt", c.In("kept/hop"));
         fs::create_symlink("kept/hop", c.In("a.ini"));
       },
       "a.ini", Toolbox37::errPathFileAccess, ""},
      {"a subfolder that is a link out",
       [](Confined& c) { fs::create_directory_symlink(c.base / "outside", c.In("Reports")); }, "Reports/victim.txt",
       Toolbox37::errPathFileAccess, ""},
      {"a name that climbs out", [](Confined&) {}, "kept/../../outside/victim.txt", Toolbox37::errPathFileAccess, ""},
      {"a path outside the folder", [](Confined&) {}, "", Toolbox37::errPathFileAccess, ""},
      {"a read-only file",
       [](Confined& c) {
         // Renaming a new file over an old one needs write permission on the directory, not on the
         // file. The expected refusal therefore requires the old file's own mode to count as well.
         WriteBytes(c.In("a.ini"), "old");
         ::chmod(c.In("a.ini").c_str(), 0444);
       },
       "a.ini", Toolbox37::errPermissionDenied, ""},
      {"a folder in the way", [](Confined& c) { fs::create_directory(c.In("a.ini")); }, "a.ini",
       Toolbox37::errPathFileAccess, ""},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh set of directories for each row keeps the links and files of one case from deciding
    // the next.
    Confined confined;
    // The folder is dereferenced below, so a null one must stop the test here.
    ASSERT_TRUE(confined.folder);
    c.make(confined);
    // An empty path selects the outside file by its full name. The climbing name becomes
    // folder/kept/../../outside/victim.txt, which leads to the same existing file, so it is
    // refused for its place and not for being absent.
    const std::string path = *c.path ? confined.In(c.path) : confined.Outside();
    const Toolbox37::Error error = ErrorOf([&] { confined.folder->SaveFile(path, "new", "Save"); });
    EXPECT_EQ(error.Number(), c.error) << error.Description();
    if (c.error == 0) {
      EXPECT_EQ(ReadBytes(confined.In(c.landsIn)), "new");
    }
    // Two checks are needed outside: the contents show an overwrite of the victim, the listing
    // shows an added or removed file. Both run for successful saves too.
    EXPECT_EQ(ReadBytes(confined.Outside()), "outside");
    EXPECT_EQ(FolderEntries(confined.base / "outside"), std::vector<std::string>{"victim.txt"});
    // Whether the save succeeded or failed, no temporary for a.ini may stay behind in the folder.
    for (const std::string& name : FolderEntries(confined.Folder()))
      EXPECT_FALSE(ConfinedFolder::IsSaveTemporaryName(name, "a.ini")) << name;
    // Only the rows where a.ini itself is the link qualify. The linked subfolder also lands in
    // kept/a.ini, but its path is sub/a.ini and no a.ini link exists there.
    if (std::string(c.landsIn) == "kept/a.ini" && std::string(c.path) == "a.ini") {
      EXPECT_TRUE(fs::is_symlink(confined.In("a.ini")));  // the link stays, its file inside was replaced
    }
  }
}

// A replaced file keeps its permissions, and the folder's entry is a new file (the old one is never written in).
TEST(ConfinedFolder, AReplacedFileKeepsItsModeAndIsANewFile) {
  Confined c;
  WriteBytes(c.In("a.ini"), "old");
  ::chmod(c.In("a.ini").c_str(), 0640);
  // The hard link is a second name for the same file. Writing into the old file would show "new"
  // through it, while putting a new file under the name a.ini leaves "old" here.
  fs::create_hard_link(c.In("a.ini"), c.base / "outside/hard.txt");
  c.folder->SaveFile(c.In("a.ini"), "new", "Save");
  EXPECT_EQ(ReadBytes(c.In("a.ini")), "new");
  EXPECT_EQ(ReadBytes(c.base / "outside/hard.txt"), "old");
  struct stat st {};
  ASSERT_EQ(::stat(c.In("a.ini").c_str(), &st), 0);
  // The mask drops the file-type bits and keeps the permission and special bits: 0100640 & 07777
  // is 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The folder is the one opened: a link put in place of the whole folder's name afterwards is not followed.
TEST(ConfinedFolder, WritesGoToTheFolderOpenedEvenWhenItsNameIsSwapped) {
  Confined c;
  // A rename changes only the name, so the directory opened by the fixture is now reached as
  // "moved". The old name then becomes a link to the outside directory.
  fs::rename(c.Folder(), c.base / "moved");
  fs::create_directory_symlink(c.base / "outside", c.Folder());
  // By name this path now leads to outside/victim.txt. Resolving it afresh from the root would
  // overwrite the victim; resolving it from the opened directory creates moved/victim.txt.
  c.folder->SaveFile(c.In("victim.txt"), "new", "Save");
  EXPECT_EQ(ReadBytes(c.Outside()), "outside");
  EXPECT_EQ(ReadBytes(c.base / "moved/victim.txt"), "new");
}

// Creation never replaces: a taken name gives errFileAlreadyExists, and a path that leaves the
// folder gives errPathFileAccess. The existing report must survive the refused second attempt
// unchanged.
TEST(ConfinedFolder, CreatesOnlyNewFilesInside) {
  Confined c;
  c.folder->CreateNewFile(c.In("kept/report.txt"), "report", "Save");
  EXPECT_EQ(ReadBytes(c.In("kept/report.txt")), "report");
  EXPECT_EQ(ErrorOf([&] { c.folder->CreateNewFile(c.In("kept/report.txt"), "again", "Save"); }).Number(),
            Toolbox37::errFileAlreadyExists);
  EXPECT_EQ(ReadBytes(c.In("kept/report.txt")), "report");
  // The link's target does not exist, yet the name itself is taken. Following the link instead
  // would create outside/new.txt.
  fs::create_symlink("../outside/new.txt", c.In("dangling.txt"));
  EXPECT_EQ(ErrorOf([&] { c.folder->CreateNewFile(c.In("dangling.txt"), "x", "Save"); }).Number(),
            Toolbox37::errFileAlreadyExists);
  // Here the link is in the directory part, so the path has already left the folder before the new
  // name is reached, hence the other error number.
  fs::create_directory_symlink("../outside", c.In("Reports"));
  EXPECT_EQ(ErrorOf([&] { c.folder->CreateNewFile(c.In("Reports/new.txt"), "x", "Save"); }).Number(),
            Toolbox37::errPathFileAccess);
  EXPECT_EQ(FolderEntries(c.base / "outside"), std::vector<std::string>{"victim.txt"});
}

// An INI file confined to its folder saves through it; without the folder it follows links as before.
TEST(ConfinedFolder, AnIniFileSavesWithinItsFolderWhenToldTo) {
  Confined c;
  // The INI file's name is a link to the outside file, so the same Save call must fail while
  // confined and reach that file once it is not.
  fs::create_symlink(c.Outside(), c.In("a.ini"));
  Toolbox37::clsUtil_IniFile ini;
  // With this setting the failed save is read back through LastError below instead of being caught
  // as an exception.
  ini.ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
  ini.File(c.In("a.ini"));
  ini.Load();
  ini.PutValue("S", "K", "v");
  Toolbox37::detail::SaveWithin(ini, c.folder);
  ini.Save();
  EXPECT_EQ(ini.LastError(Toolbox37::ucErrSource_).ToString(), "clsUtil_IniFile.Save_");
  EXPECT_EQ(ReadBytes(c.Outside()), "outside");
  // A null folder lifts the confinement. The error of the first save is then cleared so that it
  // does not linger into the second.
  Toolbox37::detail::SaveWithin(ini, nullptr);
  ini.ClearError();
  ini.Save();
  // The line already in the target is kept and the new section follows it, with a space after the
  // equals sign and CRLF line ends.
  EXPECT_EQ(ReadBytes(c.Outside()), "outside\r\n[S]\r\nK= v\r\n");
}

TEST(ConfinedFolder, TellsItsTemporaryNamesFromOthers) {
  struct NameCase {
    const char* name;
    bool temporary;
  };
  for (const NameCase& n : std::vector<NameCase>{{".~a.ini.saving-Ab12Z9", true},
                                                 {".~a.ini.saving-Ab12Z", false},
                                                 {".~a.ini.saving-Ab12Z99", false},
                                                 {".~a.ini.saving-Ab_2Z9", false},
                                                 {"a.ini.Ab12Z9", false},
                                                 {"a.ini.backup", false},
                                                 {".~b.ini.saving-Ab12Z9", false}})
    EXPECT_EQ(ConfinedFolder::IsSaveTemporaryName(n.name, "a.ini"), n.temporary) << n.name;
}

}  // namespace
