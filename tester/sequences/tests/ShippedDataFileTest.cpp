// The shipped data files against the sequences: every item a run can declare has its section
// with the keys the run reads at their code defaults, so healthy runs change nothing but the stamps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/sequences/RelayboardPowerSteps.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq3_Ctrl_Fairch.h"
#include "tester/sequences/tests/KitTestLanguage.h"
#include "tester/testsupport/RecordingTestLanguage.h"
#include "tester/testsupport/SequenceBench.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/tests/FileTestSupport.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;

// Declarations and parameters go through the real data file handler, as in the test language.
class DataFileTestLanguage : public RecordingTestLanguage {
 public:
  explicit DataFileTestLanguage(cls_TestDataFileHandler& handler) : handler_(handler) {}
  void New_(const Toolbox37::Variant& TestID, const std::string& TestCaption, const std::string& TestDescription,
            const std::string& TestDetails, int32_t UserResponseOption, const std::string& ErrorDescription,
            const std::string& ErrorAdvice) override {
    RecordingTestLanguage::New_(TestID, TestCaption, TestDescription, TestDetails, UserResponseOption,
                                ErrorDescription, ErrorAdvice);
    std::string caption = TestCaption, description = TestDescription, details = TestDetails;
    std::string errorDescription = ErrorDescription, errorAdvice = ErrorAdvice;
    handler_.StoreAndReplace_NewParams(TestID.ToString(), caption, description, details, UserResponseOption,
                                       &errorDescription, &errorAdvice);
  }
  Toolbox37::Variant GetTestParameter(const std::string& name, const Toolbox37::Variant& defaultValue) override {
    RecordingTestLanguage::GetTestParameter(name, defaultValue);
    return handler_.GetTestParameter(name, defaultValue);
  }

 private:
  cls_TestDataFileHandler& handler_;
};

// The file's lines without the session stamps.
std::vector<std::string> WithoutStamps(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("LastLoaded=", 0) != 0 && line.rfind("LastSaved=", 0) != 0 && line.rfind("LastAccessed=", 0) != 0)
      lines.push_back(line);
  return lines;
}

// Leaves the file after the runs in the test folder for review when more than the stamps changed.
void ExpectOnlyStampsChanged(const std::string& path, const std::string& shipped, const std::string& name) {
  const std::string after = filetest::ReadBytes(path);
  if (WithoutStamps(after) != WithoutStamps(shipped)) {
    const std::string kept = ::testing::TempDir() + name + ".after-runs";
    filetest::WriteBytes(kept, after);
    ADD_FAILURE() << "the runs changed more than the stamps of tester/data/" << name << "; the file after the runs: "
                  << kept;
  }
  EXPECT_NE(after.find("\r\n"), std::string::npos);
}

TEST(ShippedControllerDataFile, RunsOfEveryModelChangeOnlyTheStamps) {
  struct Case {
    int32_t model;
    int32_t offline;
    int32_t forced;  // development-mode selection
  };
  filetest::TempDir dir;
  const std::string shipped = filetest::ReadBytes(std::string(RZ5K_DATA_SOURCE_DIR) + "/IUT_Ctl.dat");
  ASSERT_FALSE(shipped.empty());
  const std::string path = dir / "IUT_Ctl.dat";
  filetest::WriteBytes(path, shipped);
  // G2 first, so the sections come in the order of a model 2 run.
  for (const Case& c : {Case{2, 0, 0}, Case{3, 0, 0}, Case{4, 0, 0}, Case{1, 0, 0}, Case{2, -1, 0}, Case{2, 0, 1}}) {
    SequenceBenchOptions options;
    options.model = c.model;
    options.developmentMode = c.forced != 0;
    SequenceBench bench(options);
    bench.context->developmentOptions.ControllerTest = c.forced;
    ScriptedTroubleShootingWizard wizard;
    bench.context->troubleShootingWizard = &wizard;
    cls_TestDataFileHandler handler;
    DataFileTestLanguage tl(handler);
    if (c.offline) tl.Responses.push_back(tlr_End_);
    bench.UseTestLanguage(&tl);
    auto ini = std::make_shared<Toolbox37::clsUtil_IniFile>();
    ini->File(path);
    handler.OpenSession_(ini);
    cls_Test_Seq0_Controller().RunTest(c.offline);
    handler.CloseSession_();
  }
  {
    // The gate-issue re-test (test type 4) keeps its item in the controller's file.
    SequenceBench bench;
    cls_TestDataFileHandler handler;
    DataFileTestLanguage tl(handler);
    bench.UseTestLanguage(&tl);
    auto ini = std::make_shared<Toolbox37::clsUtil_IniFile>();
    ini->File(path);
    handler.OpenSession_(ini);
    cls_Test_Seq3_Ctrl_Fairch().RunTest(0);
    handler.CloseSession_();
  }
  ExpectOnlyStampsChanged(path, shipped, "IUT_Ctl.dat");
}

// The bench voltage items are left out: their advice holds a line break, which the data file stores as a line of
// its own each time the section's original texts are written (see the data file handler).
TEST(ShippedRelayboardDataFile, PowerStepRunsOfEveryUnitKindChangeOnlyTheStamps) {
  struct Case {
    TestKit::UnitKind unit;
    TestKit::PowerSite site;
    int32_t deepFreeze;
    std::vector<int16_t> answers;
    std::vector<int32_t> responses;
  };
  filetest::TempDir dir;
  const std::string shipped = filetest::ReadBytes(std::string(RZ5K_DATA_SOURCE_DIR) + "/IUT_Rlb.dat");
  ASSERT_FALSE(shipped.empty());
  const std::string path = dir / "IUT_Rlb.dat";
  filetest::WriteBytes(path, shipped);
  std::vector<int32_t> retryPhase2Off(15, tlr_Continue_);
  retryPhase2Off.push_back(tlr_Retry_);  // 21001.140641 of a confirmed VFD run
  for (const Case& c : {Case{TestKit::UnitKind::Standard, TestKit::PowerSite::Unit, 0, {}, {}},
                        Case{TestKit::UnitKind::SuperFreezerNew, TestKit::PowerSite::Unit, 1, {1, 1}, {}},
                        Case{TestKit::UnitKind::SuperFreezerOld, TestKit::PowerSite::Unit, 2, {}, {}},
                        Case{TestKit::UnitKind::VfdEvaporator, TestKit::PowerSite::Unit, 0, {1, 1, 1}, retryPhase2Off}}) {
    TestKit::PowerKnobs power;
    power.unit = c.unit;
    power.site = c.site;
    const bool bench = c.site != TestKit::PowerSite::Unit;
    KitRun run(power, bench);
    run.Answers = c.answers;
    run.tl.Responses = {c.responses.begin(), c.responses.end()};
    cls_TestDataFileHandler handler;
    run.tl.UseDataFile(&handler);
    auto ini = std::make_shared<Toolbox37::clsUtil_IniFile>();
    ini->File(path);
    handler.OpenSession_(ini);
    int32_t result = -1;
    if (c.unit == TestKit::UnitKind::Standard && !bench) {
      TestLowPowerRelaysAndKlixon(result);
      ASSERT_EQ(result, 0);
    }
    TestHighPowerRelays(c.site == TestKit::PowerSite::BenchOldBoard ? 0 : 1,
                        [&c](const std::string&, float, int32_t& code, int32_t& r) {
                          code = 3;
                          r = c.deepFreeze;
                        },
                        result);
    EXPECT_EQ(result, 0);
    handler.CloseSession_();
  }
  ExpectOnlyStampsChanged(path, shipped, "IUT_Rlb.dat");
}

}  // namespace
