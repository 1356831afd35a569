#include <gtest/gtest.h>
#include <pthread.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "TestSupport.h"
#include "toolbox/core/tests/FileTestSupport.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Registry.h"
#include "toolbox/core/clsUtil__System.h"

using namespace Toolbox37;
using testsupport::Texts;

namespace {

// Allocations of this test program through operator new: a test can make every one of at least a size fail, as
// when memory runs out.
std::atomic<size_t> failingAllocationSize{0};

class FailingAllocations {
 public:
  explicit FailingAllocations(size_t from) { failingAllocationSize = from; }
  ~FailingAllocations() { failingAllocationSize = 0; }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace

void* operator new(std::size_t size) {
  const size_t failing = failingAllocationSize.load(std::memory_order_relaxed);
  if (failing != 0 && size >= failing) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// The whole family of plain and array forms takes its memory from this one, so what one form allocates any other form
// frees (a sanitizer's own allocator never sees half of a pair).
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    detail::SetRegistryFolder(dir_.path().toStdString() + "/registry");
  }
  void TearDown() override { detail::SetRegistryFolder(""); }

  std::string Folder() const { return dir_.path().toStdString() + "/registry"; }
  std::string RootFile(const char* root) const { return Folder() + "/" + root + ".ini"; }
  clsUtil__Registry& reg = detail::Internal<clsUtil__Registry>();

 private:
  QTemporaryDir dir_;
};

std::shared_ptr<Collection> NewCollection() { return std::make_shared<Collection>(); }

// A key path of that many levels, each named name.
std::string DeepPath(size_t levels, const std::string& name = "k") {
  std::string path = name;
  for (size_t i = 1; i < levels; ++i) path += "\\" + name;
  return path;
}

}  // namespace

TEST_F(RegistryTest, AssociationsAndTheirKeys) {
  EXPECT_EQ(reg.MakeAssociation("abc", "Demo.File", "Demo document", "/opt/demo/viewer"), 0);
  std::string key, description, command;
  EXPECT_EQ(reg.GetAssociation("abc", key, description, command), 0);
  EXPECT_EQ(key, "Demo.File");
  EXPECT_EQ(description, "Demo document");
  EXPECT_EQ(command, "/opt/demo/viewer \"%1\"");

  // With the output given, a taken program key is not used again: name.1, then name.2.
  Variant newKey;
  EXPECT_EQ(reg.MakeAssociation("abd", "Demo.File", "Second", "/opt/demo/second", &newKey), 0);
  EXPECT_EQ(newKey.ToString(), "Demo.File.1");
  EXPECT_EQ(reg.MakeAssociation("abe", "Demo.File", "Third", "/opt/demo/third", &newKey), 0);
  EXPECT_EQ(newKey.ToString(), "Demo.File.2");
  // Without it the taken key is overwritten.
  EXPECT_EQ(reg.MakeAssociation("abf", "Demo.File", "Replaced", "/opt/demo/other"), 0);
  EXPECT_EQ(reg.GetAssociation("abc", key, description, command), 0);
  EXPECT_EQ(description, "Replaced");

  auto names = NewCollection();
  EXPECT_EQ(reg.WinRegEnumKeys(HKEY_CLASSES_ROOT, "", names), 0);
  EXPECT_EQ(Texts(*names), (std::vector<std::string>{".abc", ".abd", ".abe", ".abf", "Demo.File", "Demo.File.1",
                                                     "Demo.File.2"}));

  // Removing empties the extension key's default value; deleting removes the key.
  EXPECT_EQ(reg.RemoveAssociation("abd"), 0);
  EXPECT_EQ(reg.GetAssociation("abd", key, description, command), 2);
  EXPECT_EQ(reg.DeleteAssociation("abe"), 0);
  EXPECT_EQ(reg.DeleteAssociation("abe"), 2);
  key = description = command = "stale";
  EXPECT_EQ(reg.GetAssociation("xyz", key, description, command), 2);
  EXPECT_EQ(key + description + command, "");
}

