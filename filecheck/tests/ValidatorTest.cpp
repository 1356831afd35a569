#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "filecheck/JWV_0001.h"
#include "filecheck/tests/ChecksumByLookups.h"
#include "filecheck/tests/ValidatorTestSupport.h"
#include "toolbox/core/AppObject.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace Chk15_01 {
namespace {

using testsupport::ValidatorTest;
using Toolbox37::testsupport::Raises;

// The template as the format requires it, byte for byte.
const std::string kTemplate =
    "[AboutFile]\r\nFormat= JWV_0001\r\nChecksum= \r\nDescription= \r\nReleaseDate= \r\nApprovedBy= \r\n"
    "Comments= \r\nCompatibleAppName= \r\nCompatibleAppVersions= ";

// A complete "[AboutFile]" section with the checksum line given, then the lines of `more`.
std::vector<std::string> dataFile(const std::string& checksum, const std::string& appName, const std::string& versions,
                                  std::vector<std::string> more = {}) {
  std::vector<std::string> lines{"[AboutFile]",
                                 "Format= JWV_0001",
                                 "Checksum= " + checksum,
                                 "Description= Limits",
                                 "ReleaseDate= 2024-03-01 12:00:00",
                                 "ApprovedBy= QA",
                                 "Comments= ",
                                 "CompatibleAppName= " + appName,
                                 "CompatibleAppVersions= " + versions};
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Checksums worked out by hand: StringHash(s) = sum of code(s_i) * i * k, k raised whenever the hashed text
// differs (case ignored) from the one before; a section name counts with its first key; the sum is kept in
// 16 bits. "AboutFile" at k = 1 is 4570, "FormatJWV_0001" at k = 2 is 15206: 19776 after the first key.
TEST_F(ValidatorTest, ChecksumsOfKnownFiles) {
  const std::string kLong = "x=" + std::string(10000, 'a');
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      // 4570 + hash of the empty text "" (0, k = 2)
      {"section name alone", {"[AboutFile]", "=", "Checksum= 11DA"}},
      // Description 21564 (k 3), ReleaseDate 26328, ApprovedBy 28275, Comments 23694, CompatibleAppName 106883,
      // CompatibleAppVersions 194984 (k 8): 28288
      {"template",
       {"[AboutFile]", "Format= JWV_0001", "Checksum= 6E80", "Description= ", "ReleaseDate= ", "ApprovedBy= ",
        "Comments= ", "CompatibleAppName= ", "CompatibleAppVersions= "}},
      {"stored digits in lower case",
       {"[AboutFile]", "Format= JWV_0001", "Checksum= 6e80", "Description= ", "ReleaseDate= ", "ApprovedBy= ",
        "Comments= ", "CompatibleAppName= ", "CompatibleAppVersions= "}},
      // section "A" 195 (k 3) + "x1" 872 (k 4)
      {"second section", {"[AboutFile]", "Format=JWV_0001", "Checksum=516B", "[A]", "x=1"}},
      {"checksum key in any case, anywhere", {"[AboutFile]", "checksum = 516b", "Format=JWV_0001", "[A]", "x=1"}},
      // "E" takes k 3: "A" 260 (k 4), "x1" 1090 (k 5)
      {"empty section raises k", {"[AboutFile]", "Format=JWV_0001", "Checksum=5286", "[E]", "[A]", "x=1"}},
      // "x1" twice at k 3: 654 + 654
      {"equal consecutive texts share k", {"[AboutFile]", "Format=JWV_0001", "Checksum=525C", "[x1]", "x=1"}},
      // "X1" 558 at k 3, "x1" equal but for case: still k 3, 654
      {"k ignores case, codes do not", {"[AboutFile]", "Format=JWV_0001", "Checksum=51FC", "[X1]", "x=1"}},
      // both keys read the first value: "x1" 872 twice at k 4
      {"duplicate keys", {"[AboutFile]", "Format=JWV_0001", "Checksum=54D3", "[A]", "x=1", "x=2"}},
      // "x" + 10000 "a": 120 + 97 * (10001 * 10002 / 2 - 1) = 4851455120, times k 4 is beyond 32 bits;
      // 19405820480 mod 65536 = 21056; + 195 + 19776 = 41027
      {"long value beyond 32 bits", {"[AboutFile]", "Format=JWV_0001", "Checksum=A043", "[A]", kLong}},
  };
  JWV_0001 validator;
  for (const Case& c : cases) {
    const std::string file = writeLines("known.lim", c.lines);
    validator.File_(file);
    EXPECT_TRUE(validator.ChecksumValidCur_()) << c.what;
    // The same content with another stored value does not check.
    std::vector<std::string> wrong = c.lines;
    for (auto& line : wrong)
      if (line.find("hecksum") != std::string::npos) line = "Checksum= 0001";
    validator.File_(writeLines("known.lim", wrong));
    EXPECT_FALSE(validator.ChecksumValidCur_()) << c.what;
  }
}

// Random files of the lines that decide where sections and keys are found (headers in any case and indented,
// names inside comments and values before their header, duplicate sections and keys, comments, lines without "=",
// text before the first header, nested brackets): the stamped checksum is the one the lookups define.
TEST_F(ValidatorTest, ChecksumIsTheOneTheLookupsDefine) {
  const std::vector<std::string> pieces = {
      "[A]", "[a]", "  [B]  ", "[B] after", "[AboutFile]", "[aboutFILE]", "; comment [A]", "' quoted [B] x=1",
      "x = 1", "X=2", "x=3", "y= [A] ", "  key  =  some value  ", "=", "==", "no equals", "", "   ", "[[A]", "[]",
      "[A", "z=[[A]]", "Checksum= 1234", "checksum=5", "; x=9", "'y=8", "Format= other", "[C]x=1", "[ C ]",
      "w=\xE9t\xC9", "W=\xC9T\xE9", "[\xE9]", "[\xC9]", "v=[\xC9]", "[A]]", "[[B]]"};
  std::mt19937 random(20261217);
  JWV_0001 validator;
  int stamped = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> lines;
    const size_t before = random() % 3;
    for (size_t i = 0; i < before; ++i) lines.push_back(pieces[random() % pieces.size()]);
    const std::vector<std::string> about = dataFile("0000", "Tester.exe", "1.05");
    lines.insert(lines.end(), about.begin(), about.end());
    const size_t more = random() % 40;
    for (size_t i = 0; i < more; ++i) lines.push_back(pieces[random() % pieces.size()]);
    SCOPED_TRACE(round);
    const std::string file = writeLines("random.lim", lines);
    if (!validator.File_(file)) continue;  // text before the header that hides "[AboutFile]"'s keys
    ASSERT_TRUE(validator.MakeValidCur_());
    const std::optional<uint32_t> expected = testsupport::ChecksumByLookups(file);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(std::stoul(validator.GetValidationData_(cvaa_Checksum_), nullptr, 16), *expected);
    EXPECT_TRUE(validator.ChecksumValidCur_());
    ++stamped;
  }
  EXPECT_GT(stamped, 200);
}

