// The access file: the verifiers compare the normalised entry with the stored yescrypt strings; a missing or
// malformed key never matches; the shipped file holds the delivered values; the hash tool makes lines that verify.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "tester/shell/AccessFile.h"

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
  struct Case {
    const char* what;
    std::string lines;
  };
  const Case cases[] = {
      {"no keys", ""},
      {"empty values", "DeveloperPassword=\r\nServiceGate=\r\n"},
      {"plain value", "DeveloperPassword=QQ1\r\nServiceGate=GK\r\n"},
      {"broken yescrypt string", "DeveloperPassword=$y$j9T$$\r\nServiceGate=$y$zz\r\n"},
      {"unknown method", "DeveloperPassword=$9$abc$def\r\nServiceGate=*0\r\n"},
  };
  for (const Case& c : cases) {
    const AccessVerifier access(WriteAccessFile(dir, c.lines));
    EXPECT_FALSE(access.DeveloperPassword("QQ1")) << c.what;
    EXPECT_FALSE(access.DeveloperPassword("")) << c.what;
    EXPECT_FALSE(access.ServiceGateForMenu("GK")) << c.what;
    EXPECT_FALSE(access.ServiceGateForCommand("")) << c.what;
  }
  const AccessVerifier absent(dir.path().toStdString() + "/none.ini");
  EXPECT_FALSE(absent.HasKey(AccessKey::ServicePassword));
  EXPECT_FALSE(absent.ServicePassword(""));
}

TEST(AccessFile, ShippedFileHoldsTheDeliveredValues) {
  // The repository's file and the copy the build puts beside the programs' share folder.
  for (const std::string& path : {std::string(RZ5K_SHIPPED_ACCESS_FILE), AccessFilePath()}) {
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const AccessVerifier access(path);
    EXPECT_TRUE(access.DeveloperPassword("qlm8241")) << path;
    EXPECT_TRUE(access.ServicePassword("KT8170")) << path;
    EXPECT_FALSE(access.ServicePassword("QLM8241")) << path;
    EXPECT_TRUE(access.ServiceGateForMenu(" xj  ")) << path;
    EXPECT_FALSE(access.ServiceGateForCommand("XJ ")) << path;
    EXPECT_TRUE(access.ServiceGateForCommand("xj")) << path;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* plain : {"QLM8241", "KT8170", "=XJ"}) EXPECT_EQ(text.find(plain), std::string::npos) << plain;
  }
}

TEST(AccessFile, PathIsBesideTheProgramsShareFolder) {
  const std::string bin = QCoreApplication::applicationDirPath().toStdString();
  EXPECT_EQ(AccessFilePath(),
            (std::filesystem::path(bin).parent_path() / "share" / "RZ5KTest" / "access.ini").string());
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

  EXPECT_EQ(run("ServicePassword", "\n", nullptr), 1);       // empty
  EXPECT_EQ(run("ServiceGate", " AB\n", nullptr), 1);        // blanks around a gate
  EXPECT_EQ(run("Password", "x\n", nullptr), 2);             // unknown key
}

}  // namespace
}  // namespace RZ5KTest