TEST_F(RegistryTest, ValuesByType) {
  const std::string k = "Software\\Vendor\\Tool";
  EXPECT_EQ(reg.WinRegSetKeyValue(HKEY_CURRENT_USER, k, "Count", Variant(int32_t{5})), 2);  // no such key yet
  EXPECT_EQ(reg.WinRegCreateNewKey(HKEY_CURRENT_USER, k), 0);
  EXPECT_EQ(reg.WinRegCreateNewKey(HKEY_CURRENT_USER, k), 0);  // an existing key is simply opened

  struct Case {
    const char* name;
    Variant in;
    int32_t code;
    Variant out;
  } cases[] = {
      {"Count", Variant(int32_t{261}), 0, Variant(int32_t{261})},
      {"Negative", Variant(-7.0), 0, Variant(int32_t{-7})},
      {"Text", Variant(std::string("caf\xE9 = [x]")), 0, Variant(std::string("caf\xE9 = [x]"))},
      {"", Variant(std::string("default")), 0, Variant(std::string("default"))},
      {"Bad", Variant::FromBytes({1, 2}), -errTypeMismatch, Variant()},
      {"Huge", Variant(3e10), -errOverflow, Variant()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reg.WinRegSetKeyValue(HKEY_CURRENT_USER, k, c.name, c.in), c.code) << c.name;
    if (c.code != 0) continue;
    Variant read;
    EXPECT_EQ(reg.WinRegQueryValue(HKEY_CURRENT_USER, k, c.name, read), 0) << c.name;
    EXPECT_EQ(read, c.out) << c.name;
  }
  // Names ignore case; a missing value or key gives 2; an unknown root 6.
  Variant read;
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_CURRENT_USER, "SOFTWARE\\vendor\\TOOL", "count", read), 0);
  EXPECT_EQ(read, Variant(int32_t{261}));
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_CURRENT_USER, k, "Missing", read), 2);
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_CURRENT_USER, k + "\\None", "", read), 2);
  EXPECT_EQ(reg.WinRegQueryValue(0x12345, k, "Count", read), 6);
  // Another root holds its own tree.
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, k, "Count", read), 2);

  // The library's internal read: 32-bit values as decimal text.
  std::string text;
  int32_t root = HKEY_CURRENT_USER;
  auto& sys = detail::Internal<clsUtil__System>();
  EXPECT_TRUE(sys.RegGetKeyValue(root, k, "Count", text));
  EXPECT_EQ(text, "261");
  EXPECT_TRUE(sys.RegGetKeyValue(root, k, "Text", text));
  EXPECT_EQ(text, "caf\xE9 = [x]");
  EXPECT_FALSE(sys.RegGetKeyValue(root, k, "Missing", text));
  EXPECT_EQ(text, "");
}

TEST_F(RegistryTest, FileTypesTheMembersDoNotWrite) {
  // A file another program wrote: raw bytes and a text with environment references.
  QDir().mkpath(QString::fromStdString(Folder()));
  QFile f(QString::fromStdString(Folder() + "/HKEY_LOCAL_MACHINE.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Tools]\r\nRaw=hex(3):0102ff\r\nHome=expand:%TB37_REG_TEST%/docs\r\nUnknown=expand:%NO_SUCH_VAR_X%\r\n"
          "Long=expand:%TB37_REG_LONG%\r\n");
  f.close();
  ::setenv("TB37_REG_TEST", "/home/tester", 1);
  ::setenv("TB37_REG_LONG", std::string(300, 'x').c_str(), 1);
  Variant v(std::string("untouched"));
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, "Tools", "Raw", v), 87);
  EXPECT_EQ(v, Variant(std::string("untouched")));
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, "Tools", "Home", v), 0);
  EXPECT_EQ(v, Variant(std::string("/home/tester/docs")));
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, "Tools", "Unknown", v), 0);
  EXPECT_EQ(v, Variant(std::string("%NO_SUCH_VAR_X%")));
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, "Tools", "Long", v), -1);  // beyond the buffer
  EXPECT_TRUE(v.IsEmpty());
  ::unsetenv("TB37_REG_TEST");
  ::unsetenv("TB37_REG_LONG");

  // Enumerating values appends names and data as text.
  auto names = NewCollection(), values = NewCollection();
  names->Add(Variant(std::string("kept")));
  EXPECT_EQ(reg.WinRegEnumValuesStr(HKEY_LOCAL_MACHINE, "Tools", names, values), 0);
  EXPECT_EQ(Texts(*names), (std::vector<std::string>{"kept", "Raw", "Home", "Unknown", "Long"}));
  EXPECT_EQ(values->Item(2).ToString(), "%TB37_REG_TEST%/docs");
}

