#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <random>
#include <set>

#include "FileTestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil_FileBuff.h"
#include "toolbox/core/clsUtil_LinkedList.h"

using namespace Toolbox37;
using filetest::ReadBytes;
using filetest::TempDir;
using filetest::WriteBytes;
using Toolbox37::testsupport::Raises;

namespace {

void Fill(clsUtil_LinkedList& l, const std::vector<std::string>& lines) {
  for (const auto& s : lines) l.Insert(s);
}

std::vector<std::string> Walk(clsUtil_LinkedList& l) {
  std::vector<std::string> out;
  l.Reset();
  while (l.LineNo() < l.Count()) out.push_back(l.GetNext());
  return out;
}

// The structure behind the list: walking from the head visits Count nodes whose indexes are exactly 1..Count,
// and the back links mirror the forward links.
void ExpectConsistent(const clsUtil_LinkedList& l) {
  std::set<int32_t> seen;
  int32_t prev = 0, node = l.xNextIndex(0);
  while (node != 0) {
    ASSERT_EQ(l.xPrevIndex(node), prev);
    ASSERT_TRUE(seen.insert(node).second) << "node visited twice";
    prev = node;
    node = l.xNextIndex(node);
  }
  ASSERT_EQ(static_cast<int32_t>(seen.size()), l.Count());
  if (!seen.empty()) {
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), l.Count());
  }
}

}  // namespace

TEST(LinkedList, CursorMisuseRaisesAndChangesNothing) {
  struct Case {
    const char* source;
    const char* description;
    std::function<void(clsUtil_LinkedList&)> act;
  };
  const std::vector<Case> cases = {
      {"#Filebuff - Next_", "Can't go past last line!", [](auto& l) { l.Next_(); }},
      {"#Filebuff - GetNext", "Can't go past last line!", [](auto& l) { l.GetNext(); }},
      {"#Filebuff - Previous", "Can't go under line 0!", [](auto& l) { l.Previous(); }},
      {"#Filebuff - Delete", "Can't delete line 0!", [](auto& l) { l.Delete(); }},
      {"#Filebuff - Line", "read from line 0 is not allowed!", [](auto& l) { l.Line(); }},
      {"#Filebuff - Line", "Write to line 0 is not allowed!", [](auto& l) { l.Line("x"); }},
  };
  for (const auto& c : cases) {
    for (bool empty : {true, false}) {
      SCOPED_TRACE(std::string(c.source) + (empty ? " on an empty list" : " on a filled list"));
      clsUtil_LinkedList l;
      if (!empty) {
        Fill(l, {"a", "b"});
        // Past the end for the forward moves, line 0 for the others.
        if (std::string(c.source).find("Next") == std::string::npos) l.Reset();
      }
      int32_t line = l.LineNo(), count = l.Count();
      EXPECT_TRUE(Raises([&] { c.act(l); }, 10000, c.source, c.description));
      EXPECT_EQ(l.LineNo(), line);
      EXPECT_EQ(l.Count(), count);
    }
  }
}

TEST(LinkedList, FindSearchesForwardIgnoringCaseAndWrapsToLineZero) {
  clsUtil_LinkedList l;
  EXPECT_EQ(l.Find("x"), "");
  l.FindEnd();
  EXPECT_EQ(l.LineNo(), 0);
  Fill(l, {"a", "B1", "b2", "\xC9t\xE9"});  // "Été" in Windows-1252
  l.Reset();
  EXPECT_EQ(l.Find("b"), "B1");
  EXPECT_EQ(l.LineNo(), 2);
  EXPECT_EQ(l.Find("b"), "b2");
  EXPECT_EQ(l.LineNo(), 3);
  EXPECT_EQ(l.Find("b"), "");
  EXPECT_EQ(l.LineNo(), 0);
  EXPECT_EQ(l.Find("\xC9T\xC9"), "\xC9t\xE9");  // case folding beyond ASCII
  l.Reset();
  EXPECT_EQ(l.Find(""), "a");  // an empty text matches the next line
  l.FindEnd();
  EXPECT_EQ(l.LineNo(), 4);
}

TEST(LinkedList, InsertAndDeleteMoveTheCursorAsDocumented) {
  clsUtil_LinkedList l;
  Fill(l, {"1", "2", "3"});
  l.Reset();
  l.Insert("0");  // at line 0: becomes the first line
  EXPECT_EQ(l.LineNo(), 1);
  EXPECT_EQ(Walk(l), (std::vector<std::string>{"0", "1", "2", "3"}));

  l.Reset();
  l.Next_();
  l.Next_();
  l.Next_();  // on "2"
  l.Delete();
  EXPECT_EQ(l.LineNo(), 3);
  EXPECT_EQ(l.Line(), "3");  // the following line takes the number
  l.Delete();                // the last line
  EXPECT_EQ(l.LineNo(), 2);
  EXPECT_EQ(l.Line(), "1");
  EXPECT_EQ(Walk(l), (std::vector<std::string>{"0", "1"}));
  ExpectConsistent(l);
}