// A file that is there but cannot be read (a link to a file whose reading fails; without root also a file nobody may
// read) is no valid file: the load reports through the file object, gives false and leaves nothing loaded, so
// nothing of the file checked before stands for it. "No" to the file object's question ends the check with its
// error, the content emptied all the same.
TEST_F(ValidatorTest, AFileThatDoesNotLoadIsInvalidAndLeavesNothingLoaded) {
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  const std::string good = writeLines(
      "a.lim", dataFile("E748", "Tester.exe", "1.05, 2.10", {"[Limits]", "Umin= 10", "Umax= 20"}));
  std::vector<std::string> unreadable;
  const std::string link = path("b.lim");
  std::filesystem::create_symlink("/proc/self/mem", link);  // a regular file whose reading fails at offset 0
  unreadable.push_back(link);
  if (::geteuid() != 0) {
    const std::string locked = writeLines("c.lim", dataFile("E748", "Tester.exe", "1.05, 2.10"));
    ::chmod(locked.c_str(), 0);
    unreadable.push_back(locked);
  }
  for (const std::string& file : unreadable) {
    for (int32_t answer : {Toolbox37::hooks::mrYes, Toolbox37::hooks::mrNo}) {
      SCOPED_TRACE(file + (answer == Toolbox37::hooks::mrYes ? " continued" : " ended"));
      JWV_0001 validator;
      ASSERT_TRUE(validator.IsValidCur_(&app, good));
      ASSERT_EQ(validator.GetValidationData_(cvaa_Description_), "Limits");
      dialogs.clear();
      dialogAnswer = answer == Toolbox37::hooks::mrYes ? 1 : 2;
      if (answer == Toolbox37::hooks::mrYes) {
        EXPECT_FALSE(validator.IsValidCur_(&app, file));
        EXPECT_FALSE(validator.File_(file));
      } else {
        EXPECT_TRUE(Raises([&] { validator.IsValidCur_(&app, file); }, Toolbox37::LibError, "",
                           "Abnormal termination!"));
      }
      ASSERT_FALSE(dialogs.empty());
      EXPECT_EQ(dialogs.front().Message.rfind("Unable to load data from LIM-file!", 0), 0u) << dialogs.front().Message;
      dialogAnswer = 1;  // "Yes" to the questions about the keys the emptied content lacks
      EXPECT_EQ(validator.GetValidationData_(cvaa_Description_), "");
      EXPECT_EQ(validator.GetValidationData_(cvaa_Format_), "");
      EXPECT_FALSE(validator.ChecksumValidCur_());
    }
  }
}

