// The access file: the verifiers compare the normalised entry with the stored yescrypt strings; a missing or
// malformed key, another crypt method, a file others could have written, or a copy beside a copied program never
// matches; wrong entries slow the next check down; the shipped file holds the delivered values; the hash tool makes
// lines that verify, for letters beyond ASCII too.
#include <crypt.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tester/shell/AccessFile.h"
#include "toolbox/core/TimeSource.h"

namespace RZ5KTest {
namespace {

// A fixture file with the given lines below "[Access]".
std::string WriteAccessFile(const QTemporaryDir& dir, const std::string& lines) {
  const std::string path = dir.path().toStdString() + "/access.ini";
  std::ofstream(path, std::ios::binary) << "; fixture\r\n[Access]\r\n" << lines;
  return path;
}

TEST(AccessFile, VerifiersCompareTheEntryAsTheProgramDoes) {
  QTemporaryDir dir;
  const std::string path = WriteAccessFile(
      dir, "DeveloperPassword=" + HashAccessValue(NormalisePassword("Secret7x")) + "\r\n" +
               "ServicePassword=" + HashAccessValue(NormalisePassword("abc123")) + "\r\n" +
               "ServiceGate=" + HashAccessValue(NormaliseGateForCommand("Gk")) + "\r\n");
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());  // wrong entries wait
  const AccessVerifier access(path);
  struct Case {
    const char* what;
    bool result;
    bool expected;
  };
  const Case cases[] = {
      {"developer right", access.DeveloperPassword("SECRET7X"), true},
      {"developer lower case", access.DeveloperPassword("secret7x"), true},
      {"developer wrong", access.DeveloperPassword("secret7"), false},
      {"developer empty", access.DeveloperPassword(""), false},
      {"developer with a blank", access.DeveloperPassword("secret7x "), false},
      {"service right", access.ServicePassword("ABC123"), true},
      {"service is not the developer's", access.ServicePassword("secret7x"), false},
      {"menu gate lower case with blanks", access.ServiceGateForMenu("  gk "), true},
      {"menu gate other name", access.ServiceGateForMenu("gkx"), false},
      {"command gate lower case", access.ServiceGateForCommand("gk"), true},
      {"command gate with a trailing blank", access.ServiceGateForCommand("GK "), false},
      {"command gate empty", access.ServiceGateForCommand(""), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(AccessFile, MissingOrMalformedKeysNeverMatch) {
  QTemporaryDir dir;
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  struct Case {
    const char* what;
    std::string lines;
  };
  const Case cases[] = {
      {"no keys", ""},
      {"empty values", "DeveloperPassword=\r\nServiceGate=\r\n"},
      {"plain value", "DeveloperPassword=QQ1\r\nServiceGate=GK\r\n"},
      {"broken yescrypt string", "DeveloperPassword=$y$j9T$$\r\nServiceGate=$y$zz\r\n"},
      {"bare yescrypt prefix", "DeveloperPassword=$y$\r\nServiceGate=$y$j9T$\r\n"},
      {"unknown method", "DeveloperPassword=$9$abc$def\r\nServiceGate=*0\r\n"},
  };
  for (const Case& c : cases) {
    const AccessVerifier access(WriteAccessFile(dir, c.lines));
    EXPECT_FALSE(access.HasKey(AccessKey::DeveloperPassword)) << c.what;
    EXPECT_FALSE(access.HasKey(AccessKey::ServiceGate)) << c.what;
    EXPECT_FALSE(access.Unavailable(AccessKey::DeveloperPassword).empty()) << c.what;
    EXPECT_FALSE(access.DeveloperPassword("QQ1")) << c.what;
    EXPECT_FALSE(access.DeveloperPassword("")) << c.what;
    EXPECT_FALSE(access.ServiceGateForMenu("GK")) << c.what;
    EXPECT_FALSE(access.ServiceGateForCommand("")) << c.what;
  }
  const AccessVerifier absent(dir.path().toStdString() + "/none.ini");
  EXPECT_FALSE(absent.HasKey(AccessKey::ServicePassword));
  EXPECT_FALSE(absent.ServicePassword(""));
}

// The messages name the file as Windows-1252 text: "ü" as its one byte, a letter Windows-1252 cannot hold by its code.
TEST(AccessFile, MessagesNameTheFileInWindows1252) {
  QTemporaryDir dir;
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  const std::string base = dir.path().toStdString();
  const AccessVerifier missing(base + "/Pr\xC3\xBC" "fstand/access.ini", AccessFileTrust{::geteuid(), base});
  EXPECT_EQ(missing.Refusal(), "The access file " + base + "/Pr\xFC" "fstand/access.ini does not exist.");
  ASSERT_TRUE(QDir(dir.path()).mkdir("\u03a9"));
  std::ofstream(base + "/\xCE\xA9/access.ini", std::ios::binary) << "[Access]\r\n";
  const AccessVerifier noKey(base + "/\xCE\xA9/access.ini");
  EXPECT_EQ(noKey.Unavailable(AccessKey::ServiceGate),
            "The access file " + base + "/<U+03A9>/access.ini holds no ServiceGate.");
}

// A string that starts like a yescrypt hash but is not a whole one can never match: the key counts as missing, and
// the function says why it is not available. Only "$y$", parameters, salt and the 43-character hash, all in crypt's
// base-64 alphabet, count.
TEST(AccessFile, IncompleteYescryptStringsAreNotOffered) {
  QTemporaryDir dir;
  const std::string good = HashAccessValue(NormalisePassword("QQ1"));
  ASSERT_TRUE(IsYescryptVerifier(good)) << good;
  const std::string hash = good.substr(good.rfind('$') + 1);
  ASSERT_EQ(hash.size(), 43u);
  struct Case {
    std::string stored;
    bool usable;
  };
  const Case cases[] = {
      {good, true},
      {"$y$", false},
      {"$y$j9T$", false},
      {"$y$j9T$$", false},
      {"$y$j9T$salt", false},
      {"$y$j9T$salt$", false},
      {"$y$j9T$$" + hash, false},                     // no salt
      {"$y$$salt$" + hash, false},                    // no parameters
      {"$y$j9T$salt$" + hash.substr(1), false},       // hash one character short
      {"$y$j9T$salt$" + hash + "A", false},           // one too long
      {"$y$j9T$sa!t$" + hash, false},                 // not crypt's alphabet
      {"$y$j9T$salt$" + hash.substr(1) + "=", false},
      {"$y$j9T$salt$" + hash, true},                  // well formed (it matches nothing)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(IsYescryptVerifier(c.stored), c.usable);
    const AccessVerifier access(WriteAccessFile(dir, "DeveloperPassword=" + c.stored + "\r\n"));
    EXPECT_EQ(access.HasKey(AccessKey::DeveloperPassword), c.usable);
    const std::string why = access.Unavailable(AccessKey::DeveloperPassword);
    if (c.usable) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_EQ(why, "The DeveloperPassword of the access file " + dir.path().toStdString() +
                         "/access.ini is not a complete yescrypt hash (make one with rz5k-access-hash).");
    }
  }
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  const AccessVerifier access(WriteAccessFile(dir, "DeveloperPassword=" + good + "\r\n"));
  EXPECT_TRUE(access.DeveloperPassword("qq1"));
}

TEST(AccessFile, ShippedFileHoldsTheDeliveredValues) {
  // A copy of the repository's file, read-only as an installation has it.
  QTemporaryDir dir;
  const std::string path = dir.filePath("access.ini").toStdString();
  std::filesystem::copy_file(RZ5K_SHIPPED_ACCESS_FILE, path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  const AccessVerifier access(path);
  EXPECT_EQ(access.Refusal(), "");
  EXPECT_TRUE(access.DeveloperPassword("qlm8241"));
  EXPECT_TRUE(access.ServicePassword("KT8170"));
  EXPECT_FALSE(access.ServicePassword("QLM8241"));
  EXPECT_TRUE(access.ServiceGateForMenu(" xj  "));
  EXPECT_FALSE(access.ServiceGateForCommand("XJ "));
  EXPECT_TRUE(access.ServiceGateForCommand("xj"));
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* plain : {"QLM8241", "KT8170", "=XJ"}) EXPECT_EQ(text.find(plain), std::string::npos) << plain;
}

// Only yescrypt verifiers (what rz5k-access-hash writes) count: a verifier of another crypt method made for the
// right value opens nothing, and the function says why it is not available.
TEST(AccessFile, OtherCryptMethodsOpenNothing) {
  QTemporaryDir dir;
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  for (const char* setting : {"$1$abcdefgh$", "$5$abcdefgh$", "$6$abcdefgh$", "$2b$05$abcdefghijklmnopqrstuu"}) {
    crypt_data data{};
    const char* hashed = crypt_rn("QQ1", setting, &data, sizeof data);
    if (!hashed || hashed[0] == '*') continue;  // a method this system's crypt does not offer
    const AccessVerifier access(WriteAccessFile(dir, std::string("DeveloperPassword=") + hashed + "\r\n"));
    EXPECT_FALSE(access.HasKey(AccessKey::DeveloperPassword)) << setting;
    EXPECT_FALSE(access.DeveloperPassword("QQ1")) << setting;
    EXPECT_FALSE(VerifyAccessValue("QQ1", hashed)) << setting;
    EXPECT_NE(access.Unavailable(AccessKey::DeveloperPassword).find("is not a yescrypt hash"), std::string::npos);
  }
}

// The file is used only when it and the folders on its path belong to the trusted owner (or root) and neither group
// nor others can write them; anything else counts as no file, whatever it holds.
TEST(AccessFile, FilesOthersCouldHaveWrittenOpenNothing) {
  namespace fs = std::filesystem;
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  const std::string line = "DeveloperPassword=" + HashAccessValue(NormalisePassword("evil")) + "\n";
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<std::string(const fs::path& top)> make;  // the file's path
    const char* reason;                                    // empty: the file is used
  };
  auto write = [&](const fs::path& file, fs::perms mode) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "[Access]\n" << line;
    fs::permissions(file, mode);
    return file.string();
  };
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const Case cases[] = {
      {"read-only", [&](const fs::path& top) { return write(top / "access.ini", readOnly); }, ""},
      {"owner may write", [&](const fs::path& top) { return write(top / "access.ini", readOnly | fs::perms::owner_write); }, ""},
      {"mode 0666", [&](const fs::path& top) { return write(top / "access.ini", fs::perms(0666)); },
       "can be written by its group or by others"},
      {"group may write", [&](const fs::path& top) { return write(top / "access.ini", fs::perms(0464)); },
       "can be written by its group or by others"},
      {"folder others may write",
       [&](const fs::path& top) {
         const std::string file = write(top / "open" / "access.ini", readOnly);
         fs::permissions(top / "open", fs::perms(0777));
         return file;
       },
       "open can be written by its group or by others"},
      {"link into a folder others may write",
       [&](const fs::path& top) {
         write(top / "open" / "real.ini", readOnly);
         fs::permissions(top / "open", fs::perms(01777));
         fs::create_directory_symlink(top / "open", top / "ok");
         return (top / "ok" / "real.ini").string();
       },
       "open can be written by its group or by others"},
      {"not a regular file", [&](const fs::path& top) {
         fs::create_directories(top / "access.ini");
         return (top / "access.ini").string();
       },
       "is not a regular file"},
      {"too large",
       [&](const fs::path& top) {
         const std::string file = write(top / "access.ini", readOnly | fs::perms::owner_write);
         std::ofstream(file, std::ios::app) << std::string(70000, ';');
         return file;
       },
       "is larger than 64 KiB"},
      {"missing", [&](const fs::path& top) { return (top / "none.ini").string(); }, "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string file = c.make(dir.path().toStdString());
    const AccessVerifier access(file, AccessFileTrust{::geteuid(), dir.path().toStdString()});
    const std::string reason = c.reason;
    EXPECT_EQ(access.DeveloperPassword("evil"), reason.empty());
    if (reason.empty()) {
      EXPECT_EQ(access.Unavailable(AccessKey::DeveloperPassword), "");
    } else {
      EXPECT_NE(access.Refusal().find(reason), std::string::npos) << access.Refusal();
      EXPECT_EQ(access.Unavailable(AccessKey::DeveloperPassword), access.Refusal());
    }
  }

  // A file of another owner than the trusted one (and not root): "owner nobody".
  QTemporaryDir dir;
  const std::string file = write(dir.path().toStdString() + "/access.ini", readOnly);
  uid_t trusted = ::geteuid() + 1;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    trusted = 0;
  }
  const AccessVerifier other(file, AccessFileTrust{trusted, dir.path().toStdString()});
  EXPECT_FALSE(other.DeveloperPassword("evil"));
  EXPECT_NE(other.Refusal().find("is not used: it is not owned by root"), std::string::npos) << other.Refusal();