TEST(LinkedList, CompactionKeepsTheCursorOnItsLine) {
  // Deleting a line whose index is below Count moves node Count into the freed slot. When the cursor then
  // stands on node Count (the following line, or the previous one after deleting the last line), it must
  // follow the node; otherwise it would name the emptied slot.
  {
    clsUtil_LinkedList l;
    l.Insert("d");  // index 1
    l.Insert("s");  // index 2, after "d"
    l.Reset();
    l.Next_();
    l.Delete();  // cursor to the following line, node 2
    EXPECT_EQ(l.LineNo(), 1);
    EXPECT_EQ(l.Line(), "s");
    l.Insert("n");
    EXPECT_EQ(Walk(l), (std::vector<std::string>{"s", "n"}));
    ExpectConsistent(l);
  }
  {
    clsUtil_LinkedList l;
    l.Insert("x");  // index 1
    l.Reset();
    l.Insert("p");  // index 2, first line
    l.FindEnd();
    l.Delete();  // the last line: cursor back to the previous line, node 2
    EXPECT_EQ(l.LineNo(), 1);
    EXPECT_EQ(l.Line(), "p");
    l.Insert("n");
    EXPECT_EQ(Walk(l), (std::vector<std::string>{"p", "n"}));
    ExpectConsistent(l);
  }
}

TEST(LinkedList, GrowthStepsAndMaxCount) {
  clsUtil_LinkedList l;
  EXPECT_EQ(l.MaxCount(), 0);
  std::vector<int32_t> sizes;
  for (int i = 0; i < 1953; ++i) {
    l.Insert("x");
    if (sizes.empty() || sizes.back() != l.MaxCount()) sizes.push_back(l.MaxCount());
  }
  EXPECT_EQ(sizes, (std::vector<int32_t>{200, 400, 600, 800, 1000, 1250, 1562, 1952, 2440}));

  clsUtil_LinkedList m;
  m.MaxCount(802);
  EXPECT_EQ(m.Count(), 0);
  for (int i = 0; i < 803; ++i) m.Insert("y");
  EXPECT_EQ(m.MaxCount(), 1002);  // 802 + 200.5, half to even

  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.LineNo(), 0);
  EXPECT_EQ(l.MaxCount(), 2440);  // Clear keeps the size
  l.Insert("z");
  l.MaxCount(5);  // writing the size empties the list
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.MaxCount(), 5);
}

TEST(LinkedList, RandomEditsMatchAListModel) {
  std::mt19937 rng(20240601);
  clsUtil_LinkedList l;
  std::list<std::string> model;
  int cursor = 0;  // line number in the model
  for (int step = 0; step < 20000; ++step) {
    int op = static_cast<int>(rng() % 6);
    if (op <= 1) {
      std::string text = "t" + std::to_string(step);
      l.Insert(text);
      model.insert(std::next(model.begin(), cursor), text);
      ++cursor;
    } else if (op == 2 && cursor >= 1) {
      l.Delete();
      model.erase(std::next(model.begin(), cursor - 1));
      if (cursor > static_cast<int>(model.size())) --cursor;
    } else if (op == 3 && cursor < static_cast<int>(model.size())) {
      l.Next_();
      ++cursor;
    } else if (op == 4 && cursor > 0) {
      l.Previous();
      --cursor;
    } else if (op == 5 && rng() % 8 == 0) {
      l.Reset();
      cursor = 0;
    }
    ASSERT_EQ(l.LineNo(), cursor);
    ASSERT_EQ(l.Count(), static_cast<int32_t>(model.size()));
    if (cursor > 0) {
      ASSERT_EQ(l.Line(), *std::next(model.begin(), cursor - 1));
    }
    if (step % 500 == 0) ExpectConsistent(l);
  }
  ExpectConsistent(l);
  EXPECT_EQ(Walk(l), std::vector<std::string>(model.begin(), model.end()));
}

TEST(FileBuff, LoadReadsEveryLineEndAndSaveWritesCrLf) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"mixed, no final line end", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"blank lines kept", "a\r\n\r\n\n\rb", {"a", "", "", "", "b"}},
      {"LF then CR are two line ends", "a\n\rb", {"a", "", "b"}},
      {"empty file", "", {}},
      {"8-bit text unchanged", "K=\xE9\x80\xFF\r\n", {"K=\xE9\x80\xFF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "f.txt";
    WriteBytes(path, c.bytes);
    clsUtil_FileBuff b;
    b.File(path);
    b.Load();
    EXPECT_EQ(b.Count(), static_cast<int32_t>(c.lines.size()));
    EXPECT_EQ(b.LineNo(), b.Count());  // cursor on the last line
    auto list = b.xGetLListObjectRef();
    EXPECT_EQ(Walk(*list), c.lines);
    b.Save();
    std::string expected;
    for (const auto& l : c.lines) expected += l + "\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(b.LineNo(), b.Count());
  }
}