// A file stamped elsewhere (value E748 = 59208, worked out by hand as above) checks here, and stamping it again
// changes nothing.
TEST_F(ValidatorTest, FileStampedElsewhereIsValidAndRestampsUnchanged) {
  const std::string file =
      writeLines("sample.lim", dataFile("E748", "Tester.exe", "1.05, 2.10", {"[Limits]", "Umin= 10", "Umax= 20"}));
  const std::string before = readBytes(file);
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  JWV_0001 validator;
  EXPECT_TRUE(validator.IsValidCur_(&app, file));
  EXPECT_EQ(validator.GetLastError_(), "");
  ASSERT_TRUE(validator.MakeValidCur_());
  EXPECT_EQ(readBytes(file), before + "\r\n");  // written back with a line end after every line
}

TEST_F(ValidatorTest, TemplateIsNineLinesAndStampsToItsHandValue) {
  JWV_0001 validator;
  const std::string file = path("Template.dat");
  validator.CreateTemplateFile_(file);
  EXPECT_EQ(readBytes(file), kTemplate);

  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  EXPECT_FALSE(validator.IsValidCur_(&app, file));
  EXPECT_EQ(validator.GetLastError_(), "Invalid checksum in Data File:\r\n" + file);

  ASSERT_TRUE(validator.MakeValidCur_());
  EXPECT_EQ(readBytes(file),
            "[AboutFile]\r\nFormat= JWV_0001\r\nChecksum= 6E80\r\nDescription= \r\nReleaseDate= \r\n"
            "ApprovedBy= \r\nComments= \r\nCompatibleAppName= \r\nCompatibleAppVersions= \r\n");
  // Checksum fits now; the empty application name does not.
  EXPECT_FALSE(validator.IsValidCur_(&app, file));
  EXPECT_EQ(validator.GetLastError_(), "Compatible Application Name invalid in file:\r\n" + file);

  validator.SetValidationData_(cvaa_CompatibleAppName_, "Tester.exe");
  validator.SetValidationData_(cvaa_CompatibleAppVersions_, "1.05, 2.10");
  ASSERT_TRUE(validator.MakeValidCur_());
  EXPECT_TRUE(validator.IsValidCur_(&app, file));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ValidatorTest, TemplateReplacesReadOnlyFileAndRaisesFileErrors) {
  JWV_0001 validator;
  const std::string file = writeBytes("old.lim", "old content");
  makeReadOnly(file);
  validator.CreateTemplateFile_(file);
  EXPECT_EQ(readBytes(file), kTemplate);
  EXPECT_FALSE(isReadOnly(file));

  try {
    validator.CreateTemplateFile_(path("missing/Template.dat"));
    FAIL() << "no error for a missing folder";
  } catch (const Toolbox37::Error& e) {
    EXPECT_EQ(e.Number(), Toolbox37::errPathNotFound);
  }
}

struct ValidityCase {
  const char* what;
  std::string appName, versions;
  int32_t major, minor;
  bool valid;
  const char* message;  // of a failure, before CR LF and the file
};

