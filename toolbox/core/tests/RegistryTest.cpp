#include <gtest/gtest.h>
#include <pthread.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Registry.h"
#include "toolbox/core/clsUtil__System.h"

using namespace Toolbox37;
using testsupport::Texts;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    detail::SetRegistryFolder(dir_.path().toStdString() + "/registry");
  }
  void TearDown() override { detail::SetRegistryFolder(""); }

  std::string Folder() const { return dir_.path().toStdString() + "/registry"; }
  clsUtil__Registry& reg = detail::Internal<clsUtil__Registry>();

 private:
  QTemporaryDir dir_;
};

std::shared_ptr<Collection> NewCollection() { return std::make_shared<Collection>(); }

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
// level. Each part runs in a process of its own (a stack overflow fails the test, not the run): a path of 300,000
// levels read and dropped; a path of 3,000 levels written and read back on a thread with a stack of 256 KiB.
TEST(RegistryFile, DeepKeyPathsNeedNoStackPerLevel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto deepPath = [](size_t levels) {
    std::string path = "k";
    for (size_t i = 1; i < levels; ++i) path += "\\k";
    return path;
  };
  EXPECT_EXIT(
      {
        const std::string path = deepPath(300000);
        auto root = detail::ParseRegistryFile("[" + path + "]\r\nv=dword:7\r\n");
        const detail::RegKey* deepest = detail::FindRegKey(*root, path);
        const bool found = deepest && deepest->Values.size() == 1 && deepest->SubKeys.empty();
        root.reset();
        std::_Exit(found ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        struct Job {
          std::string path;
          bool same = false;
        } job{deepPath(3000)};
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
                     text.find("[" + job.path + "]\r\nv=sz:x\r\n") != std::string::npos;
          return nullptr;
        };
        if (pthread_create(&thread, &attributes, run, &job) != 0) std::_Exit(2);
        pthread_join(thread, nullptr);
        std::_Exit(job.same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
