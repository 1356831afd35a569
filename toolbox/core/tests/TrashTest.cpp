// The trash of a file on a mount other than the data folder's: a trash folder there is used only when it is the
// user's own (real folders, no link followed, owned by the user, the user's folder made private); otherwise nothing
// is moved and the reason is given. The mount is a tmpfs of its own in a private mount namespace (a child process
// as root), else a mount already present on another device than the test's data folder (/dev/shm).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "Unprivileged.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil__File.h"

namespace Toolbox37 {
namespace {

using filetest::ReadBytes;
using filetest::TempDir;
using filetest::WriteBytes;

constexpr uid_t kOtherUser = 65534;  // "nobody"

// Where a case works: the mount's top folder, an attacker's folder on the mount and a folder of the user's home.
struct Places {
  std::string top, attacker, home, uid;
};

// How a case sets up the mount before the report file there is deleted, and what must come of it: the error
// number, the trash folder (below the top) that holds the file ("" none: the file stays), and a part of the reason.
struct Case {
  const char* name;
  bool anotherUser;  // needs root: folders are given to another user
  std::function<void(const Places&)> prepare;
  int32_t code;
  std::string trash;
  const char* reason;
};

// What a case could not set up (the cases run in a child process, which reports it).
std::string& SetUpFailures() {
  static std::string failures;
  return failures;
}
void Folder(const std::string& path, mode_t mode, uid_t owner = ::geteuid()) {
  if (::mkdir(path.c_str(), 0700) != 0 || ::chmod(path.c_str(), mode) != 0 ||
      (owner != ::geteuid() && ::chown(path.c_str(), owner, owner) != 0))
    SetUpFailures() += path + " ";
}
void Link(const std::string& target, const std::string& path) {
  if (::symlink(target.c_str(), path.c_str()) != 0) SetUpFailures() += path + " ";
}
void TrashFolders(const std::string& trash, mode_t mode, uid_t owner = ::geteuid()) {
  Folder(trash, mode, owner);
  Folder(trash + "/files", 0700, owner);
  Folder(trash + "/info", 0700, owner);
}

std::string Entries(const std::string& path) {
  std::string text;
  for (const std::string& name : filetest::FolderEntries(path)) text += name + " ";
  return text;
}

// The info file's lines up to its date, on one line.
std::string OneLine(std::string text) {
  text = text.substr(0, text.find("\nDeletionDate="));
  std::replace(text.begin(), text.end(), '\n', '|');
  return text;
}

// One case, on a mount whose top folder is given: what came of it, one "key=value" a line.
std::string RunCase(const Case& c, const std::string& top, const std::string& tmp) {
  const std::string work = top + "/work";
  Places at{top, work + "/attacker", tmp + "/home", std::to_string(::getuid())};
  Folder(work, 0755);
  Folder(work + "/reports", 0700);
  Folder(at.attacker, 01777);
  std::filesystem::remove_all(at.home);
  Folder(at.home, 0700);
  WriteBytes(work + "/reports/rep.txt", "report");
  SetUpFailures().clear();
  c.prepare(at);
  std::string why;
  const int32_t code = detail::MoveNativeFileToTrash(work + "/reports/rep.txt", &why);
  std::ostringstream out;
  out << "code=" << code << "\nstays=" << ReadBytes(work + "/reports/rep.txt") << "\nattacker=" << Entries(at.attacker)
      << "\nhome=" << Entries(at.home) << "\nreason=" << why << "\nsetup=" << SetUpFailures() << "\n";
  if (!c.trash.empty()) {
    struct stat st {};
    ::lstat((top + "/" + c.trash).c_str(), &st);
    out << "moved=" << ReadBytes(top + "/" + c.trash + "/files/rep.txt") << "\nmode=" << std::oct << (st.st_mode & 07777)
        << std::dec << "\ninfo=" << OneLine(ReadBytes(top + "/" + c.trash + "/info/rep.txt.trashinfo")) << "\n";
  }
  return out.str();
}

// Runs the cases in a child process, each on a fresh tmpfs in the child's own mount namespace (ownMount), or on
// /dev/shm; the answer is each case's outcome after a line "case <name>", or "skip: <why>".
std::string RunOnAnotherMount(const std::vector<Case>& cases, const std::string& tmp, bool ownMount) {
  return testutil::RunInChild(
      [&]() -> std::string {
        const std::string data = tmp + "/data";
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        std::string top = "/dev/shm";
        // What a case makes at the top of /dev/shm (where nothing of the user's may be touched).
        const std::vector<std::string> made = {".Trash", ".Trash-" + std::to_string(::getuid()), "work"};
        if (ownMount) {
          if (::unshare(CLONE_NEWNS) != 0) return std::string("skip: no mount namespace (") + std::strerror(errno) + ")";
          if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("skip: mounts not private (") + std::strerror(errno) + ")";
          top = tmp + "/mount";
          ::mkdir(top.c_str(), 0755);
        } else {
          // One test at a time works at the top of /dev/shm.
          const int shared = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          if (shared < 0 || ::flock(shared, LOCK_EX) != 0) return "skip: /dev/shm cannot be locked";
          struct stat shm {}, home {};
          if (::stat(top.c_str(), &shm) != 0 || ::stat(tmp.c_str(), &home) != 0 || shm.st_dev == home.st_dev)
            return "skip: /dev/shm is no mount of its own";
          for (const std::string& name : made)
            if (::access((top + "/" + name).c_str(), F_OK) == 0) return "skip: /dev/shm/" + name + " exists already";
        }
        std::string answer;
        for (const Case& c : cases) {
          if (ownMount && ::mount("tmpfs", top.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0)
            return std::string("skip: no tmpfs (") + std::strerror(errno) + ")";
          answer += std::string("case ") + c.name + "\n" + RunCase(c, top, tmp);
          if (ownMount) {
            ::umount2(top.c_str(), MNT_DETACH);
          } else {
            std::error_code ec;
            for (const std::string& name : made)
              std::filesystem::remove_all(top + "/" + name, ec);
          }
        }
        return answer;
      },
      testutil::ChildLimits{false, 120, 0});
}

// Each case's outcome by name, as key and value.
std::map<std::string, std::map<std::string, std::string>> Outcomes(const std::string& answer) {
  std::map<std::string, std::map<std::string, std::string>> outcomes;
  std::istringstream in(answer);
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.rfind("case ", 0) == 0) name = line.substr(5);
    else if (const size_t eq = line.find('='); eq != std::string::npos) outcomes[name][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return outcomes;
}

void RunAndCheck(const std::vector<Case>& cases) {
  TempDir tmp;
  std::string answer = RunOnAnotherMount(cases, tmp.Path(), ::geteuid() == 0);
  if (answer.rfind("skip: ", 0) == 0) {
    const std::string noNamespace = answer;
    answer = RunOnAnotherMount(cases, tmp.Path(), false);
    if (answer.rfind("skip: ", 0) == 0) GTEST_SKIP() << noNamespace << "; " << answer;
  }
  ASSERT_EQ(answer.rfind("child failed", 0), std::string::npos) << answer;
  const auto outcomes = Outcomes(answer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(outcomes.count(c.name), 1u) << answer;
    const auto& got = outcomes.at(c.name);
    EXPECT_EQ(got.at("setup"), "") << "could not be set up";
    EXPECT_EQ(got.at("code"), std::to_string(c.code));
    EXPECT_EQ(got.at("attacker"), "") << "something went into the other user's folder";
    EXPECT_EQ(got.at("home"), "") << "something went into the user's home";
    if (c.trash.empty()) {
      EXPECT_EQ(got.at("stays"), "report") << "the file did not stay";
      EXPECT_NE(got.at("reason").find(c.reason), std::string::npos) << got.at("reason");
      EXPECT_EQ(got.at("reason").rfind("There is no trash of your own for this file, so it stays where it is: ", 0), 0u);
    } else {
      EXPECT_EQ(got.at("stays"), "");
      EXPECT_EQ(got.at("moved"), "report");
      EXPECT_EQ(got.at("mode"), "700");
      EXPECT_EQ(got.at("info"), "[Trash Info]|Path=work/reports/rep.txt");
      EXPECT_EQ(got.at("reason"), "");
    }
  }
}

TEST(TrashOnAnotherMount, OnlyTheUsersOwnRealFoldersTakeTheFile) {
  const std::string own = ".Trash-" + std::to_string(::getuid()), shared = ".Trash/" + std::to_string(::getuid());
  RunAndCheck({
      {"no trash yet: made private", false, [](const Places&) {}, 0, own, ""},
      {"the user's trash open to all: made private", false,
       [](const Places& p) { TrashFolders(p.top + "/.Trash-" + p.uid, 0777); }, 0, own, ""},
      {"files a link to another folder", false,
       [](const Places& p) {
         Folder(p.top + "/.Trash-" + p.uid, 0700);
         Folder(p.top + "/.Trash-" + p.uid + "/info", 0700);
         Link(p.attacker, p.top + "/.Trash-" + p.uid + "/files");
       },
       errPathFileAccess, "", "/files is a link"},
      {"info a link into the home", false,
       [](const Places& p) {
         Folder(p.top + "/.Trash-" + p.uid, 0700);
         Folder(p.top + "/.Trash-" + p.uid + "/files", 0700);
         Link(p.home, p.top + "/.Trash-" + p.uid + "/info");
       },
       errPathFileAccess, "", "/info is a link"},
      {"the user's trash a link", false, [](const Places& p) { Link(p.attacker, p.top + "/.Trash-" + p.uid); },
       errPathFileAccess, "", "is a link"},
      {"the shared trash with its sticky bit", false, [](const Places& p) { Folder(p.top + "/.Trash", 01777); }, 0,
       shared, ""},
      {"the shared trash without the sticky bit", false, [](const Places& p) { Folder(p.top + "/.Trash", 0777); }, 0,
       own, ""},
      {"the shared trash a link", false, [](const Places& p) { Link(p.attacker, p.top + "/.Trash"); }, 0, own, ""},
  });
}

TEST(TrashOnAnotherMount, AFolderOfAnotherUserIsNeverUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders to another user";
  RunAndCheck({
      {"the user's trash owned by another user", true,
       [](const Places& p) { TrashFolders(p.top + "/.Trash-" + p.uid, 0777, kOtherUser); }, errPathFileAccess, "",
       ".Trash-0 belongs to another user (user ID 65534)"},
      {"its files folder owned by another user", true,
       [](const Places& p) {
         TrashFolders(p.top + "/.Trash-" + p.uid, 0700);
         if (::chown((p.top + "/.Trash-" + p.uid + "/files").c_str(), kOtherUser, kOtherUser) != 0)
           SetUpFailures() += "files ";
       },
       errPathFileAccess, "", "/files belongs to another user"},
      {"the shared trash's user folder owned by another user", true,
       [](const Places& p) {
         Folder(p.top + "/.Trash", 01777);
         TrashFolders(p.top + "/.Trash/" + p.uid, 0700, kOtherUser);
       },
       0, ".Trash-" + std::to_string(::getuid()), ""},
      {"both owned by another user", true,
       [](const Places& p) {
         Folder(p.top + "/.Trash", 01777);
         TrashFolders(p.top + "/.Trash/" + p.uid, 0700, kOtherUser);
         TrashFolders(p.top + "/.Trash-" + p.uid, 0700, kOtherUser);
       },
       errPathFileAccess, "",
       ".Trash/0 belongs to another user (user ID 65534); "},
  });
}

// The home trash is the user's own real folders as well: with one of them a link (or, as root, another user's), the
// library's Delete moves nothing and its boxes stay as they are, the reason after them; the file stays and nothing
// reaches the other folder.
TEST(HomeTrash, AFolderNotTheUsersOwnTakesNothingAndTheReasonFollowsTheBoxes) {
  struct Row {
    const char* name;
    const char* folder;  // of the trash, "" the trash itself
    bool anotherUser;
    const char* reason;
  };
  for (const Row& row : {Row{"files a link", "/files", false, "/files is a link."},
                         Row{"info a link", "/info", false, "/info is a link."},
                         Row{"the trash a link", "", false, " is a link."},
                         Row{"the trash another user's", "", true, " belongs to another user (user ID 65534)."}}) {
    SCOPED_TRACE(row.name);
    if (row.anotherUser && ::geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << row.name << ": needs root to give a folder to another user\n";
      continue;
    }
    TempDir dir;
    const std::string trash = dir / "data/Trash", elsewhere = dir / "elsewhere";
    const std::string answer = testutil::RunInChild(
        [&]() -> std::string {
          ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
          Folder(dir / "data", 0700);
          Folder(elsewhere, 0700);
          if (std::string(row.folder).empty()) {
            if (row.anotherUser) TrashFolders(trash, 0700, kOtherUser);
            else Link(elsewhere, trash);
          } else {
            TrashFolders(trash, 0700);
            ::rmdir((trash + row.folder).c_str());
            Link(elsewhere, trash + row.folder);
          }
          WriteBytes(dir / "old.txt", "old");
          filetest::BoxRecorder boxes;
          detail::Internal<clsUtil__File>().DeleteFileToRecycleBin(dir / "old.txt");
          std::string seen = SetUpFailures();
          for (const hooks::MsgBoxRequest& box : boxes.boxes) seen += box.Title + ": " + box.Text + "\n";
          return seen;
        },
        testutil::ChildLimits{false, 60, 0});
    EXPECT_EQ(answer, "Unexpected Error - ID: 202028: Could not delete file into recycle bin ( 75 )!\n"
                      "Unexpected Error - ID: 202028: There is no trash of your own for this file, so it stays where "
                      "it is: " + trash + row.folder + std::string(row.reason).substr(std::string(row.folder).size()) +
                      "\n");
    EXPECT_EQ(ReadBytes(dir / "old.txt"), "old");
    EXPECT_EQ(filetest::FolderEntries(elsewhere), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace Toolbox37