TEST_F(ValidatorTest, IsValidChecksApplicationNameAndVersion) {
  const ValidityCase cases[] = {
      {"name and version listed", "Tester.exe", "1.05, 2.10", 2, 10, true, ""},
      {"name in other case", "TESTER.EXE", "2.10", 2, 10, true, ""},
      {"minor with two digits", "Tester.exe", "1.05, 2.10", 1, 5, true, ""},
      {"contained in a longer number", "Tester.exe", "11.05", 1, 5, true, ""},
      {"other program", "Other.exe", "2.10", 2, 10, false, "Compatible Application Name invalid in file:"},
      {"name without extension", "Tester", "2.10", 2, 10, false, "Compatible Application Name invalid in file:"},
      {"version written short", "Tester.exe", "2.1", 2, 10, false, "Compatible Application Version invalid in file:"},
      {"version not listed", "Tester.exe", "1.05", 2, 10, false, "Compatible Application Version invalid in file:"},
  };
  JWV_0001 stamper, validator;
  for (const ValidityCase& c : cases) {
    const std::string file = writeLines("data.lim", dataFile("", c.appName, c.versions, {"[Limits]", "Umin= 10"}));
    stamper.File_(file);
    ASSERT_TRUE(stamper.MakeValidCur_()) << c.what;
    Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", c.major, c.minor, 0);
    EXPECT_EQ(validator.IsValidCur_(&app, file), c.valid) << c.what;
    if (!c.valid) {
      EXPECT_EQ(validator.GetLastError_(), c.message + std::string("\r\n") + file) << c.what;
    }
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ValidatorTest, IsValidReportsFormatAndChecksumFailuresAndKeepsLastErrorForMissingFile) {
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  JWV_0001 validator;
  const std::string wrongTag = writeLines("tag.lim", {"[AboutFile]", "Format= JWV_0002", "Checksum= 0000"});
  EXPECT_FALSE(validator.IsValidCur_(&app, wrongTag));
  EXPECT_EQ(validator.GetLastError_(), "Invalid File Format in Data File\r\n" + wrongTag);

  std::vector<std::string> lines = dataFile("", "Tester.exe", "2.10");
  lines.erase(lines.begin() + 6);  // no Comments
  const std::string missingKey = writeLines("key.lim", lines);
  EXPECT_FALSE(validator.IsValidCur_(&app, missingKey));
  EXPECT_EQ(validator.GetLastError_(), "Invalid File Format in Data File\r\n" + missingKey);

  const std::string changed = writeLines("changed.lim", dataFile("", "Tester.exe", "2.10", {"[Limits]", "Umin= 10"}));
  validator.File_(changed);
  ASSERT_TRUE(validator.MakeValidCur_());
  std::string bytes = readBytes(changed);
  bytes.replace(bytes.find("Umin= 10"), 8, "Umin= 11");
  writeBytes("changed.lim", bytes);
  EXPECT_FALSE(validator.IsValidCur_(&app, changed));
  EXPECT_EQ(validator.GetLastError_(), "Invalid checksum in Data File:\r\n" + changed);

  // A missing file: false, the last error stays.
  EXPECT_FALSE(validator.IsValidCur_(&app, path("nowhere.lim")));
  EXPECT_EQ(validator.GetLastError_(), "Invalid checksum in Data File:\r\n" + changed);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(sink->Events().empty());

  try {
    validator.IsValidCur_(&app, "");
    FAIL() << "no error for an empty file name";
  } catch (const Toolbox37::Error& e) {
    EXPECT_EQ(e.Number(), 20000);
    EXPECT_EQ(e.Source(), "Chk15_01");
    EXPECT_EQ(e.Description(), "Missing Data File.\r\nsw-err 305526.144659");
  }
}

TEST_F(ValidatorTest, IsValidShowsItsMessagesOnlyWhenAsked) {
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  JWV_0001 validator;
  const std::string file = writeLines("tag.lim", {"[AboutFile]", "Format= JWV_0002"});
  EXPECT_FALSE(validator.IsValidCur_(&app, file, true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Invalid File Format in Data File\n" + file);
  EXPECT_EQ(boxes[0].Title, "Invalid file format");
  EXPECT_EQ(boxes[0].Style, Toolbox37::hooks::mbExclamation);
  EXPECT_EQ(sink->Tones().size(), 1u);  // one beep

  boxes.clear();
  EXPECT_FALSE(validator.IsValidCur_(&app, path("nowhere.lim"), true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "File NOT found: \n" + path("nowhere.lim"));
  EXPECT_EQ(boxes[0].Title, "File error");
  EXPECT_EQ(sink->Tones().back(), (std::pair<int32_t, int32_t>{66, 500}));  // the error tone pattern
  EXPECT_EQ(validator.GetLastError_(), "Invalid File Format in Data File\r\n" + file);
}

TEST_F(ValidatorTest, LoadingReportsAboutFileSectionFaults) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* text;
    const char* title;
    int32_t icon;
  } cases[] = {
      {"no [AboutFile]",
       {"[Limits]", "Umin= 10"},
       "The selected file is invalid, \"Format\" Key is missing!!",
       "Invalid Data File",
       Toolbox37::hooks::mbCritical},
      {"other tag",
       {"[AboutFile]", "Format= JWV_0002"},
       "File Format NOT supported.\nSupported format is: JWV_0001",
       "File Format",
       Toolbox37::hooks::mbCritical},
      {"descriptive key missing",
       {"[AboutFile]", "Format= jwv_0001", "Description= x"},
       "Data File error, [AboutFile] section is invalid!!",
       "Invalid Data File",
       Toolbox37::hooks::mbExclamation},
  };
  JWV_0001 validator;
  for (const Case& c : cases) {
    boxes.clear();
    EXPECT_FALSE(validator.File_(writeLines("bad.lim", c.lines))) << c.what;
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].Text, c.text) << c.what;
    EXPECT_EQ(boxes[0].Title, c.title) << c.what;
    EXPECT_EQ(boxes[0].Style, c.icon) << c.what;
  }
  EXPECT_TRUE(dialogs.empty());  // missing keys are recorded, not shown
}