TEST_F(RegistryTest, KeysAndEnumeration) {
  for (const char* k : {"Root\\beta", "Root\\Alpha\\Deep", "Root\\gamma"})
    EXPECT_EQ(reg.WinRegCreateNewKey(HKEY_CURRENT_USER, k), 0);
  auto names = NewCollection();
  names->Add(Variant(std::string("emptied first")));
  EXPECT_EQ(reg.WinRegEnumKeys(HKEY_CURRENT_USER, "Root", names), 0);
  EXPECT_EQ(Texts(*names), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(reg.WinRegEnumKeys(HKEY_CURRENT_USER, "Root\\gamma", names), 0);
  EXPECT_EQ(names->Count(), 0);
  EXPECT_EQ(reg.WinRegEnumKeys(HKEY_CURRENT_USER, "Nothing", names), 2);
  // A name is listed up to its first zero byte.
  EXPECT_EQ(reg.WinRegCreateNewKey(HKEY_CURRENT_USER, std::string("Root\\gamma\\Ze\0ro", 15)), 0);
  EXPECT_EQ(reg.WinRegEnumKeys(HKEY_CURRENT_USER, "Root\\gamma", names), 0);
  EXPECT_EQ(Texts(*names), (std::vector<std::string>{"Ze"}));
  EXPECT_EQ(reg.WinRegDeleteKey(HKEY_CURRENT_USER, std::string("Root\\gamma\\Ze\0ro", 15)), 0);

  // A key with subkeys and a root are kept; a missing key gives 2.
  EXPECT_EQ(reg.WinRegDeleteKey(HKEY_CURRENT_USER, "Root\\Alpha"), 5);
  EXPECT_EQ(reg.WinRegDeleteKey(HKEY_CURRENT_USER, ""), 5);
  EXPECT_EQ(reg.WinRegDeleteKey(HKEY_CURRENT_USER, "Root\\Alpha\\deep"), 0);
  EXPECT_EQ(reg.WinRegDeleteKey(HKEY_CURRENT_USER, "Root\\Alpha"), 0);
  EXPECT_EQ(reg.WinRegDeleteKey(HKEY_CURRENT_USER, "Root\\Alpha"), 2);

  // An unusable collection is the caller's error.
  std::shared_ptr<Collection> none;
  EXPECT_EQ(testsupport::ErrorNumberOf([&] { reg.WinRegEnumKeys(HKEY_CURRENT_USER, "Root", none); }),
            errObjectNotSet);
  reg.WinRegSetKeyValue(HKEY_CURRENT_USER, "Root", "v", Variant(int32_t{1}));
  EXPECT_EQ(testsupport::ErrorNumberOf([&] { reg.WinRegEnumValuesStr(HKEY_CURRENT_USER, "Root", none, names); }),
            errObjectNotSet);
}

TEST_F(RegistryTest, FailedSaveIsReportedAsNegatedError) {
  // The registry folder's place is taken by a file: nothing can be saved.
  QFile blocker(QString::fromStdString(Folder()));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  int32_t r = reg.WinRegCreateNewKey(HKEY_CURRENT_USER, "Key");
  EXPECT_LT(r, 0);
  EXPECT_NE(r, -1);
}

// Keys are bounded as the registry's are: a name of 255 characters, 512 levels. A path past them is refused by
// every member with 87 and changes nothing; a path within them is written as one line, not one per level.
TEST_F(RegistryTest, PathsPastTheBoundsGive87) {
  const std::string name255(255, 'n'), name256(256, 'n');
  ASSERT_EQ(reg.WinRegCreateNewKey(HKEY_CURRENT_USER, "Base"), 0);
  const std::string file = RootFile("HKEY_CURRENT_USER");
  const std::string before = filetest::ReadBytes(file);
  auto names = NewCollection(), values = NewCollection();
  Variant read;
  const std::vector<std::pair<const char*, std::function<int32_t(const std::string&)>>> members = {
      {"WinRegCreateNewKey", [&](const std::string& p) { return reg.WinRegCreateNewKey(HKEY_CURRENT_USER, p); }},
      {"WinRegDeleteKey", [&](const std::string& p) { return reg.WinRegDeleteKey(HKEY_CURRENT_USER, p); }},
      {"WinRegEnumKeys", [&](const std::string& p) { return reg.WinRegEnumKeys(HKEY_CURRENT_USER, p, names); }},
      {"WinRegEnumValuesStr",
       [&](const std::string& p) { return reg.WinRegEnumValuesStr(HKEY_CURRENT_USER, p, names, values); }},
      {"WinRegQueryValue", [&](const std::string& p) { return reg.WinRegQueryValue(HKEY_CURRENT_USER, p, "", read); }},
      {"WinRegSetKeyValue",
       [&](const std::string& p) { return reg.WinRegSetKeyValue(HKEY_CURRENT_USER, p, "", Variant(int32_t{1})); }},
  };
  const std::vector<std::pair<const char*, std::string>> paths = {
      {"a name of 256 characters", "Base\\" + name256},
      {"513 levels", DeepPath(513)},
      {"60,000 levels", DeepPath(60000)},
  };
  for (const auto& [member, call] : members)
    for (const auto& [what, path] : paths) EXPECT_EQ(call(path), 87) << member << ", " << what;
  EXPECT_TRUE(filetest::ReadBytes(file) == before) << "the file changed";
  Variant none;
  EXPECT_EQ(reg.MakeAssociation("abc", name256, "Too long", "/opt/demo/viewer", &none), 87);

  // At the bounds: created, and written as one line with its values.
  EXPECT_EQ(reg.WinRegCreateNewKey(HKEY_CURRENT_USER, "Base\\" + name255), 0);
  const std::string deep = DeepPath(512);
  EXPECT_EQ(reg.WinRegCreateNewKey(HKEY_CURRENT_USER, deep), 0);
  EXPECT_EQ(reg.WinRegSetKeyValue(HKEY_CURRENT_USER, deep, "v", Variant(std::string("x"))), 0);
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_CURRENT_USER, "\\" + deep + "\\", "v", read), 0);  // empty parts ignored
  EXPECT_EQ(read, Variant(std::string("x")));
  const std::string text = filetest::ReadBytes(file);
  EXPECT_LT(text.size(), deep.size() + name255.size() + 200);
  EXPECT_NE(text.find("\r\n[" + deep + "]\r\nv=sz:x\r\n"), std::string::npos);
  EXPECT_EQ(reg.WinRegEnumKeys(HKEY_CURRENT_USER, DeepPath(511), names), 0);
  EXPECT_EQ(Texts(*names), (std::vector<std::string>{"k"}));
}

