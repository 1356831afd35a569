/*
 * Checks the text stream clsUtil_FileIO and the folder search clsUtil_FindFile on real files in a
 * temporary folder. A stream gets its path first, is opened and closed through Open_, and is read
 * line by line from ReadStart until ReadEnd; its errors reach an event first and are raised only
 * while raising is allowed. A search announces each folder, then the matching files in it, and
 * collects their paths in a list numbered from 1. Handlers can stop it on the way, and an error
 * keeps what was found so far.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FileTestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil_FileIO.h"
#include "toolbox/core/clsUtil_FindFile.h"

using namespace Toolbox37;
using filetest::ReadBytes;
using filetest::TempDir;
using filetest::WriteBytes;
using Toolbox37::testsupport::ErrorOf;
using Toolbox37::testsupport::Raises;

// Open_, File, Tag and ErrRaiseAllowed read a property when called without an argument and set it
// with one. Written text is flushed and ReadStart called before it is read back.
TEST(FileIO, WriteFlushAndReadBack) {
  TempDir dir;
  const std::string path = dir / "log.txt";
  clsUtil_FileIO io;
  EXPECT_TRUE(io.ErrRaiseAllowed());
  EXPECT_TRUE(io.Tag().IsEmpty());
  io.Tag(Variant("mine"));
  io.File(path);
  io.Open_(true);
  EXPECT_TRUE(io.Open_());
  EXPECT_TRUE(std::filesystem::exists(path));  // created by opening
  EXPECT_TRUE(io.ReadEnd());                   // an empty file is at its end at once
  EXPECT_EQ(io.ReadLine(), "");

  io.Write_("abc");
  io.Flush();
  io.ReadStart();
  EXPECT_FALSE(io.ReadEnd());
  EXPECT_EQ(io.ReadLine(), "abc");
  EXPECT_TRUE(io.ReadEnd());

  // The leading line break ends the "abc" already in the file. A carriage return, a line feed and
  // the pair of both each end one line, so five lines come back, the last one without an ending of
  // its own.
  io.Write_("\r\nline2\rline3\nline4\r\n\xE9\xFF");
  io.Flush();
  EXPECT_EQ(ReadBytes(path), "abc\r\nline2\rline3\nline4\r\n\xE9\xFF");  // written unchanged
  io.ReadStart();
  for (const char* expected : {"abc", "line2", "line3", "line4", "\xE9\xFF"}) EXPECT_EQ(io.ReadLine(), expected);
  EXPECT_TRUE(io.ReadEnd());
  EXPECT_EQ(io.ReadLine(), "");
  io.Open_(true);  // the same value: nothing happens
  io.Open_(false);
  EXPECT_FALSE(io.Open_());
  EXPECT_EQ(io.Tag(), Variant("mine"));

  // Reopening appends.
  io.Open_(true);
  io.Write_("+");
  // There is no Flush here, so closing has to write out the text that is still waiting. The "+"
  // follows the last byte directly, with no line break added.
  io.Open_(false);
  EXPECT_EQ(ReadBytes(path), "abc\r\nline2\rline3\nline4\r\n\xE9\xFF+");
}

TEST(FileIO, ErrorsAreRoutedThroughTheEvent) {
  TempDir dir;
  clsUtil_FileIO io;
  // Keeps copies, so the errors can be compared after the calls have ended.
  std::vector<Error> events;
  io.Error.Connect([&](Error& e) { events.push_back(e); });

  io.File(dir / "a.txt");
  io.Open_(true);
  // The path is fixed while the file is open. The error arrives twice, in the event and as the
  // raised error.
  EXPECT_TRUE(Raises([&] { io.File(dir / "b.txt"); }, ChangeOfPropertyNotAllowed_, "clsUtil_FileIO - File_",
                     "Change of property not allowed when open = True!"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Number(), 10100);
  EXPECT_EQ(events[0].Source(), "clsUtil_FileIO - File_");
  EXPECT_EQ(io.File(), dir / "a.txt");  // the path stays
  io.Open_(false);

  // With raising switched off every member ends quietly after the event.
  io.ErrRaiseAllowed(false);
  // Has no path and was not opened, so each of the five calls below meets a missing stream.
  clsUtil_FileIO closed;
  closed.ErrRaiseAllowed(false);
  int count = 0;
  closed.Error.Connect([&](Error& e) {
    ++count;
    EXPECT_EQ(e.Number(), errObjectNotSet);
    EXPECT_EQ(e.Source().rfind("clsUtil_FileIO - ", 0), 0u);
  });
  EXPECT_NO_THROW(closed.Write_("x"));
  EXPECT_NO_THROW(closed.Flush());
  EXPECT_NO_THROW(closed.ReadStart());
  EXPECT_EQ(closed.ReadLine(), "");
  EXPECT_FALSE(closed.ReadEnd());
  // One event for each call: Write_, Flush, ReadStart, ReadLine and ReadEnd.
  EXPECT_EQ(count, 5);

  // Opening a file in a missing folder: the file error, raised or quiet.
  clsUtil_FileIO bad;
  // A path in a missing folder is accepted here; the error comes only when the file is opened.
  bad.File(dir / "nofolder/x.txt");
  EXPECT_TRUE(Raises([&] { bad.Open_(true); }, errPathNotFound, "clsUtil_FileIO - Open_"));
  EXPECT_FALSE(bad.Open_());
  bad.ErrRaiseAllowed(false);
  EXPECT_NO_THROW(bad.Open_(true));
  EXPECT_FALSE(bad.Open_());
}

namespace {

// Records both events of a search in one list, so their order can be compared. The handlers keep a
// pointer to the log, which must outlive the searches.
struct SearchLog {
  std::vector<std::string> events;
  void Attach(clsUtil_FindFile& f, const std::string& root) {
    // Cuts the root off the front, so the start folder becomes an empty text. The path must begin
    // with root.
    auto rel = [root](const std::string& p) { return p.substr(root.size()); };
    f.NewFolder.Connect([this, rel](std::string& folder, bool&) { events.push_back("folder " + rel(folder)); });
    f.FileFound.Connect([this, rel](std::string& file, std::string& folder, bool&) {
      events.push_back("file " + rel(file) + " in " + rel(folder));
    });
  }
};

// Five files match "*.txt" when case is ignored, three of them in the start folder, hidden one
// included. Other stays empty and c.log is there to be left out.
void MakeTree(const TempDir& dir) {
  std::filesystem::create_directories(dir / "sub/deeper");
  std::filesystem::create_directories(dir / "Other");
  WriteBytes(dir / "b.txt", "");
  WriteBytes(dir / "A.TXT", "");
  WriteBytes(dir / "c.log", "");
  WriteBytes(dir / ".hidden.txt", "");
  WriteBytes(dir / "sub/x.txt", "");
  WriteBytes(dir / "sub/deeper/y.txt", "");
}

}  // namespace

TEST(FindFile, SearchesAllFoldersInNameOrder) {
  TempDir dir;
  MakeTree(dir);
  // Points back at the start folder, so following it would lead the search round in circles.
  std::filesystem::create_directory_symlink(dir.Path(), dir / "sub/loop");  // never entered
  std::filesystem::create_symlink(dir / "b.txt", dir / "Other/link.txt");  // a linked file counts
  clsUtil_FindFile f;
  SearchLog log;
  log.Attach(f, dir.Path());
  f.Search("*.txt", dir.Path(), false);  // subfolders are searched anyway
  EXPECT_EQ(log.events, (std::vector<std::string>{
                            "folder ",
                            "file /.hidden.txt in ",
                            "file /A.TXT in ",
                            "file /b.txt in ",
                            "folder /Other",
                            "file /Other/link.txt in /Other",
                            "folder /sub",
                            "file /sub/x.txt in /sub",
                            "folder /sub/deeper",
                            "file /sub/deeper/y.txt in /sub/deeper",
                        }));
  // The five files of the tree and the link.
  EXPECT_EQ(f.ListCount(), 6);
  EXPECT_EQ(f.ListItem(1), dir / ".hidden.txt");
  EXPECT_EQ(f.ListItem(6), dir / "sub/deeper/y.txt");
  EXPECT_EQ(f.ListItem(0), "");
  EXPECT_EQ(f.ListCount(), 7);  // reading a missing number adds an empty entry
  EXPECT_FALSE(f.Cancelled());

  // Each search starts a new list. "?." asks for names of one letter before the dot, which leaves
  // x.txt and y.txt, and the slash at the end of the folder is not doubled in the paths.
  f.Search("?.*", dir / "sub/");
  EXPECT_EQ(f.ListCount(), 2);
  EXPECT_EQ(f.ListItem(1), dir / "sub/x.txt");
}

TEST(FindFile, HandlersCancelTheSearch) {
  TempDir dir;
  MakeTree(dir);
  clsUtil_FindFile f;
  // The folder is announced before its files are looked at, so cancelling here leaves the list
  // empty.
  f.NewFolder.Connect([](std::string&, bool& cancel) { cancel = true; });
  f.Search("*.txt", dir.Path());
  EXPECT_EQ(f.ListCount(), 0);
  EXPECT_TRUE(f.Cancelled());

  clsUtil_FindFile g;
  int found = 0;
  // The file being reported is still listed when its handler cancels, hence two entries and not
  // one.
  g.FileFound.Connect([&](std::string&, std::string&, bool& cancel) {
    if (++found == 2) cancel = true;
  });
  g.Search("*.txt", dir.Path());
  EXPECT_EQ(g.ListCount(), 2);
  EXPECT_TRUE(g.Cancelled());
  g.Search("*.log", dir.Path());  // a new search starts uncancelled
  EXPECT_FALSE(g.Cancelled());
  EXPECT_EQ(g.ListCount(), 1);

  clsUtil_FindFile h;
  // Stops through the object's own Cancel and leaves the handler's flag alone; both ways must
  // work.
  h.NewFolder.Connect([&h](std::string& folder, bool&) {
    if (folder.find("sub") != std::string::npos) h.Cancel();
  });
  h.Search("*.txt", dir.Path());
  EXPECT_EQ(h.ListCount(), 3);  // the start folder's files; Other has none, sub is never listed
}

TEST(FindFile, MissingFolderRaisesAndKeepsWhatWasFound) {
  TempDir dir;
  clsUtil_FindFile f;
  EXPECT_TRUE(Raises([&] { f.Search("*", dir / "missing"); }, errPathNotFound, "Search"));
  EXPECT_EQ(f.ListCount(), 0);

  // Files come before subfolders, so a.txt is already in the list when the search fails at sub.
  WriteBytes(dir / "a.txt", "");
  std::filesystem::create_directory(dir / "sub");
  f.NewFolder.Connect([&](std::string& folder, bool&) {
    if (folder == dir / "sub") std::filesystem::remove(dir / "sub");  // vanishes before it is listed
  });
  EXPECT_THROW(f.Search("*", dir.Path()), Error);
  EXPECT_EQ(f.ListCount(), 1);
}

// The pattern must cover the whole name, and letters match in either case, also beyond ASCII (\xE9
// and \xC9). "*.*" takes names without a dot as well. For "*abd" on "abcabd" the first attempt
// fails at the c, so the star has to be widened to "abc" before the rest fits.
TEST(FindFile, WildcardsFollowTheDesktopRules) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  for (const auto& c : std::vector<Case>{{"report.TXT", "*.txt", true},
                                         {"report.txt.bak", "*.txt", false},
                                         {"README", "*.*", true},
                                         {"README", "*", true},
                                         {"a.b", "?.?", true},
                                         {"ab.b", "?.?", false},
                                         {"Data\xE9.ini", "DATA\xC9*", true},
                                         {"x", "", false},
                                         {"abcabd", "*abd", true},
                                         {"t1.txt", "t*1*.txt", true}})
    EXPECT_EQ(clsUtil_FindFile::MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FindFile, ANameWindows1252CannotHoldIsNeverHandedOnChanged) {
  TempDir dir;
  WriteBytes(dir / "rep_\xC5\x82.txt", "");  // the name as the system has it (UTF-8)
  WriteBytes(dir / "a.log", "");
  clsUtil_FindFile f;
  f.Search("*.log", dir.Path());  // a pattern the name cannot match: it is not in the way
  ASSERT_EQ(f.ListCount(), 1);
  EXPECT_EQ(f.ListItem(1), dir / "a.log");

  // Beside its namesake "rep_?.txt" it would be that file: the search ends, naming it.
  WriteBytes(dir / "rep_?.txt", "");
  std::vector<std::string> found;
  // Collects what is handed out before the search ends.
  f.FileFound.Connect([&found](std::string& file, std::string&, bool&) { found.push_back(file); });
  // The pattern fits the name with the letter that has no Windows-1252 form, so this time the file
  // is in the way.
  const Error refused = ErrorOf([&] { f.Search("rep_*.txt", dir.Path()); });
  EXPECT_EQ(refused.Number(), errBadFileNameOrNumber);
  // The message writes the letter as its code point, so the user can tell this file from the one
  // with a real question mark.
  EXPECT_NE(refused.Description().find("rep_<U+0142>.txt in " + dir.Path()), std::string::npos)
      << refused.Description();
  for (const std::string& file : found) EXPECT_EQ(file, dir / "rep_?.txt");
  // The namesake may be reported before the search ends or not at all; both are accepted.
  EXPECT_LE(found.size(), 1u);

  // A folder of such a name is not entered under another name either.
  clsUtil_FindFile g;
  // Takes the file away, so the folder made next is the only name left that cannot be converted.
  std::filesystem::remove(dir / "rep_\xC5\x82.txt");
  // The text is split before the d because a hex escape takes in every hex digit that follows, and
  // d is one.
  std::filesystem::create_directory(dir / "Berichte \xC5\x81\xC3\xB3" "d\xC5\xBA");
  // The pattern does not excuse a folder as it does a file: subfolders are entered whatever their
  // name, so this one ends the search.
  EXPECT_EQ(ErrorOf([&] { g.Search("*.log", dir.Path()); }).Number(), errBadFileNameOrNumber);
  EXPECT_EQ(g.ListCount(), 1);  // a.log, found before the folders
}