TEST_F(ValidatorTest, StampingAReadOnlyFileAsksFirst) {
  JWV_0001 validator;
  const std::string file = writeLines("ro.lim", dataFile("", "Tester.exe", "2.10"));
  const std::string before = readBytes(file);
  makeReadOnly(file);

  boxAnswers = {Toolbox37::hooks::mrNo};  // File_ offers write access too: keep it read-only there
  EXPECT_TRUE(validator.File_(file));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "The selected file is Read-Only:\n" + file + "\nRemove write protection??");
  EXPECT_EQ(boxes[0].Title, "Read-Only file");
  EXPECT_EQ(boxes[0].Style, Toolbox37::hooks::mbYesNo | Toolbox37::hooks::mbInformation);
  EXPECT_TRUE(isReadOnly(file));

  boxes.clear();
  boxAnswers = {Toolbox37::hooks::mrNo};
  EXPECT_FALSE(validator.MakeValidCur_());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].Text, "Changes will NOT be saved to the current file:\n" + file);
  EXPECT_EQ(boxes[1].Title, "Read-Only file");
  EXPECT_EQ(readBytes(file), before);
  EXPECT_TRUE(isReadOnly(file));

  boxes.clear();
  boxAnswers = {Toolbox37::hooks::mrYes};
  EXPECT_TRUE(validator.MakeValidCur_());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(isReadOnly(file));
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  EXPECT_TRUE(JWV_0001().IsValidCur_(&app, file));
}

TEST_F(ValidatorTest, ValidationDataIdsAreChecked) {
  JWV_0001 validator;
  validator.File_(writeLines("data.lim", dataFile("", "Tester.exe", "2.10")));
  EXPECT_EQ(validator.GetValidationData_(cvaa_Description_), "Limits");
  EXPECT_EQ(validator.GetValidationData_(cvaa_CompatibleAppVersions_), "2.10");
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* description;
  } cases[] = {
      {"set checksum", [&] { validator.SetValidationData_(cvaa_Checksum_, "0000"); },
       "Read ONLY parameter!!\r\nsw-err 30401.073154"},
      {"set id 8", [&] { validator.SetValidationData_(static_cast<cvaa_InfoID>(8), "x"); }, "sw-err 30401.072816"},
      {"set id -1", [&] { validator.SetValidationData_(static_cast<cvaa_InfoID>(-1), "x"); }, "sw-err 30401.072816"},
      {"get id 8", [&] { validator.GetValidationData_(static_cast<cvaa_InfoID>(8)); }, "sw-err 30331.135727"},
      {"get id -1", [&] { validator.GetValidationData_(static_cast<cvaa_InfoID>(-1)); }, "sw-err 30331.135727"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error: " << c.what;
    } catch (const Toolbox37::Error& e) {
      EXPECT_EQ(e.Number(), 20000) << c.what;
      EXPECT_EQ(e.Source(), "Chk15_01") << c.what;
      EXPECT_EQ(e.Description(), c.description) << c.what;
    }
  }
}

TEST_F(ValidatorTest, ChangedFormatTagMakesStampingRefuse) {
  JWV_0001 validator;
  const std::string file = writeLines("data.lim", dataFile("", "Tester.exe", "2.10"));
  const std::string before = readBytes(file);
  ASSERT_TRUE(validator.File_(file));
  validator.SetValidationData_(cvaa_Format_, "JWV_0002");
  EXPECT_FALSE(validator.MakeValidCur_());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, "File Format");
  EXPECT_EQ(readBytes(file), before);
}

TEST_F(ValidatorTest, SectionSpelledInLowerCaseIsStampedFromTheValuesItIsCheckedWith) {
  std::vector<std::string> lines = dataFile("", "Tester.exe", "2.10");
  lines[0] = "[aboutfile]";
  const std::string file = writeLines("lower.lim", lines);
  JWV_0001 validator;
  ASSERT_TRUE(validator.File_(file));
  EXPECT_FALSE(validator.ChecksumValidCur_());  // reads every value once
  validator.SetValidationData_(cvaa_Description_, "Limits, revised");
  ASSERT_TRUE(validator.MakeValidCur_());
  EXPECT_NE(readBytes(file).find("Description= Limits, revised\r\n"), std::string::npos);
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  EXPECT_TRUE(JWV_0001().IsValidCur_(&app, file));
}