// A file can hold what no member writes: a "[path]" line past the bounds makes no key and its values are lost; the
// next save writes what the file holds within the bounds.
TEST_F(RegistryTest, AFileWithAPathPastTheBounds) {
  const std::string file = RootFile("HKEY_LOCAL_MACHINE");
  const std::string deep = DeepPath(2000);
  QDir().mkpath(QString::fromStdString(Folder()));
  filetest::WriteBytes(file, "[Good]\r\nv=sz:kept\r\n[" + deep + "]\r\nlost=sz:deep\r\n[Good\\" +
                                 std::string(256, 'n') + "]\r\nlost=sz:long\r\n[Next\\%6E" + std::string(255, 'n') +
                                 "]\r\nlost=sz:escaped\r\n[Last]\r\nw=dword:3\r\n");
  const size_t readSize = filetest::ReadBytes(file).size();
  auto names = NewCollection();
  EXPECT_EQ(reg.WinRegEnumKeys(HKEY_LOCAL_MACHINE, "", names), 0);
  EXPECT_EQ(Texts(*names), (std::vector<std::string>{"Good", "Last"}));
  EXPECT_EQ(reg.WinRegEnumKeys(HKEY_LOCAL_MACHINE, "Good", names), 0);
  EXPECT_EQ(names->Count(), 0);
  Variant read;
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, deep, "lost", read), 87);
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, DeepPath(512), "lost", read), 2);
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, "Good", "v", read), 0);
  EXPECT_EQ(read, Variant(std::string("kept")));
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, "Last", "w", read), 0);
  EXPECT_EQ(read, Variant(int32_t{3}));

  EXPECT_EQ(reg.WinRegSetKeyValue(HKEY_LOCAL_MACHINE, "Good", "added", Variant(int32_t{5})), 0);
  EXPECT_EQ(filetest::ReadBytes(file),
            "; Toolbox37 registry\r\n[Good]\r\nv=sz:kept\r\nadded=dword:5\r\n[Last]\r\nw=dword:3\r\n");
  EXPECT_LT(filetest::ReadBytes(file).size(), readSize);
}