  // Under the installation's trust (root, from "/") a file in a temporary folder is never used, whatever its mode.
  for (const fs::perms mode : {readOnly, fs::perms(0666)}) {
    QTemporaryDir own;
    const AccessVerifier installed(write(own.path().toStdString() + "/access.ini", mode), AccessFileTrust{});
    EXPECT_FALSE(installed.DeveloperPassword("evil"));
    EXPECT_FALSE(installed.Refusal().empty());
  }
}

// After each wrong entry, entries of that password are refused unchecked for longer: 1, 2, 4, 8, 16 s, then 30 s at
// most, for as long as the verifier lasts; a right entry ends the waiting. Nothing sleeps: a check takes no time on
// the kit's clock, and WaitNs tells the login how long it still refuses. The other password and the gate are not
// held up.
TEST(AccessFile, WrongEntriesRefuseTheNextOnesForLongerWithoutWaiting) {
  QTemporaryDir dir;
  const AccessVerifier access(WriteAccessFile(
      dir, "DeveloperPassword=" + HashAccessValue(NormalisePassword("Dev42")) + "\r\nServicePassword=" +
               HashAccessValue(NormalisePassword("KT8170")) + "\r\nServiceGate=" +
               HashAccessValue(NormaliseGateForCommand("XJ")) + "\r\n"));
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000);
  Toolbox37::ScopedClock scoped(clock);
  // The seconds still to wait, rounded up, as the login shows them.
  auto waitOf = [&](AccessKey key) { return static_cast<int>((access.WaitNs(key) + 999'999'999) / 1'000'000'000); };
  struct Step {
    int advance;  // seconds the clock goes on first
    const char* entry;
    bool developer;
    bool passes;
    int waitAfter;  // seconds that password then refuses entries
  };
  const Step steps[] = {
      {0, "x", true, false, 1},       {0, "dev42", true, false, 1},  // refused unchecked, and the wait stays
      {1, "x", true, false, 2},       {2, "x", true, false, 4},      {4, "x", true, false, 8},
      {0, "KT8170", false, true, 0},  // the other password is not held up
      {8, "x", true, false, 16},      {16, "x", true, false, 30},    {30, "x", true, false, 30},
      {29, "dev42", true, false, 1},  // a second early
      {1, "dev42", true, true, 0},    {0, "x", true, false, 1},      {0, "x", false, false, 1},
      {0, "KT8170", false, false, 1},  {1, "KT8170", false, true, 0}, {0, "KT8170", false, true, 0},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    clock->Advance(int64_t{s.advance} * 1'000'000'000);
    const int64_t start = clock->Peek();
    const bool passed = s.developer ? access.DeveloperPassword(s.entry) : access.ServicePassword(s.entry);
    EXPECT_LT(clock->Peek() - start, 1'000'000) << "step " << i << ": the check slept";
    EXPECT_EQ(passed, s.passes) << "step " << i;
    EXPECT_EQ(waitOf(s.developer ? AccessKey::DeveloperPassword : AccessKey::ServicePassword), s.waitAfter)
        << "step " << i;
  }
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(access.ServiceGateForMenu("QQ"));
  EXPECT_EQ(access.WaitNs(AccessKey::ServiceGate), 0);
  EXPECT_TRUE(access.ServiceGateForMenu("xj"));
  EXPECT_EQ(LoginThrottleSeconds(1000000), 30);

  // A new verifier (a new program run) starts without waiting.
  const AccessVerifier next(dir.filePath("access.ini").toStdString());
  EXPECT_EQ(next.WaitNs(AccessKey::DeveloperPassword), 0);
  EXPECT_TRUE(next.DeveloperPassword("DEV42"));
}

// The place of the access file is fixed by the build: a copy of a program with its own share/RZ5KTest/access.ini
// beside it still looks only at the installation's file.
TEST(AccessFile, CopiedProgramWithItsOwnShareFolderOpensNothing) {
  namespace fs = std::filesystem;
  const std::string installed = AccessFilePath();
  ASSERT_FALSE(installed.empty());
  EXPECT_EQ(installed.front(), '/');
  EXPECT_EQ(AccessVerifier().FilePath(), installed);

  QTemporaryDir prefix;
  const fs::path bin = fs::path(prefix.path().toStdString()) / "bin";
  const fs::path share = fs::path(prefix.path().toStdString()) / "share" / "RZ5KTest";
  fs::create_directories(bin);
  fs::create_directories(share);
  fs::copy_file(QCoreApplication::applicationDirPath().toStdString() + "/rz5k-access-hash", bin / "rz5k-access-hash");
  // The copy finds the kit's libraries beside its folder, as in an installation.
  fs::create_directory_symlink(fs::canonical(QCoreApplication::applicationDirPath().toStdString() + "/../lib"),
                               fs::path(prefix.path().toStdString()) / "lib");
  // The copy's own file: "evil" for every password, and root-owned and read-only where the test may make it so.
  const std::string evil = HashAccessValue(NormalisePassword("EVIL"));
  std::ofstream(share / "access.ini") << "[Access]\nDeveloperPassword=" << evil << "\nServicePassword=" << evil
                                      << "\nServiceGate=" << evil << "\n";
  fs::permissions(share / "access.ini", fs::perms(0444));
  ASSERT_NE(installed, (share / "access.ini").string());

  QProcess process;
  process.start(QString::fromStdString((bin / "rz5k-access-hash").string()), {"--check"});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << out.toStdString();
  EXPECT_EQ(lines[0].toStdString(), "access file: " + installed);
  EXPECT_FALSE(out.contains(prefix.path())) << out.toStdString();
  // The copy reports what the installation's file gives, nothing of its own file.
  const AccessVerifier installation;
  const AccessKey keys[] = {AccessKey::DeveloperPassword, AccessKey::ServicePassword, AccessKey::ServiceGate};
  bool all = true;
  for (size_t i = 0; i < 3; ++i) {
    const std::string why = installation.Unavailable(keys[i]);
    all = all && why.empty();
    EXPECT_EQ(lines[static_cast<int>(i) + 1].toStdString(),
              std::string(AccessKeyName(keys[i])) + ": " + (why.empty() ? "available" : why));
  }
  EXPECT_EQ(process.exitCode(), all ? 0 : 1);
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  EXPECT_FALSE(installation.DeveloperPassword("evil"));
}

TEST(AccessHashTool, PrintsALineThatVerifiesAndRefusesWhatCannotWork) {
  const QString tool = QCoreApplication::applicationDirPath() + "/rz5k-access-hash";
  auto run = [&](const QString& key, const QByteArray& input, QByteArray* out) {
    QProcess process;
    process.start(tool, {key});
    EXPECT_TRUE(process.waitForStarted(30000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    if (out) *out = process.readAllStandardOutput();
    return process.exitCode();
  };
  QByteArray line;
  ASSERT_EQ(run("ServiceGate", "Ab\n", &line), 0);
  ASSERT_TRUE(line.startsWith("ServiceGate=$y$")) << line.toStdString();
  QTemporaryDir dir;
  const AccessVerifier access(WriteAccessFile(dir, line.toStdString()));
  EXPECT_TRUE(access.ServiceGateForMenu(" ab"));
  EXPECT_FALSE(access.ServiceGateForCommand("ab "));

  // Letters beyond ASCII: the tool hashes what the program compares (Windows-1252), so the entry works there.
  ASSERT_EQ(run("DeveloperPassword", "Gr\xC3\xBC\xC3\x9F\x65 \xC3\x86\xE2\x82\xAC\n", &line), 0);
  ASSERT_TRUE(line.startsWith("DeveloperPassword=$y$")) << line.toStdString();
  {
    Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
    const AccessVerifier letters(WriteAccessFile(dir, line.toStdString()));
    EXPECT_TRUE(letters.DeveloperPassword("gr\xFC\xDF" "e \xE6\x80"));  // "grüße æ€" in Windows-1252
    EXPECT_TRUE(letters.DeveloperPassword("GR\xDC\xDF" "E \xC6\x80"));
    EXPECT_FALSE(letters.DeveloperPassword("Gr\xC3\xBC\xC3\x9F\x65 \xC3\x86\xE2\x82\xAC"));  // its UTF-8 bytes
  }
  EXPECT_EQ(run("DeveloperPassword", "\xCE\xA9mega\n", nullptr), 1);  // no Windows-1252 character
  EXPECT_EQ(run("ServicePassword", "\n", nullptr), 1);       // empty
  EXPECT_EQ(run("ServiceGate", " AB\n", nullptr), 1);        // blanks around a gate
  EXPECT_EQ(run("Password", "x\n", nullptr), 2);             // unknown key
}

}  // namespace
}  // namespace RZ5KTest
