/*
 * Checks the file helpers in two ways: rules on names, paths, mount tables and version numbers run
 * through tables of cases, while copying, deleting and probing work on real files in a temporary
 * folder. Most calls go through the object that Files() returns; a few use static members,
 * separate objects or the native functions in detail. Failures are checked with Raises, as
 * returned numbers, or as message boxes caught by BoxRecorder, which also supplies the user's
 * answers. The current folder, the environment and the clock belong to the whole process, so a
 * test that changes one has to put it back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/core/WallClock.h"

using namespace Toolbox37;
using filetest::BoxRecorder;
using filetest::DialogRecorder;
using filetest::ReadBytes;
using filetest::TempDir;
using filetest::WriteBytes;
using Toolbox37::testsupport::Raises;

namespace {

// The object behind this reference outlives the call and may carry state from one test to the
// next. The clock part of UniqueNames therefore builds its own objects, as each remembers its last
// time.
clsUtil__File& Files() { return detail::Internal<clsUtil__File>(); }

// Replaces the whole mode with 0444. On POSIX systems this stops writing to the file but not
// removing it, since removal depends on the folder's permissions; a helper that spares read-only
// files has to look at the mode itself.
void MakeReadOnly(const std::string& path) {
  ::chmod(path.c_str(), S_IRUSR | S_IRGRP | S_IROTH);
}

// Reads the owner's write bit instead of trying to open the file, so the file is not touched and
// the answer does not depend on who runs the test. If stat fails, the zeroed struct makes the
// answer false.
bool Writable(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return (st.st_mode & S_IWUSR) != 0;
}

// Sets an environment variable for the lifetime of the guard.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may be invalid
    // once the variable changes.
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    // A variable that was set to an empty text is set to empty again; only one that did not exist
    // is removed.
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
  const char* name_;
  // Empty when the variable did not exist before the guard.
  std::optional<std::string> old_;
};

}  // namespace

TEST(FileHelpers, NameRules) {
  struct Case {
    std::string name;
    bool anyName, shortName;
  };
  // The short form allows eight characters, one dot and three more: nine letters, a second dot or
  // a four-letter extension fail it. Either form refuses blanks at the ends, a dot at the start or
  // end, and an empty name. The general limit is 256 characters, so 257 fails.
  const std::vector<Case> names = {
      {"ABCDEFGH.TXT", true, true},   {"ABCDEFGHI.TXT", true, false}, {"A.B.C", true, false},
      {"A.TEXT", true, false},        {"ABCDEFGH", true, true},       {"ABCDEFGHI", true, false},
      {" a.txt", false, false},       {"a.txt ", false, false},       {".profile", false, false},
      {"name.", false, false},        {"", false, false},             {std::string(256, 'a'), true, false},
      {std::string(257, 'a'), false, false},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Files().IsValidFileName(c.name), c.anyName);
    EXPECT_EQ(Files().IsValidFileName(c.name, true), c.shortName);
  }
  for (char bad : std::string("<>:\"/\\|*?")) EXPECT_FALSE(Files().IsValidFileName(std::string("a") + bad + "b")) << bad;

  struct Spec {
    std::string spec;
    bool valid;
  };
  // The whole spec may be 260 characters long: 1 + 200 + 1 + 58 = 260 passes and one more fails. A
  // blank part between slashes is refused, while a blank after the last slash is accepted. The
  // spec must start with a single "/", so relative paths and network names fail.
  const std::vector<Spec> specs = {
      {"/dir/", true},  {"/dir/file.txt", true}, {"//dir", false},       {"dir/file", false},
      {"/", true},      {"/a/ /b", false},       {"/a/b/ ", true},       {"\\\\server\\share\\x", false},
      {"/a/b?", false}, {"/" + std::string(200, 'a') + "/" + std::string(58, 'b'), true},
      {"/" + std::string(200, 'a') + "/" + std::string(59, 'b'), false},
  };
  for (const auto& c : specs) EXPECT_EQ(Files().IsValidFileSpec(c.spec), c.valid) << c.spec;
  // Nine letters before the dot break the short form, although the same name would pass without
  // the flag.
  EXPECT_FALSE(Files().IsValidFileSpec("/dir/ABCDEFGHI.TXT", true));

  struct Rel {
    std::string path;
    bool relative, unc;
  };
  // Leading blanks are skipped before the path is judged. A token such as <AppPath> or a drive
  // letter counts as absolute, and an empty path as relative.
  const std::vector<Rel> rels = {
      {"/etc/x", false, false}, {"  /etc", false, false},        {"<AppPath>x", false, false},
      {"C:\\x", false, false},  {" \\\\srv\\share", false, true}, {"data/x.ini", true, false},
      {"", true, false},
  };
  for (const auto& c : rels) {
    EXPECT_EQ(Files().IsRelativePath(c.path), c.relative) << c.path;
    EXPECT_EQ(Files().IsUNCPath(c.path), c.unc) << c.path;
  }
  for (char c : std::string("<>:\"/\\|")) EXPECT_FALSE(Files().IsValidFileNameLetter(c)) << c;
  // The check of a single letter is wider than the check of a whole name: "*" and "?" pass here,
  // though IsValidFileName refuses both.
  for (char c : std::string("a*?. ")) EXPECT_TRUE(Files().IsValidFileNameLetter(c)) << c;
}

TEST(FileHelpers, NameParts) {
  struct Case {
    std::string path, parent, name, base, ext;
  };
  // After a final "/" the file name is empty, but the base name still comes from the last folder:
  // "/a/b/" gives "" and "b". The extension starts at the last dot, so "file.tar.gz" splits into
  // "file.tar" and "gz". Backslashes do not separate parts, which leaves a network name whole and
  // without a parent.
  const std::vector<Case> cases = {
      {"/a/b/report.txt", "/a/b", "report.txt", "report", "txt"},
      {"/a/b/", "/a", "", "b", ""},
      {"/a", "/", "a", "a", ""},
      {"/", "", "", "", ""},
      {"file.tar.gz", "", "file.tar.gz", "file.tar", "gz"},
      {"dir//x.ini", "dir", "x.ini", "x", "ini"},
      {"\\\\server\\share\\f.txt", "", "\\\\server\\share\\f.txt", "\\\\server\\share\\f", "txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Files().GetParentFolderName(c.path), c.parent);
    EXPECT_EQ(Files().GetFileName(c.path), c.name);
    EXPECT_EQ(Files().GetFileBaseName(c.path), c.base);
    EXPECT_EQ(Files().GetFileExtension(c.path), c.ext);
  }
  EXPECT_EQ(Files().GetFileName("/a/b/ "), "");  // a trailing "/" before blanks
  // Exactly one "/" joins the parts, whether neither, one or both bring their own. An empty folder
  // adds none, so "b" stays relative instead of moving to the root.
  EXPECT_EQ(Files().BuildPath("/a", "b"), "/a/b");
  EXPECT_EQ(Files().BuildPath("/a/", "b"), "/a/b");
  EXPECT_EQ(Files().BuildPath("/a", "/b"), "/a/b");
  EXPECT_EQ(Files().BuildPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(Files().BuildPath("", "b"), "b");
}

TEST(FileHelpers, NetworkNamesHaveNoDriveForm) {
  EXPECT_EQ(Files().UNC2Drive("/data/f.txt"), "/data/f.txt");
  EXPECT_EQ(Files().UNC2Drive("\\\\server\\share\\dir\\f.txt"), "");
  EXPECT_EQ(Files().Drive2UNC("\\\\server\\share"), "\\\\server\\share");
  EXPECT_EQ(Files().Drive2UNC("X:\\dir\\f.txt"), "");
  EXPECT_EQ(Files().Drive2UNC("/mnt/share/f.txt"), "");
  // A digit or nothing in the place of the drive letter raises, whereas a well-formed drive or a
  // "/" path without a network name just gives an empty text.
  for (const char* bad : {"1:\\x", ""})
    EXPECT_TRUE(
        Raises([&] { Files().Drive2UNC(bad); }, 10000, "Utility_System - DriveToUNCSpec$", "Illegal drive-letter!"));
  // Paths built from an unmapped network name create nothing (not even below the current folder).
  TempDir dir;
  const auto cwd = std::filesystem::current_path();
  // Inside an empty folder, a network name wrongly taken for a relative path would leave an entry
  // behind, which the last check would find. EXPECT_NO_THROW catches what is thrown, so the old
  // folder is restored in that case too.
  std::filesystem::current_path(dir.Path());
  for (const char* unc : {"\\\\server\\share\\dir\\", "\\\\server/share/dir/"})
    EXPECT_NO_THROW(Files().CreatePath(unc)) << unc;
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(filetest::FolderEntries(dir.Path()).empty());
}

TEST(FileHelpers, ResolvePathReplacesTheFirstToken) {
  SimpleAppObject app("/opt/Prog", "RZ5KTest", "Tester", 3, 70, 1);
  // Asked for at run time, so that the expected texts follow the system object's answer instead of
  // a fixed path.
  const std::string win = detail::Internal<clsUtil__System>().GetWinDir();
  struct Case {
    std::string in, out;
  };
  // Tokens match in any case, and a "/" is added after the token unless one follows. Blanks at the
  // ends are trimmed only when a token is found: " <apppath>/docs/a.pdf " loses them and "
  // plain/path  " keeps them. An unknown token stays but still gets its "/", so "<FOO>x" becomes
  // "<FOO>/x". A ">" before the "<" makes no token.
  const std::vector<Case> cases = {
      {"<AppPath>file.ini", "/opt/Prog/file.ini"},
      {" <apppath>/docs/a.pdf ", "/opt/Prog/docs/a.pdf"},
      {"<AppPath>", "/opt/Prog/"},
      {"<WINDIR>/x", win + "/x"},
      {"<WinPath>x", win + "/x"},
      {"pre<WINSYSDIR>y", "pre/usr/lib/y"},
      {"<FOO>/x", "<FOO>/x"},
      {"<FOO>x", "<FOO>/x"},
      {"  plain/path  ", "  plain/path  "},
      {"a>b<c", "a>b<c"},
      {"<AppPath>/a<WINDIR>", "/opt/Prog/a<WINDIR>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Files().ResolvePath(&app, c.in), c.out) << c.in;
  // The application object is needed for <AppPath> only; the next line resolves <WINDIR> without
  // one.
  EXPECT_TRUE(Raises([] { Files().ResolvePath(nullptr, "<AppPath>x"); }, errObjectNotSet));
  EXPECT_EQ(Files().ResolvePath(nullptr, "<WINDIR>"), win + "/");
}

TEST(FileHelpers, DuplicateNames) {
  TempDir dir;
  // A free name comes back unchanged; numbering starts at 2 once it is taken.
  EXPECT_EQ(Files().MakeFileNameDuplicate(dir / "new.txt"), dir / "new.txt");
  WriteBytes(dir / "a.txt", "");
  WriteBytes(dir / "a(2).txt", "");
  EXPECT_EQ(Files().MakeFileNameDuplicate(dir / "a.txt"), dir / "a(3).txt");
  // The pattern gives the separator and the number of digits, so 2 is written as "_02". The
  // existing a(2).txt does not count here, because only names of this pattern are tried.
  EXPECT_EQ(Files().MakeFileNameDuplicate(dir / "a.txt", "_00"), dir / "a_02.txt");
  WriteBytes(dir / "report", "");
  EXPECT_EQ(Files().MakeFileNameDuplicate(dir / "report"), dir / "report(2)");
}

TEST(FileHelpers, UniqueNames) {
  struct Case {
    double number;
    std::string name;
  };
  // Digits run from 0 to 9 and then a to z in base 36: 35 is "z" and 36 is "10". Seven digits end
  // at 36^7 - 1 = 78364164095, "zzzzzzz". A fraction is cut off, so 12.9 gives "c".
  for (const auto& c : std::vector<Case>{{1, "1"}, {35, "z"}, {36, "10"}, {78364164095.0, "zzzzzzz"},
                                         {0xBB1E15ED, "1fx2bxp"}, {12.9, "c"}})
    EXPECT_EQ(Files().MakeUniqueFileName(cfia_Mod36Dig7Res1SecBCDT_, c.number), c.name);
  EXPECT_TRUE(Raises([] { Files().MakeUniqueFileName(1); }, 10000, std::nullopt, "Unknown coding-type!"));
  // One value below the range and one just above it, 36^7, which would need an eighth digit.
  for (double bad : {-1.0, 78364164096.0})
    EXPECT_TRUE(Raises([&] { Files().MakeUniqueFileName(0, bad); }, 10000, std::nullopt,
                       "Illegal unique number - Must be in the range 1 to 78.364.164.095!"));

  // From the clock: a second call within the same second waits for the next one (on the virtual clock).
  ScopedClock clock(std::make_shared<VirtualTimeSource>());
  int reads = 0;
  // Counting the readings decides when the second changes: readings one to five say 45 and the
  // sixth says 46. The 0.2 / 86400 adds a fifth of a second as a part of a day, so the time is not
  // on a whole second.
  auto old = clsUtil__File::SetDateTimeSource([&reads] {
    ++reads;
    // 2026-12-15 01:23:45.2 for the first five readings, then the next second.
    return Date(Date::DateSerial(2026, 12, 15) + Date::TimeSerial(1, 23, reads <= 5 ? 45 : 46) + 0.2 / 86400);
  });
  clsUtil__File mine(detail::InternalAccess::Key());
  clsUtil__File other(detail::InternalAccess::Key());
  EXPECT_EQ(mine.MakeUniqueFileName(0), "1fx2bxp");    // packed 0xBB1E15ED, read unsigned
  EXPECT_EQ(other.MakeUniqueFileName(0), "1fx2bxp");   // another object keeps its own last time
  EXPECT_EQ(mine.MakeUniqueFileName(0), "1fx2bxq");    // waited for 01:23:46
  // The sixth reading is the first to show the new second, so the waiting call stopped there
  // without reading again.
  EXPECT_EQ(reads, 6);
  // The source refers to the local counter and would outlive it if it stayed installed.
  clsUtil__File::SetDateTimeSource(old);
}

TEST(FileHelpers, CopyFile) {
  TempDir dir;
  WriteBytes(dir / "src.txt", "new");
  std::filesystem::create_directory(dir / "out");
  const std::string target = dir / "out/src.txt";

  // A target ending in "/" is a folder and the file keeps its name there. Without flags an
  // existing target is an error, as the second copy shows.
  EXPECT_EQ(Files().CopyFile(dir / "src.txt", dir / "out/"), 0);
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_TRUE(Raises([&] { Files().CopyFile(dir / "src.txt", target); }, errFileAlreadyExists));
  EXPECT_TRUE(Raises([&] { Files().CopyFile(dir / "missing.txt", dir / "x.txt"); }, errFileNotFound));
  EXPECT_TRUE(Raises([&] { Files().CopyFile(dir / "src.txt", dir / "nofolder/x.txt"); }, errPathNotFound));

  {  // errors told to the user instead
    BoxRecorder boxes;
    DialogRecorder beeps;
    // With this flag the error is shown and its number returned, so a caller that relies on
    // exceptions alone would miss it.
    EXPECT_EQ(Files().CopyFile(dir / "src.txt", dir / "out/", cprf_ErrorUI_), errFileAlreadyExists);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Title, "Error - Copying File");
    EXPECT_EQ(boxes.boxes[0].Text, "File already exists!           ");
    EXPECT_EQ(boxes.boxes[0].Style, hooks::mbOKOnly | hooks::mbExclamation);
    EXPECT_EQ(beeps.beeps, (std::vector<std::pair<int16_t, int32_t>>{{2, 0}}));
  }
  {  // the overwrite question
    BoxRecorder boxes;
    WriteBytes(target, "old");
    // The answers are used in order: No for the first copy, Yes for the second.
    boxes.answers = {hooks::mrNo, hooks::mrYes};
    // Declining also returns 0, so the result does not tell whether the file was copied; only the
    // contents do.
    EXPECT_EQ(Files().CopyFile(dir / "src.txt", target, cprf_ConfirmOverwriteUI_), 0);
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(Files().CopyFile(dir / "src.txt", dir / "out/", cprf_ConfirmOverwriteUI_), 0);
    EXPECT_EQ(ReadBytes(target), "new");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    // The title follows the form of the target: a full file path gives "Save File", a folder gives
    // "Copy File".
    EXPECT_EQ(boxes.boxes[0].Title, "Save File");
    EXPECT_EQ(boxes.boxes[1].Title, "Copy File");
    EXPECT_EQ(boxes.boxes[0].Text, "File already exists!\n\nOverwrite?");
    EXPECT_EQ(boxes.boxes[0].Style, hooks::mbYesNo | hooks::mbQuestion);
  }
  {  // read-only targets
    BoxRecorder boxes;
    WriteBytes(target, "old");
    MakeReadOnly(target);
    // Leave to overwrite does not cover a read-only target; that takes
    // cprf_AllowOverwriteReadOnly_.
    EXPECT_TRUE(Raises([&] { Files().CopyFile(dir / "src.txt", target, cprf_AllowOverwrite_); }, errPermissionDenied));
    boxes.answers = {hooks::mrNo};
    EXPECT_EQ(Files().CopyFile(dir / "src.txt", target, cprf_AllowOverwriteReadOnly_ | cprf_ConfirmOverwriteUI_), 0);
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_FALSE(Writable(target));  // answering No keeps the read-only state
    EXPECT_EQ(Files().CopyFile(dir / "src.txt", target, cprf_AllowOverwriteReadOnly_), 0);
    EXPECT_EQ(ReadBytes(target), "new");
    // The copy that went through leaves the target writable, so the read-only state is not carried
    // over.
    EXPECT_TRUE(Writable(target));
  }
}

TEST(FileHelpers, FoldersFilesAndProbes) {
  TempDir dir;
  Files().CreatePath(dir / "a/b/c/");
  EXPECT_TRUE(Files().FolderExists(dir / "a/b/c"));
  // The path is built part by part, so x exists although the call ends before y, and no error is
  // raised.
  Files().CreatePath(dir / "a/x//y");
  EXPECT_TRUE(Files().FolderExists(dir / "a/x"));
  EXPECT_FALSE(Files().FolderExists(dir / "a/x/y"));  // stops at the empty part
  WriteBytes(dir / "plain", "x");
  EXPECT_TRUE(Raises([&] { Files().CreatePath(dir / "plain/sub"); }, errFileAlreadyExists));  // a file is in the way
  {  // a relative path: its first folder takes the root's place and is created too
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    Files().CreatePath("rel/x/");
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(Files().FolderExists(dir / "rel/x"));
  }

  EXPECT_TRUE(Files().FileExists(dir / "plain"));
  EXPECT_FALSE(Files().FileExists(dir / "a"));
  EXPECT_FALSE(Files().FolderExists(dir / "plain"));
  // The answer is a folder with a final "/": the file's own folder for a file, the folder itself
  // for a folder, and an empty text when the path does not exist.
  EXPECT_EQ(Files().GetExistingPath(dir / "plain"), dir.Path() + "/");
  EXPECT_EQ(Files().GetExistingPath(dir / "a/b"), dir / "a/b/");
  EXPECT_EQ(Files().GetExistingPath(dir / "a/b/"), dir / "a/b/");
  EXPECT_EQ(Files().GetExistingPath(dir / "nothing"), "");
  EXPECT_EQ(Files().ShortToLongFilename(dir / "plain"), dir / "plain");
  EXPECT_EQ(Files().ShortToLongFilename(dir / "a/nothing"), "");
  // There is no separate short form: an existing path comes back as it is and a missing one gives
  // an empty text.
  EXPECT_EQ(Files().LongToShortFilename(dir / "a/b"), dir / "a/b");
  EXPECT_EQ(Files().LongToShortFilename(dir / "nothing"), "");

  WriteBytes(dir / "ro", "x");
  MakeReadOnly(dir / "ro");
  // A read-only file is left in place without an error, so the caller has to look or pass true to
  // force the removal.
  Files().DeleteFile(dir / "ro");
  EXPECT_TRUE(Files().FileExists(dir / "ro"));
  Files().DeleteFile(dir / "ro", true);
  EXPECT_FALSE(Files().FileExists(dir / "ro"));
  EXPECT_NO_THROW(Files().DeleteFile(dir / "missing"));
  Files().DeleteFile(dir / "a");  // folders are no files
  EXPECT_TRUE(Files().FolderExists(dir / "a"));
  // Made again because the forced delete removed it and the probe table below needs a read-only
  // file.
  WriteBytes(dir / "ro", "x");
  MakeReadOnly(dir / "ro");

  struct Probe {
    std::string path;
    bool read, write;
    int32_t readError, writeError;
  };
  // The -1 means that the error code was left untouched, as a successful probe does not write to
  // it. A folder gives a different error from a path whose parent is missing.
  const std::vector<Probe> probes = {
      {dir / "plain", true, true, -1, -1},
      {dir / "ro", true, false, -1, errPermissionDenied},
      {dir / "a", false, false, errPathFileAccess, errPathFileAccess},
      {dir / "nofolder/f", false, false, errPathNotFound, errPathNotFound},
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(p.path);
    int32_t code = -1;
    EXPECT_EQ(Files().FileReadOK(p.path, &code), p.read);
    EXPECT_EQ(code, p.readError);
    // Reset so that the read probe's error cannot pass for the write probe's.
    code = -1;
    EXPECT_EQ(Files().FileWriteOK(p.path, &code), p.write);
    EXPECT_EQ(code, p.writeError);
  }
  int32_t code = -1;
  // Must come before the write probe, which creates the file and would make this read succeed.
  EXPECT_FALSE(Files().FileReadOK(dir / "new.txt", &code));
  EXPECT_EQ(code, errFileNotFound);
  EXPECT_TRUE(Files().FileWriteOK(dir / "new.txt"));  // creates the empty file
  EXPECT_TRUE(Files().FileExists(dir / "new.txt"));
  EXPECT_EQ(ReadBytes(dir / "new.txt"), "");
}

TEST(FileHelpers, DriveTypeFromTheMountTable) {
  // The mount point is the fifth field and the file system type follows the lone "-". Optional
  // fields such as shared:5 may stand before that dash, so the type has no fixed position. In
  // "usb\040stick" the escape is a blank.
  const std::string table =
      "22 1 0:21 / /proc rw - proc proc rw\n"
      "25 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "30 25 0:40 / /mnt/share rw - cifs //server/share rw\n"
      "31 25 0:41 / /mnt/nfs rw shared:5 - nfs4 srv:/export rw\n"
      "32 25 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
      "33 25 0:42 / /dev/shm rw - tmpfs tmpfs rw\n"
      "34 25 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
      "35 30 8:2 / /mnt/share/local rw - ext4 /dev/sda2 rw\n";
  // Only device 8:17 is removable, which sets the stick apart from the disks 8:1 and 8:2. Passing
  // the check in keeps the result independent of the machine running the test.
  auto removable = [](unsigned major, unsigned minor) { return major == 8 && minor == 17; };
  struct Case {
    std::string path;
    cfib_FsoDriveTypes type;
  };
  // The longest mount point that matches whole parts decides. "/mnt/shared" is not below
  // "/mnt/share" and falls back to "/", while "/mnt/share/local/f" belongs to the ext4 mount
  // inside the network share.
  const std::vector<Case> cases = {
      {"/home/u/x", cfib_DriveFixed_},          {"/mnt/share/a/b", cfib_DriveRemote_},
      {"/mnt/shared", cfib_DriveFixed_},        {"/mnt/nfs", cfib_DriveRemote_},
      {"/media/cd/setup", cfib_DriveCDRom_},    {"/dev/shm/x", cfib_DriveRAMDisk_},
      {"/media/usb stick/f", cfib_DriveRemovable_}, {"/mnt/share/local/f", cfib_DriveFixed_},
  };
  for (const auto& c : cases) EXPECT_EQ(clsUtil__File::DriveTypeOfPath(table, c.path, removable), c.type) << c.path;
  EXPECT_EQ(clsUtil__File::DriveTypeOfPath("", "/x", removable), cfib_DriveUnknown_);

  // Escapes: three octal digits of one byte; anything else after a backslash is text the kernel never writes,
  // answered with the library's own error (also on a line that does not hold the path).
  EXPECT_EQ(clsUtil__File::DriveTypeOfPath("36 25 0:43 / /mnt/a\\134b\\011c rw - nfs4 s:/ rw\n", "/mnt/a\\b\tc/f",
                                           removable),
            cfib_DriveRemote_);
  // The broken forms are a digit that is not octal in first or second place, 400 octal = 256,
  // which exceeds a byte, too few digits, a backslash at the end, and a letter.
  for (const char* point : {"/mnt/\\9ab", "/mnt/\\08x", "/mnt/\\400", "/mnt/\\04", "/mnt/x\\", "/mnt/\\q12"}) {
    SCOPED_TRACE(point);
    const std::string bad = table + "36 25 0:43 / " + point + " rw - nfs4 s:/ rw\n";
    EXPECT_TRUE(Raises([&] { clsUtil__File::DriveTypeOfPath(bad, "/home/u", removable); }, 10000, "DriveTypeOfPath",
                       "Unreadable mount table: line 9 has the mount point \"" + std::string(point) +
                           "\" (a backslash must start an octal byte, \\000 to \\377)"));
  }

  std::string description = "unchanged";
  cfib_FsoDriveTypes t = Files().GetDriveType("/", &description);
  static const char* const kNames[] = {"Unknown", "Removable", "Fixed", "Network", "CD-ROM", "RAM Disk"};
  // The type of "/" depends on the machine, so only its range is checked. These must be ASSERTs,
  // because the value then indexes kNames.
  ASSERT_GE(t, cfib_DriveUnknown_);
  ASSERT_LE(t, cfib_DriveRAMDisk_);
  EXPECT_EQ(description, kNames[t]);
  EXPECT_TRUE(Raises([] { Files().GetDriveType(""); }, errDeviceUnavailable));
}

TEST(FileHelpers, VersionTexts) {
  FixedFileInfo info;
  // Each 32-bit field packs two numbers, the upper 16 bits first, so this is 3.70. The 40000 below
  // sits in the lower half; read as a signed 16-bit number it would show as -25536.
  info.FileVersionMS = (3u << 16) | 70u;
  info.FileVersionLS = 40000u;  // build 40000 stays unsigned
  info.ProductVersionMS = 1u << 16;
  info.ProductVersionLS = (2u << 16) | 3u;
  struct Case {
    int32_t id;
    std::function<void(FixedFileInfo&)> set;
    std::string text;
  };
  // Flags are listed from the lowest bit up: 0x4041 gives Debug for bit 0 and the hexadecimal
  // value for 0x40 and 0x4000, while 0x8000 adds no text. Drivers and fonts add their subtype in
  // brackets. An unknown id gives an empty text.
  const std::vector<Case> cases = {
      {cfic_FileVersion_, [](auto&) {}, "3.70.0.40000"},
      {cfic_ProductVersion_, [](auto&) {}, "1.0.2.3"},
      {cfic_FileFlags_, [](auto& i) { i.FileFlags = 0; }, ""},
      {cfic_FileFlags_, [](auto& i) { i.FileFlags = 0x3F; }, "Debug, PreRel, Patched, Private, Info, Special"},
      {cfic_FileFlags_, [](auto& i) { i.FileFlags = 0x4041 | 0x8000; }, "Debug, Unknown (40h), Unknown (4000h)"},
      {cfic_FileOS_, [](auto& i) { i.FileOS = 0x40004; }, "NT-Win32"},
      {cfic_FileOS_, [](auto& i) { i.FileOS = 0x30003; }, "OS/2-16 PM-32"},
      {cfic_FileOS_, [](auto& i) { i.FileOS = 0x50000; }, "Unknown (50000h)"},
      {cfic_FileType_, [](auto& i) { i.FileType = 1; }, "App"},
      {cfic_FileType_, [](auto& i) { i.FileType = 3, i.FileSubtype = 9; }, "Driver (Sound drv)"},
      {cfic_FileType_, [](auto& i) { i.FileType = 3, i.FileSubtype = 11; }, "Driver (Unknown type)"},
      {cfic_FileType_, [](auto& i) { i.FileType = 4, i.FileSubtype = 3; }, "Font (TrueType Font)"},
      {cfic_FileType_, [](auto& i) { i.FileType = 6; }, "Unknown"},
      {cfic_FileType_, [](auto& i) { i.FileType = 7; }, "Lib"},
      {9, [](auto&) {}, ""},
  };
  for (const auto& c : cases) {
    // Each case changes its own copy, so no setting carries over into the next.
    FixedFileInfo i = info;
    c.set(i);
    EXPECT_EQ(clsUtil__File::FixedFileInfoText(c.id, i), c.text) << c.text;
  }

  TempDir dir;
  WriteBytes(dir / "TestTool", "");
  WriteBytes(dir / "other.so", "");
  // Versions are registered by file name without a folder, and no call here takes the entry back.
  clsUtil__File::RegisterFileVersion("TestTool", info);
  EXPECT_EQ(Files().FileInfo(cfic_FileVersion_, dir / "TestTool"), Variant("3.70.0.40000"));
  // An unknown id on a registered file gives an empty text, unlike the Empty variant for a file
  // that is unregistered or missing, even when its name is registered.
  EXPECT_EQ(Files().FileInfo(9, dir / "TestTool"), Variant(""));
  EXPECT_TRUE(Files().FileInfo(cfic_FileVersion_, dir / "other.so").IsEmpty());
  EXPECT_TRUE(Files().FileInfo(cfic_FileVersion_, dir / "missing/TestTool").IsEmpty());
}

TEST(FileHelpers, DeleteIntoTheTrash) {
  TempDir dir;
  // Both variables point into the temporary folder, which keeps the test away from the user's own
  // trash.
  EnvVar home("HOME", dir.Path());
  EnvVar data("XDG_DATA_HOME", dir / "data");  // missing at first: the trash is set up there all the same
  WriteBytes(dir / "old.txt", "x");
  BoxRecorder boxes;
  EXPECT_TRUE(Files().DeleteFileToRecycleBin(dir / "old.txt").IsEmpty());
  EXPECT_FALSE(Files().FileExists(dir / "old.txt"));
  EXPECT_TRUE(Files().FileExists(dir / "data/Trash/files/old.txt"));
  EXPECT_FALSE(std::filesystem::exists("files/old.txt"));  // never into the current folder
  EXPECT_TRUE(boxes.boxes.empty());

  // The file is already gone, and this failure is reported in a box instead of being raised.
  Files().DeleteFileToRecycleBin(dir / "old.txt");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Title, "Unexpected Error - ID: 202028");
  EXPECT_EQ(boxes.boxes[0].Text, "Could not delete file into recycle bin ( 53 )!");

  WriteBytes(dir / "keep.txt", "x");
  boxes.answers = {hooks::mrNo};
  Files().DeleteFileToRecycleBin(dir / "keep.txt", cpre_WindowsConfirmationUI_);
  EXPECT_TRUE(Files().FileExists(dir / "keep.txt"));
  // One box from the failed delete above, then the question, then the notice that the No aborted
  // the operation.
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[1].Style, hooks::mbYesNo | hooks::mbQuestion);
  EXPECT_EQ(boxes.boxes[2].Title, "Unexpected Error - ID: 202400");
  EXPECT_EQ(boxes.boxes[2].Text, "Could not delete file into recycle bin - Operation aborted ( 1 )!");
}

// The members that take a path in the system's form act on exactly the bytes given: a name that is no UTF-8 (a
// Windows-1252 name on a share mounted without conversion) is never decoded, so its namesake holding the
// replacement character is left alone.
TEST(FileHelpers, SystemFormPathsAreActedOnByTheirBytes) {
  TempDir dir;
  EnvVar data("XDG_DATA_HOME", dir / "data");
  // A fixed time makes the DeletionDate in the info files exact.
  ScopedWallClock clock(Date::FromParts(2024, 3, 1, 12, 34, 56));
  // The info files are compared by full path, so links in the temporary path are resolved first.
  // The path goes into the expected text unescaped and must therefore hold only characters that
  // need no percent-encoding.
  const std::string folder = std::filesystem::canonical(dir.Path()).string();
  // The lone byte FC is not valid UTF-8, and a decoder would put U+FFFD in its place, whose bytes
  // are EF BF BD. Any decoding on the way would turn the first name into the second and act on the
  // wrong file.
  const std::string odd = "rep_\xFC.txt", namesake = "rep_\xEF\xBF\xBD.txt";
  ASSERT_EQ(::mkdir((dir / "reports").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "alone").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "copies").c_str(), 0700), 0);
  WriteBytes(dir / "reports/" + odd, "odd");
  WriteBytes(dir / "reports/" + namesake, "namesake");
  WriteBytes(dir / "alone/" + odd, "alone");

  // Copy, into a folder and onto a path: that file's bytes under that name.
  BoxRecorder boxes;
  EXPECT_EQ(detail::CopyNativeFile(dir / "reports/" + odd, dir / "copies/", 0), 0);
  EXPECT_EQ(detail::CopyNativeFile(dir / "reports/" + namesake, dir / "copies/" + odd + ".bak", 0), 0);
  EXPECT_EQ(filetest::FolderEntries(dir / "copies"), (std::vector<std::string>{odd, odd + ".bak"}));
  EXPECT_EQ(ReadBytes(dir / "copies/" + odd), "odd");
  EXPECT_EQ(ReadBytes(dir / "copies/" + odd + ".bak"), "namesake");
  // The file from "alone" has the same name, so it replaces the first copy, which the changed
  // contents show.
  EXPECT_EQ(detail::CopyNativeFile(dir / "alone/" + odd, dir / "copies/", cprf_AllowOverwrite_), 0);
  EXPECT_EQ(ReadBytes(dir / "copies/" + odd), "alone");
  EXPECT_TRUE(boxes.boxes.empty());

  // The trash: the file named goes, under its own name, and its info file gives its path percent-encoded byte by
  // byte; the namesake stays. A second file of that name takes the next name in the trash.
  const std::string trash = dir / "data/Trash";
  EXPECT_EQ(detail::MoveNativeFileToTrash(dir / "reports/" + odd), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "reports/" + odd));
  EXPECT_EQ(ReadBytes(dir / "reports/" + namesake), "namesake");
  EXPECT_EQ(ReadBytes(trash + "/files/" + odd), "odd");
  EXPECT_EQ(ReadBytes(trash + "/info/" + odd + ".trashinfo"),
            "[Trash Info]\nPath=" + folder + "/reports/rep_%FC.txt\nDeletionDate=2024-03-01T12:34:56\n");
  // The name is taken in the trash, so a 2 goes in before the extension. The info file takes the
  // same number in its own name, but its Path keeps the original name, which is what a restore
  // needs.
  EXPECT_EQ(detail::MoveNativeFileToTrash(dir / "alone/" + odd), 0);  // alone in its folder
  EXPECT_EQ(filetest::FolderEntries(dir / "alone"), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(trash + "/files/rep_\xFC.2.txt"), "alone");
  EXPECT_EQ(ReadBytes(trash + "/info/rep_\xFC.2.txt.trashinfo"),
            "[Trash Info]\nPath=" + folder + "/alone/rep_%FC.txt\nDeletionDate=2024-03-01T12:34:56\n");
  // The namesake differs in its bytes, so it does not clash with the two files already there and
  // gets no number.
  EXPECT_EQ(detail::MoveNativeFileToTrash(dir / "reports/" + namesake), 0);
  EXPECT_EQ(ReadBytes(trash + "/files/" + namesake), "namesake");
  EXPECT_EQ(ReadBytes(trash + "/info/" + namesake + ".trashinfo"),
            "[Trash Info]\nPath=" + folder + "/reports/rep_%EF%BF%BD.txt\nDeletionDate=2024-03-01T12:34:56\n");
  EXPECT_EQ(filetest::FolderEntries(dir / "reports"), std::vector<std::string>{});

  // Gone, or never there: file not found; a folder that is missing: path not found.
  EXPECT_EQ(detail::MoveNativeFileToTrash(dir / "reports/" + odd), errFileNotFound);
  // The native functions return the error number, where the class method shows a box.
  EXPECT_EQ(detail::MoveNativeFileToTrash(dir / "missing/" + odd), errPathNotFound);
  // A relative path is the file of the current folder, and the info file names it by its whole path.
  WriteBytes(dir / "reports/" + odd, "relative");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir / "reports");
  // Two files in the trash already hold this name, so this one gets number 3. Its info file must
  // give the whole path, since a bare name would lose its meaning once the current folder changes.
  EXPECT_EQ(detail::MoveNativeFileToTrash(odd), 0);
  std::filesystem::current_path(before);
  EXPECT_EQ(ReadBytes(trash + "/info/rep_\xFC.3.txt.trashinfo"),
            "[Trash Info]\nPath=" + folder + "/reports/rep_%FC.txt\nDeletionDate=2024-03-01T12:34:56\n");
}
