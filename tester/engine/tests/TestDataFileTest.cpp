// The test data file handler: scripted sessions on fixture files compared byte for byte with the expected files,
// the parameter entries and their signals, and the session's life on disk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "toolbox/core/WallClock.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;
using Toolbox37::Date;
using Toolbox37::Variant;

// A fixture file before the first session: an item with a hand-set caption, a description of blanks and the
// parameter entries worth reading; an item the session does not declare; a section of no item.
const char kFixture[] =
    "; Test data of the controller tests.\r\n"
    "[General]\r\n"
    "LastLoaded= 2026-01-05 08:00:00\r\n"
    "LastSaved= 2026-01-05 09:00:00\r\n"
    "[TestID:100]\r\n"
    "Created= 2025-12-01 07:00:00\r\n"
    "LastAccessed= 2026-01-05 08:00:00 #004\r\n"
    "OrigTestCaption= Program caption 100\r\n"
    "TestCaption= Hand caption\r\n"
    "TestDescription=    \r\n"
    "; limits raised for the cold store\r\n"
    "P_Value= 5\r\n"
    "P_Both= 5 {0.1}\r\n"
    "P_DefaultOnly= {0.2}\r\n"
    "P_After= {0.1} 7\r\n"
    "P_Reversed= }x{\r\n"
    "P_BothSides= 3 {0.1} 4\r\n"
    "P_OneBrace= {0.1\r\n"
    "P_Comma= 2,5 {0.1}\r\n"
    "P_Single= {0.1}\r\n"
    "P_Integer= 7 {5}\r\n"
    "P_Zero= 4\r\n"
    "P_Spaced= 5   {  0.50  }\r\n"
    "[TestID:200]\r\n"
    "Created= 2025-12-01 07:00:00\r\n"
    "LastAccessed= 2026-01-05 08:00:00 #007\r\n"
    "[Other]\r\n"
    "Note= TestID:kept\r\n";

class DataFileSession : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir / "IUT_Ctl.dat";
    ini->File(path);
    handler.SignalSystemError.Connect([this](const std::string& message, bool& confirmed) {
      signals.push_back(message);
      confirmed = true;
    });
  }

  void Declare(const std::string& id, std::string caption = "Program caption", std::string description = "Program description") {
    std::string details = "Program details " + id, error = "Program error " + id, advice = "Program advice " + id;
    handler.StoreAndReplace_NewParams(id, caption, description, details, 4, &error, &advice);
    declared.push_back({caption, description, details, error, advice});
  }

  filetest::TempDir dir;
  std::string path;
  std::shared_ptr<Toolbox37::clsUtil_IniFile> ini = std::make_shared<Toolbox37::clsUtil_IniFile>();
  cls_TestDataFileHandler handler;
  std::vector<std::string> signals;
  std::vector<std::vector<std::string>> declared;  // the five texts after each declaration
  Date now = Date::FromParts(2026, 3, 14, 9, 0, 0);
  Toolbox37::ScopedWallClock clock{Toolbox37::WallClockSource([this] { return now; })};
};