TEST_F(ValidatorTest, SameChecksumAfterOtherFiles) {
  JWV_0001 validator;
  const std::string first = writeLines("first.lim", {"[AboutFile]", "Format=JWV_0001", "Checksum=516B", "[A]", "x=1"});
  const std::string other = writeLines("other.lim", dataFile("", "Tester.exe", "2.10", {"[B]", "y=2", "z=3"}));
  validator.File_(first);
  EXPECT_TRUE(validator.ChecksumValidCur_());
  EXPECT_TRUE(validator.ChecksumValidCur_());
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  EXPECT_FALSE(validator.IsValidCur_(&app, other));
  validator.File_(first);
  EXPECT_TRUE(validator.ChecksumValidCur_());
}

TEST_F(ValidatorTest, AMissingChecksumKeyIsReportedByTheFileObjectAndFails) {
  JWV_0001 validator;
  const std::string file = writeLines("nosum.lim", {"[AboutFile]", "Format=JWV_0001", "[A]", "x=1"});
  validator.File_(file);
  EXPECT_FALSE(validator.ChecksumValidCur_());
  ASSERT_EQ(dialogs.size(), 1u);  // the file object's own report (its error behaviour asks whether to go on)
  EXPECT_NE(dialogs[0].Details.find("Key:  Checksum"), std::string::npos);
}

TEST_F(ValidatorTest, AStampThatCouldNotBeSavedIsNoSuccess) {
  const std::string folder = path("gone");
  std::filesystem::create_directory(folder);
  JWV_0001 validator;
  std::ofstream(folder + "/data.lim", std::ios::binary) << kTemplate;
  ASSERT_TRUE(validator.File_(folder + "/data.lim"));
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(validator.MakeValidCur_());
  ASSERT_EQ(dialogs.size(), 1u);  // the file object reported the failed save
  EXPECT_EQ(dialogs[0].Message.rfind("Unable to save data", 0), 0u);
}

// A stamp that would not check is refused before anything is written: the line a lookup of "[AboutFile]" finds is
// the header of the section listed as "[AboutFile" (a header "[[AboutFile]"), or a comment inside another section
// above the real header whose body holds the keys. The stamp would land in a section the checksum counts: the
// stamp is refused with a box, the file, the content and the edits stay as they were. Well-formed files around them
// (a comment naming the section inside the section itself, the header spelled in another case, a comment above
// every header) still stamp.
TEST_F(ValidatorTest, AStampThatWouldNotCheckIsRefusedAndWritesNothing) {
  const std::vector<std::string> about = dataFile("", "Tester.exe", "2.10");
  const std::vector<std::string> aboutBody(about.begin() + 1, about.end());
  std::vector<std::string> doubled = about;
  doubled[0] = "[[AboutFile]";
  std::vector<std::string> commented{"[Data]", "; the keys of [AboutFile] follow"};
  commented.insert(commented.end(), aboutBody.begin(), aboutBody.end());
  commented.insert(commented.end(), about.begin(), about.end());
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* line;  // the line named in the box
  } cases[] = {
      {"header [[AboutFile]", doubled, "Line 1 ([[AboutFile])"},
      {"comment above the real header", commented, "Line 2 (; the keys of [AboutFile] follow)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = writeLines("odd.lim", c.lines);
    const std::string before = readBytes(file);
    JWV_0001 validator;
    ASSERT_TRUE(validator.File_(file));
    const bool checkedBefore = validator.ChecksumValidCur_();
    validator.SetValidationData_(cvaa_Comments_, "edited");
    boxes.clear();
    EXPECT_FALSE(validator.MakeValidCur_());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Title, "Invalid Data File");
    EXPECT_EQ(boxes[0].Style, Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical);
    EXPECT_EQ(boxes[0].Text, "Checksum NOT stamped, the file is unchanged:\n" + file + "\n" + c.line +
                                 " is taken for the [AboutFile] header, so the stamp would land where the checksum "
                                 "counts it.");
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(validator.GetValidationData_(cvaa_Checksum_), "");
    EXPECT_EQ(validator.GetValidationData_(cvaa_Comments_), "edited");
    EXPECT_EQ(validator.ChecksumValidCur_(), checkedBefore);
  }

  std::vector<std::string> selfComment = about;
  selfComment.insert(selfComment.begin() + 1, "; [AboutFile] as stamped by the validator");
  std::vector<std::string> upper = about;
  upper[0] = "[ABOUTFILE]";
  // Above every header the keys the comment's lookups find are counted by no section: the stamp checks there.
  std::vector<std::string> beforeHeaders{"; the keys of [AboutFile] follow"};
  beforeHeaders.insert(beforeHeaders.end(), aboutBody.begin(), aboutBody.end());
  beforeHeaders.insert(beforeHeaders.end(), about.begin(), about.end());
  for (const auto& lines : {about, selfComment, upper, beforeHeaders}) {
    const std::string file = writeLines("fine.lim", lines);
    JWV_0001 validator;
    ASSERT_TRUE(validator.File_(file)) << lines[0];
    boxes.clear();
    EXPECT_TRUE(validator.MakeValidCur_()) << lines[0];
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(validator.ChecksumValidCur_()) << lines[0];
    EXPECT_EQ(std::stoul(validator.GetValidationData_(cvaa_Checksum_), nullptr, 16),
              testsupport::ChecksumByLookups(file).value());
  }
}