// Any error inside a catching member ends it with the error's number negated, running out of memory too (-7): a
// registry file of 3 MiB cannot be read while every allocation of 2 MiB or more fails. Nothing changes, and the file
// read is closed.
TEST_F(RegistryTest, OutOfMemoryInsideAMemberIsItsResult) {
  const std::string big(1 << 20, '\x01');  // written as %01, three bytes each
  ASSERT_EQ(reg.WinRegCreateNewKey(HKEY_CURRENT_USER, "Big"), 0);
  ASSERT_EQ(reg.WinRegSetKeyValue(HKEY_CURRENT_USER, "Big", "v", Variant(big)), 0);
  const std::string file = RootFile("HKEY_CURRENT_USER");
  const std::string before = filetest::ReadBytes(file);
  ASSERT_GT(before.size(), size_t{3} << 20);

  auto names = NewCollection();
  Variant read(std::string("untouched")), small(std::string("x"));
  const size_t openFiles = filetest::FolderEntries("/proc/self/fd").size();
  std::vector<std::pair<const char*, int32_t>> results;
  {
    FailingAllocations failing(size_t{2} << 20);
    results = {{"WinRegCreateNewKey", reg.WinRegCreateNewKey(HKEY_CURRENT_USER, "Other")},
               {"WinRegDeleteKey", reg.WinRegDeleteKey(HKEY_CURRENT_USER, "Big")},
               {"WinRegEnumKeys", reg.WinRegEnumKeys(HKEY_CURRENT_USER, "", names)},
               {"WinRegQueryValue", reg.WinRegQueryValue(HKEY_CURRENT_USER, "Big", "v", read)},
               {"WinRegSetKeyValue", reg.WinRegSetKeyValue(HKEY_CURRENT_USER, "Big", "w", small)}};
  }
  for (const auto& [member, result] : results) EXPECT_EQ(result, -7) << member;
  EXPECT_EQ(filetest::FolderEntries("/proc/self/fd").size(), openFiles);  // every file read was closed
  EXPECT_EQ(read, Variant(std::string("untouched")));
  EXPECT_TRUE(filetest::ReadBytes(file) == before) << "the file changed";
  EXPECT_EQ(reg.WinRegQueryValue(HKEY_CURRENT_USER, "Big", "v", read), 0);
  EXPECT_TRUE(read == Variant(big)) << "the value changed";
}