TEST_F(DataFileSession, ScriptedSessionsGiveTheExpectedFiles) {
  filetest::WriteBytes(path, kFixture);
  handler.OpenSession_(ini);
  Declare("100", "Program caption 100", "Program description 100");
  EXPECT_EQ(declared.back(), (std::vector<std::string>{"Hand caption", "Program description 100", "Program details 100",
                                                       "Program error 100", "Program advice 100"}));

  struct Read {
    const char* key;
    Variant programDefault;
    Variant expected;
  };
  const std::vector<Read> reads = {
      {"P_Value", Variant(0.1), Variant(5.0)},          // rewritten "5 {0.1}"
      {"P_Both", Variant(0.1), Variant(5.0)},           // left alone
      {"P_DefaultOnly", Variant(0.1), Variant(0.1)},    // rewritten " {0.1}"
      {"P_After", Variant(0.1), Variant(7.0)},          // value after the braces
      {"P_Reversed", Variant(0.1), Variant(0.0)},       // signalled
      {"P_BothSides", Variant(0.1), Variant(3.0)},      // signalled, the text before counts
      {"P_OneBrace", Variant(0.1), Variant(0.0)},       // signalled
      {"P_Comma", Variant(0.1), Variant(2.5)},          // "," read as "."
      {"P_Single", Variant(0.1f), Variant(0.1f)},       // a Single default at its own precision: left alone
      {"P_SingleNew", Variant(0.1f), Variant(0.1f)},    // written with its Single text
      {"P_Integer", Variant(int32_t{6}), Variant(7.0)},  // default brought up to date
      {"P_Zero", Variant(int32_t{0}), Variant(4.0)},    // a default of 0 is not written behind a bare value
      {"P_Spaced", Variant(0.5), Variant(5.0)},         // blanks around the parts: the same default, left alone
      {"P_Missing", Variant(2.5), Variant(2.5)},        // written "{2.5}"
      {"p_value", Variant(0.1), Variant(5.0)},          // keys match without regard to case
      {"P_NonNumeric", Variant("abc"), Variant("abc")},  // two signals
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(handler.GetTestParameter(r.key, r.programDefault), r.expected);
  }
  EXPECT_EQ(signals, (std::vector<std::string>{
                         "Illegal data retrieved for the key [TestID:100] P_Reversed",
                         "Illegal data retrieved for the key [TestID:100] P_BothSides",
                         "Illegal data retrieved for the key [TestID:100] P_OneBrace",
                         "Illegal value (non-numeric) retrieved for the key [TestID:100] P_NonNumeric",
                         "Illegal default-value (non-numeric) for the key [TestID:100] P_NonNumeric",
                     }));

  now = Date::FromParts(2026, 3, 14, 9, 5, 0);
  Declare("300");  // a new item
  EXPECT_EQ(handler.GetTestParameter("SRDelay", Variant(2.5)), Variant(2.5));
  now = Date::FromParts(2026, 3, 14, 9, 6, 0);
  Declare("300");  // declared again in the session that created it: created again
  Declare("100");  // declared again: its section keeps what the session wrote
  EXPECT_EQ(declared.back()[0], "Hand caption");
  now = Date::FromParts(2026, 3, 14, 9, 10, 0);
  handler.CloseSession_();
  testsupport::ExpectSameAsGolden(filetest::ReadBytes(path), "data_after_first_session.dat");

  // The second session: every "LastAccessed" emptied, set again for the one item declared.
  now = Date::FromParts(2026, 3, 15, 8, 0, 0);
  handler.OpenSession_(ini);
  Declare("300");
  now = Date::FromParts(2026, 3, 15, 8, 1, 0);
  handler.CloseSession_();
  testsupport::ExpectSameAsGolden(filetest::ReadBytes(path), "data_after_second_session.dat");
  EXPECT_EQ(signals.size(), 5u);
}

TEST_F(DataFileSession, NewItemInANewFile) {
  handler.OpenSession_(ini);  // no file yet: the load failure is recorded, not shown
  EXPECT_NE(ini->LastError().ToLong(), 0);
  Declare("20508.1359");
  EXPECT_EQ(handler.GetTestParameter("SRDelay", Variant(0.5)), Variant(0.5));
  now = Date::FromParts(2026, 3, 14, 9, 0, 7);
  handler.CloseSession_();
  EXPECT_EQ(filetest::ReadBytes(path),
            "[General]\r\n"
            "LastLoaded= 2026-03-14 09:00:00\r\n"
            "LastSaved= 2026-03-14 09:00:07\r\n"
            "[TestID:20508.1359]\r\n"
            "Created= 2026-03-14 09:00:00\r\n"
            "LastAccessed= 2026-03-14 09:00:00 #001\r\n"
            "OrigTestCaption= Program caption\r\n"
            "OrigTestDescription= Program description\r\n"
            "OrigTestDetails= Program details 20508.1359\r\n"
            "OrigUserResponseOptions= \r\n"
            "OrigErrorDescription= Program error 20508.1359\r\n"
            "OrigErrorAdvice= Program advice 20508.1359\r\n"
            "OrigEvalDelay= \r\n"
            "TestIDExtension= \r\n"
            "TestCaption= \r\n"
            "TestDescription= \r\n"
            "TestDetails= \r\n"
            "UserResponseOptions= \r\n"
            "ErrorDescription= \r\n"
            "ErrorAdvice= \r\n"
            "EvalDelay= \r\n"
            "SRDelay= {0.5}\r\n");
  EXPECT_TRUE(signals.empty());
}