TEST(FileBuff, SharedListEditsAreWhatSaveWrites) {
  TempDir dir;
  clsUtil_FileBuff b;
  auto list = b.xGetLListObjectRef();
  EXPECT_EQ(list, b.xGetLListObjectRef());
  list->Insert("one");
  list->Insert("two");
  b.File(dir / "out.txt");
  b.Save();
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "one\r\ntwo\r\n");
}

TEST(FileBuff, FailedLoadRaisesTheFileErrorAndKeepsTheLines) {
  TempDir dir;
  WriteBytes(dir / "plain", "x");
  struct Case {
    std::string path;
    int32_t number;
  };
  const std::vector<Case> cases = {
      {dir / "missing.ini", errFileNotFound},
      {dir / "nofolder/x.ini", errPathNotFound},
      {dir / "plain/x.ini", errPathNotFound},  // a file where a folder should be
      {dir.Path(), errPathFileAccess},         // a folder is no file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    clsUtil_FileBuff b;
    b.Insert("kept");
    b.File(c.path);
    EXPECT_TRUE(Raises([&] { b.Load(); }, c.number, "Load"));
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(b.LineNo(), 1);
    EXPECT_EQ(b.Line(), "kept");
  }
}

TEST(FileBuff, FailedSaveLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir / "settings.ini";
  const std::string old = "[Settings]\r\nBaudRate= 19200\r\n";
  WriteBytes(path, old);
  clsUtil_FileBuff b;
  b.File(path);
  b.Load();
  for (int i = 0; i < 2000; ++i) b.Insert("Key" + std::to_string(i) + "= some longer value to fill the disk");
  EXPECT_TRUE(Raises(
      [&] {
        filetest::FileSizeLimit limit(4096);
        b.Save();
      },
      errDiskFull, "Save"));
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(filetest::FolderEntries(dir.Path()), std::vector<std::string>{"settings.ini"});  // no leftovers

  // The same list saves once there is room again.
  b.Save();
  EXPECT_EQ(b.Count(), 2002);
  EXPECT_NE(ReadBytes(path), old);
}

TEST(FileBuff, SaveIntoAMissingOrBlockedFolderFails) {
  TempDir dir;
  WriteBytes(dir / "plain", "x");
  for (const std::string& path : {dir / "missing/out.txt", dir / "plain/out.txt"}) {
    SCOPED_TRACE(path);
    clsUtil_FileBuff b;
    b.Insert("line");
    b.File(path);
    EXPECT_TRUE(Raises([&] { b.Save(); }, errPathNotFound, "Save"));
  }
  EXPECT_EQ(ReadBytes(dir / "plain"), "x");
}

TEST(FileBuff, SaveOntoAReadOnlyFileFailsForEveryUser) {
  // A file without any write permission bit is read-only, also for root: Save refuses it and leaves it whole.
  TempDir dir;
  const std::string path = dir / "locked.ini";
  WriteBytes(path, "[S]\r\nK=1\r\n");
  const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read;
  std::filesystem::permissions(path, readOnly);
  clsUtil_FileBuff b;
  b.File(path);
  b.Load();
  b.Insert("K2=2");
  EXPECT_TRUE(Raises([&] { b.Save(); }, errPermissionDenied, "Save"));
  EXPECT_EQ(ReadBytes(path), "[S]\r\nK=1\r\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(), readOnly);
  EXPECT_EQ(filetest::FolderEntries(dir.Path()), std::vector<std::string>{"locked.ini"});
}

TEST(FileBuff, SaveKeepsPermissionsAndLinks) {
  TempDir dir;
  const std::string path = dir / "p.txt";
  WriteBytes(path, "a\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  clsUtil_FileBuff b;
  b.File(path);
  b.Load();
  b.Insert("b");
  b.Save();
  EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);

  // A settings file reached through a link: the file it leads to is replaced, the link stays.
  std::filesystem::create_directory(dir / "real");
  WriteBytes(dir / "real/app.ini", "old\r\n");
  std::filesystem::create_symlink(dir / "real/app.ini", dir / "link.ini");
  clsUtil_FileBuff l;
  l.File(dir / "link.ini");
  l.Insert("new");
  l.Save();
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadBytes(dir / "real/app.ini"), "new\r\n");
}