// Sections of one name all find the first header of that name: each visit hashes that body again with the counter
// where it stands. The checksum sums each body once; the result is the one the lookups define, with names in other
// cases, bodies whose texts repeat, bodies without counted keys and the "[AboutFile]" body visited again.
TEST_F(ValidatorTest, RepeatedSectionNamesGiveTheChecksumTheLookupsDefine) {
  const std::vector<std::vector<std::string>> tails = {
      {"[A]", "x=1", "x=1", "y=2", "[B]", "z=3", "[A]", "[a]", "[A]", "x=9", "[B]", "[b]"},
      {"[A]", "x=1", "[A]", "[A]", "[A]"},
      {"[A]", "[A]", "[A]", "x=1"},
      {"[A]", "x1=", "x=1", "X=1", "[X1]", "[A]", "[x1]"},
      {"[AboutFile]", "[A]", "k=v", "[aboutfile]", "[A]"},
      {"[E]", "; only a comment", "[E]", "[A]", "A=", "[E]", "[A]"},
  };
  JWV_0001 validator;
  for (const auto& tail : tails) {
    const std::string file = writeLines("repeated.lim", dataFile("", "Tester.exe", "2.10", tail));
    ASSERT_TRUE(validator.File_(file));
    ASSERT_TRUE(validator.MakeValidCur_());
    EXPECT_EQ(std::stoul(validator.GetValidationData_(cvaa_Checksum_), nullptr, 16),
              testsupport::ChecksumByLookups(file).value())
        << tail[0] << tail[1];
  }
}

// A file larger than a data file can be is not read: false with the reason (a box when messages are wanted, the
// last error always), and nothing of the file loaded before stays; a file of just the largest size loads.
TEST_F(ValidatorTest, AFileLargerThanTheBoundIsRefusedUnread) {
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  const std::string good = writeLines("good.lim", dataFile("", "Tester.exe", "2.10"));
  std::string text = readBytes(good) + "\r\n[Pad]\r\n; ";
  text += std::string(static_cast<size_t>(JWV_0001::kMaxDataFileBytes) - text.size(), 'p');
  const std::string largest = writeBytes("largest.lim", text);
  const std::string larger = writeBytes("larger.lim", text + "p");
  const std::string reason = "Data file too large (1048577 bytes, at most 1048576):\r\n" + larger;

  JWV_0001 validator;
  ASSERT_TRUE(validator.File_(largest));
  boxes.clear();
  EXPECT_FALSE(validator.File_(larger));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, "File error");
  EXPECT_EQ(boxes[0].Text, "Data file too large (1048577 bytes, at most 1048576):\n" + larger);
  EXPECT_EQ(validator.GetLastError_(), reason);
  dialogAnswer = 1;  // "Yes" to the file object's question about the missing key
  EXPECT_EQ(validator.GetValidationData_(cvaa_Format_), "");

  JWV_0001 quiet;
  EXPECT_FALSE(quiet.IsValidCur_(&app, largest));  // read and checked: it carries no checksum
  EXPECT_EQ(quiet.GetLastError_(), "Invalid checksum in Data File:\r\n" + largest);
  boxes.clear();
  EXPECT_FALSE(quiet.IsValidCur_(&app, larger));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(quiet.GetLastError_(), reason);
}