TEST_F(DataFileSession, OverridingTextsReplaceTheProgramsWhereNotBlank) {
  filetest::WriteBytes(path,
                       "[TestID:1]\r\nLastAccessed= x\r\nTestCaption=  File caption  \r\nTestDetails= \r\n"
                       "ErrorDescription= File error\r\nErrorAdvice= File advice\r\nTestDescription= File text\r\n"
                       "[TestID:2]\r\nTestCaption=     \r\nErrorAdvice=\t\r\n");
  handler.OpenSession_(ini);
  Declare("1");
  EXPECT_EQ(declared.back(),
            (std::vector<std::string>{"File caption", "File text", "Program details 1", "File error", "File advice"}));

  Declare("2");  // a caption of blanks leaves the program's; a tab is no blank
  EXPECT_EQ(declared.back(), (std::vector<std::string>{"Program caption", "Program description", "Program details 2",
                                                       "Program error 2", "\t"}));

  // Without the optional texts nothing is written to them and the caption is still replaced.
  std::string caption = "c", description = "d", details = "e";
  handler.StoreAndReplace_NewParams("1", caption, description, details, 1);
  EXPECT_EQ(caption, "File caption");
}

// A section header spelled in another case is the item's section, as the INI file finds it: its keys are not written
// again, the operator's overriding texts stay, and each session stamps it.
TEST_F(DataFileSession, SectionsAreFoundWhateverTheirCase) {
  for (const char* header : {"[TestID:1]", "[testid:1]", "[TESTID:1]", "[tEStId:1]"}) {
    SCOPED_TRACE(header);
    const std::string before = std::string(header) +
                               "\r\nCreated= 2025-12-01 07:00:00\r\nLastAccessed= 2026-01-05 08:00:00 #001\r\n"
                               "TestCaption= Hand caption\r\nDelay= 5 {2}\r\n";
    filetest::WriteBytes(path, before);
    declared.clear();
    for (int session = 0; session < 2; ++session) {
      handler.OpenSession_(ini);
      Declare("1");
      EXPECT_EQ(declared.back()[0], "Hand caption");
      EXPECT_EQ(handler.GetTestParameter("Delay", Variant(2.0)), Variant(5.0));
      handler.CloseSession_();
    }
    const std::string after = filetest::ReadBytes(path);
    EXPECT_EQ(after.find("[TestID:1]"), after.rfind("[TestID:1]")) << after;  // one section, never a second
    EXPECT_NE(after.find(std::string(header) + "\r\nCreated= 2025-12-01 07:00:00\r\nLastAccessed= 2026-03-14 09:00:00 "
                                                 "#001\r\nTestCaption= Hand caption\r\nDelay= 5 {2}\r\n"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("OrigTestCaption= Program caption\r\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("TestCaption= \r\n"), std::string::npos) << after;
  }
  EXPECT_TRUE(signals.empty());
}

// A number beyond the double range cannot be read: a value is signalled as illegal data and the default counts; a
// recorded default is out of date and rewritten. Nothing is raised out of the read.
TEST_F(DataFileSession, NumbersBeyondTheRangeAreIllegalData) {
  struct Case {
    const char* entry;
    Variant expected;
    const char* written;  // the entry after the read
    bool signalled;
  };
  const Case cases[] = {
      {"1E400", Variant(0.5), "1E400 {0.5}", true},
      {"-1E400 {0.5}", Variant(0.5), "-1E400 {0.5}", true},
      {"{0.5} 1e999", Variant(0.5), "{0.5} 1e999", true},
      {"{1E400}", Variant(0.5), "{0.5}", false},
      {"3 {1E400}", Variant(3.0), "3 {0.5}", false},
      {"1E-400 {0.5}", Variant(0.0), "1E-400 {0.5}", false},  // too small: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    filetest::WriteBytes(path, "[TestID:7]\r\nLimit= " + std::string(c.entry) + "\r\n");
    signals.clear();
    handler.OpenSession_(ini);
    Declare("7");
    EXPECT_EQ(handler.GetTestParameter("Limit", Variant(0.5)), c.expected);
    EXPECT_EQ(ini->GetValue("TestID:7", "Limit"), Variant(std::string(c.written)));
    EXPECT_EQ(signals, c.signalled ? std::vector<std::string>{"Illegal data retrieved for the key [TestID:7] Limit"}
                                   : std::vector<std::string>{});
    handler.CloseSession_();
  }
}

TEST_F(DataFileSession, UnconfirmedSignalIsAnError) {
  filetest::WriteBytes(path, "[TestID:5]\r\nBad= }{\r\n");
  cls_TestDataFileHandler unheard;
  unheard.OpenSession_(ini);
  std::string c, d, e;
  unheard.StoreAndReplace_NewParams("5", c, d, e, 4);
  testsupport::ExpectTesterError([&] { unheard.GetTestParameter("Bad", Variant(1.0)); },
                                 "'SignalSystemError' event not confirmed!");

  unheard.SignalSystemError.Connect([](const std::string&, bool& confirmed) { confirmed = false; });
  testsupport::ExpectTesterError([&] { unheard.GetTestParameter("Bad", Variant(1.0)); },
                                 "'SignalSystemError' event not confirmed!");
}

TEST_F(DataFileSession, ParameterNeedsADeclaredItemAndASession) {
  handler.OpenSession_(ini);
  testsupport::ExpectTesterError([&] { handler.GetTestParameter("k", Variant(1.0)); },
                                 "Fatal error: Test-ID missing!", "GetTestParameter");
  Declare("   ");
  testsupport::ExpectTesterError([&] { handler.GetTestParameter("k", Variant(1.0)); },
                                 "Fatal error: Test-ID missing!", "GetTestParameter");
  Declare("9");
  handler.CloseSession_();
  EXPECT_TRUE(Raises([&] { handler.GetTestParameter("k", Variant(1.0)); }, Toolbox37::errObjectNotSet));
  EXPECT_TRUE(Raises([&] { Declare("9"); }, Toolbox37::errObjectNotSet));
}

TEST_F(DataFileSession, OnlyCloseSessionWritesTheDisk) {
  const std::string before = "[General]\r\nLastLoaded= old\r\nLastSaved= old\r\n";
  filetest::WriteBytes(path, before);
  handler.OpenSession_(ini);
  Declare("1");
  handler.GetTestParameter("Limit", Variant(3.0));
  EXPECT_EQ(filetest::ReadBytes(path), before);  // a run without CloseSession_
  EXPECT_EQ(ini->GetValue("TestID:1", "Limit"), Variant("{3}"));

  // A hand edit saved during a session is overwritten by the session's save.
  handler.OpenSession_(ini);
  Declare("1");
  filetest::WriteBytes(path, before + "[TestID:1]\r\nLimit= 99\r\n");
  handler.CloseSession_();
  const std::string after = filetest::ReadBytes(path);
  EXPECT_EQ(after.find("Limit"), std::string::npos);
  EXPECT_NE(after.find("LastSaved= 2026-03-14 09:00:00\r\n"), std::string::npos);
}

}  // namespace
}  // namespace RZ5KTest
