// The shipped data files against their sequences: every item a run can declare has its section
// with the keys the run reads at their code defaults, so healthy runs change nothing but the stamps.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq1_Cables.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "sim/testkit/TestKit.h"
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

// A run of a sequence on a bench.
struct FileRun {
  int32_t model = 2;
  int32_t offline = 0;
  int32_t forced = 0;  // development-mode selection
};

// Runs the sequence of each case on a copy of the shipped file and fails when more than the stamps changed,
// leaving the file after the runs for review.
void ExpectOnlyStampsChange(const std::string& name, TestKit::Fixture fixture, const std::vector<FileRun>& runs,
                            const std::function<void(const FileRun&)>& runSequence) {
  filetest::TempDir dir;
  const std::string shipped = filetest::ReadBytes(std::string(RZ5K_DATA_SOURCE_DIR) + "/" + name);
  ASSERT_FALSE(shipped.empty()) << name;
  const std::string path = dir / name;
  filetest::WriteBytes(path, shipped);
  for (const FileRun& c : runs) {
    SequenceBenchOptions options;
    options.model = c.model;
    options.fixture = fixture;
    options.developmentMode = c.forced != 0;
    SequenceBench bench(options);
    bench.context->developmentOptions.ControllerTest = c.forced;
    bench.context->developmentOptions.CableTest = c.forced;
    bench.context->developmentOptions.RelayboardTest = c.forced;
    ScriptedTroubleShootingWizard wizard;
    bench.context->troubleShootingWizard = &wizard;
    cls_TestDataFileHandler handler;
    DataFileTestLanguage tl(handler);
    if (c.offline) tl.Responses.push_back(tlr_End_);
    bench.UseTestLanguage(&tl);
    auto ini = std::make_shared<Toolbox37::clsUtil_IniFile>();
    ini->File(path);
    handler.OpenSession_(ini);
    runSequence(c);
    handler.CloseSession_();
  }
  const std::string after = filetest::ReadBytes(path);
  const bool same = WithoutStamps(after) == WithoutStamps(shipped);
  if (!same) {
    const std::string kept = ::testing::TempDir() + name + ".after-runs";
    filetest::WriteBytes(kept, after);
    ADD_FAILURE() << "the runs changed more than the stamps of tester/data/" << name << "; the file after the runs: "
                  << kept;
  }
  EXPECT_NE(after.find("\r\n"), std::string::npos);
}

// G2 first, so the sections come in the order of a model 2 run.
TEST(ShippedDataFiles, ControllerRunsOfEveryModelChangeOnlyTheStamps) {
  ExpectOnlyStampsChange("IUT_Ctl.dat", TestKit::Fixture::ControllerPlugs,
                         {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 0, 1}},
                         [](const FileRun& c) { cls_Test_Seq0_Controller().RunTest(c.offline); });
}

TEST(ShippedDataFiles, CableRunsOfEveryModelChangeOnlyTheStamps) {
  ExpectOnlyStampsChange("IUT_Cbl.dat", TestKit::Fixture::ControllerPlugs,
                         {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {1, 0, 0}, {2, 0, 1}},
                         [](const FileRun&) { cls_Test_Seq1_Cables().RunTest(); });
}

TEST(ShippedDataFiles, RelayboardRunsChangeOnlyTheStamps) {
  ExpectOnlyStampsChange("IUT_Rlb.dat", TestKit::Fixture::RelayBoard, {{2, 0, 0}, {3, 0, 0}, {2, 0, 1}},
                         [](const FileRun&) { cls_Test_Seq2_Relayboard().RunTest(0); });
}

}  // namespace