// Stamping writes four digits and a CR LF after every line (where the file had LF ends, or none after its last
// line): a file that would pass the largest size so is refused as a stamp that would not check (it would no longer
// load), with a box, the error tone, the file and the content unchanged. A file that comes to just the largest
// size is stamped and loads.
TEST_F(ValidatorTest, AStampThatWouldMakeTheFileTooLargeToLoadIsRefused) {
  constexpr size_t kLimit = JWV_0001::kMaxDataFileBytes;
  const std::vector<std::string> about = dataFile("", "Tester.exe", "2.10");  // "Checksum= " takes four digits
  // The "[AboutFile]" section, "[Pad]" and lines of ten bytes, all ended by `end`, then a comment that makes the
  // text `size` bytes long, ended by `end` or not (`lastEnded`).
  const auto padded = [&](const std::string& end, size_t size, bool lastEnded) {
    std::string text;
    for (const std::string& line : about) text += line + end;
    text += "[Pad]" + end;
    const std::string line = "p=" + std::string(8 - end.size(), '0') + end;
    const size_t last = end.size() + 1 + (lastEnded ? end.size() : 0);  // a comment of one character at least
    while (text.size() + line.size() + last <= size) text += line;
    text += ";" + std::string(size - text.size() - 1 - (lastEnded ? end.size() : 0), 'x');
    if (lastEnded) text += end;
    return text;
  };
  const auto lineEnds = [](const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  struct Case {
    const char* what;
    std::string text;
    size_t stamped;  // the size the stamp would give
  } cases[] = {
      {"LF ends", padded("\n", 954158, true), 0},
      {"CR LF, no end after the last line, the largest size", padded("\r\n", kLimit, false), kLimit + 6},
      {"CR LF, no end after the last line, a byte over once stamped", padded("\r\n", kLimit - 5, false),
       kLimit + 1},
  };
  cases[0].stamped = 954158 + lineEnds(cases[0].text) + 4;  // a CR before every LF, and the digits
  ASSERT_GT(cases[0].stamped, kLimit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = writeBytes("large.lim", c.text);
    ASSERT_EQ(readBytes(file).size(), c.text.size());
    JWV_0001 validator;
    ASSERT_TRUE(validator.File_(file));
    boxes.clear();
    EXPECT_FALSE(validator.MakeValidCur_());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Title, "Invalid Data File");
    EXPECT_EQ(boxes[0].Style, Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical);
    EXPECT_EQ(boxes[0].Text, "Checksum NOT stamped, the file is unchanged:\n" + file +
                                 "\nStamped, the data file would be too large to load (" + std::to_string(c.stamped) +
                                 " bytes, at most 1048576).");
    EXPECT_EQ(sink->Tones().back(), (std::pair<int32_t, int32_t>{66, 500}));  // the error tone pattern
    const std::string after = readBytes(file);
    EXPECT_TRUE(after == c.text) << "the file changed: " << c.text.size() << " bytes, now " << after.size();
    EXPECT_EQ(validator.GetValidationData_(cvaa_Checksum_), "");
  }

  const std::string text = padded("\r\n", kLimit - 6, false);
  const std::string file = writeBytes("largest.lim", text);
  JWV_0001 validator;
  ASSERT_TRUE(validator.File_(file));
  boxes.clear();
  EXPECT_TRUE(validator.MakeValidCur_());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(readBytes(file).size(), kLimit);
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  JWV_0001 checker;
  EXPECT_TRUE(checker.IsValidCur_(&app, file)) << checker.GetLastError_();
}

// A name of a FIFO, a device or a folder is told as what it is, not as a missing file, and nothing is opened (a FIFO
// without a writer would hold the caller forever): false with the reason, as for a file too large.
TEST_F(ValidatorTest, ANameOfSomethingElseThanAFileIsToldAsWhatItIs) {
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  const std::string good = writeLines("good.lim", dataFile("", "Tester.exe", "2.10"));
  const std::string fifo = path("data.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = path("folder.lim");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  struct Case {
    std::string name;
    const char* kind;
  };
  const Case cases[] = {{fifo, "a FIFO"}, {"/dev/null", "a character device"}, {folder, "a folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reason = std::string("Data file is not a regular file (") + c.kind + "):";
    JWV_0001 validator;
    ASSERT_TRUE(validator.File_(good));
    boxes.clear();
    EXPECT_FALSE(validator.File_(c.name));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Title, "File error");
    EXPECT_EQ(boxes[0].Text, reason + "\n" + c.name);
    EXPECT_EQ(boxes[0].Style, Toolbox37::hooks::mbExclamation);
    EXPECT_EQ(sink->Tones().back(), (std::pair<int32_t, int32_t>{66, 500}));  // the error tone pattern
    EXPECT_EQ(validator.GetLastError_(), reason + "\r\n" + c.name);
    dialogAnswer = 1;  // "Yes" to the file object's question about the missing key
    EXPECT_EQ(validator.GetValidationData_(cvaa_Format_), "") << "nothing of the file before stays";

    JWV_0001 quiet;
    boxes.clear();
    EXPECT_FALSE(quiet.IsValidCur_(&app, c.name));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(quiet.GetLastError_(), reason + "\r\n" + c.name);
  }
}

}  // namespace
}  // namespace Chk15_01