TEST(RegistryFile, FormatReadsBackWhatItWrote) {
  detail::RegKey root;
  detail::RegKey& a = root.AddSubKey("Odd [name] 100%");
  a.Values.emplace_back("", detail::RegValue{REG_SZ, "line1\r\nline2 = %PATH% ;x"});
  a.Values.emplace_back("=;[", detail::RegValue{REG_DWORD, std::string("\x05\x01\0\0", 4)});
  a.Values.emplace_back("bin", detail::RegValue{REG_BINARY, std::string("\0\xff", 2)});
  a.AddSubKey("child").Values.emplace_back("e", detail::RegValue{REG_EXPAND_SZ, "%HOME%"});
  root.AddSubKey("empty");
  const std::string text = detail::FormatRegistryFile(root);
  auto back = detail::ParseRegistryFile(text);
  EXPECT_EQ(detail::FormatRegistryFile(*back), text);
  detail::RegKey* odd = detail::FindRegKey(*back, "odd [NAME] 100%");
  ASSERT_NE(odd, nullptr);
  ASSERT_EQ(odd->Values.size(), 3u);
  EXPECT_EQ(odd->Values[0].second.Data, "line1\r\nline2 = %PATH% ;x");
  EXPECT_EQ(odd->Values[1].first, "=;[");
  EXPECT_EQ(odd->Values[1].second.Data, std::string("\x05\x01\0\0", 4));
  EXPECT_EQ(odd->Values[2].second.Type, REG_BINARY);
  EXPECT_NE(detail::FindRegKey(*back, "Odd [name] 100%\\child"), nullptr);
  EXPECT_NE(detail::FindRegKey(*back, "EMPTY"), nullptr);
}

TEST(RegistryFile, DamagedLinesAreSkipped) {
  auto root = detail::ParseRegistryFile(
      "[Good]\nok=dword:7\nbad=dword:7x\nnotype=abc\n[Unclosed\nlost=sz:x\n[Good\\%5Cslash]\n[Next]\nhex=hex(3):0g\n"
      "odd=hex(3):012\nfine=sz:%41%4\n");
  detail::RegKey* good = detail::FindRegKey(*root, "Good");
  ASSERT_NE(good, nullptr);
  ASSERT_EQ(good->Values.size(), 1u);
  EXPECT_EQ(good->Values[0].first, "ok");
  EXPECT_EQ(good->SubKeys.size(), 0u);  // a name with a separator in it is no key
  detail::RegKey* next = detail::FindRegKey(*root, "Next");
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(next->Values.size(), 1u);
  EXPECT_EQ(next->Values[0].second.Data, "A%4");
}

// A damaged file can hold a key path of any depth: the tree is read, written and taken apart without a call per
// level. Each part runs in a process of its own (a stack overflow fails the test, not the run): a line of 300,000
// levels read and skipped (no key lies deeper than 512 levels); a path of 512 levels written and read back on a
// thread with a stack of 256 KiB.
TEST(RegistryFile, DeepKeyPathsNeedNoStackPerLevel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string at = DeepPath(512);
        auto root = detail::ParseRegistryFile("[" + DeepPath(300000) + "]\r\nv=dword:7\r\n[" + DeepPath(513) +
                                              "]\r\nv=dword:8\r\n[" + at + "]\r\nv=dword:9\r\n");
        // The depth of the deepest key, walked level by level.
        size_t depth = 0;
        std::vector<const detail::RegKey*> level{root.get()};
        while (!level.empty()) {
          std::vector<const detail::RegKey*> next;
          for (const detail::RegKey* key : level)
            for (const auto& sub : key->SubKeys) next.push_back(sub.get());
          if (!next.empty()) ++depth;
          level = std::move(next);
        }
        const detail::RegKey* deepest = detail::FindRegKey(*root, at);
        const bool kept = deepest && deepest->Values.size() == 1 && detail::DwordValue(deepest->Values[0].second.Data) == 9;
        root.reset();
        std::_Exit(depth == 512 && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        struct Job {
          std::string path;
          bool same = false;
        } job{DeepPath(512)};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        pthread_t thread;
        const auto run = [](void* argument) -> void* {
          auto& job = *static_cast<Job*>(argument);
          auto root = detail::ParseRegistryFile("[" + job.path + "]\r\nv=sz:x\r\n");
          const std::string text = detail::FormatRegistryFile(*root);
          auto back = detail::ParseRegistryFile(text);
          job.same = detail::FormatRegistryFile(*back) == text && detail::FindRegKey(*back, job.path) &&
                     text == "; Toolbox37 registry\r\n[" + job.path + "]\r\nv=sz:x\r\n";
          return nullptr;
        };
        if (pthread_create(&thread, &attributes, run, &job) != 0) std::_Exit(2);
        pthread_join(thread, nullptr);
        std::_Exit(job.same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
