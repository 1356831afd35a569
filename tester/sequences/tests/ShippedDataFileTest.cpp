// The shipped controller data file against the controller sequence and the test language: every item a run can
// declare has its section with the keys the run reads at their code defaults, so healthy runs change nothing but
// the stamps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/tests/DataFileLines.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/tests/FileTestSupport.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;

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
    TesterBenchOptions options;
    options.model = c.model;
    options.fixture = TestKit::Fixture::ControllerPlugs;
    options.developmentMode = c.forced != 0;
    TesterBench bench(options);
    bench.app->developmentOptions.ControllerTest = c.forced;
    ScriptedTroubleShootingWizard wizard;
    bench.app->troubleShootingWizard = &wizard;
    bench.app->dataFiles[0]->File(path);
    cls_Test_Seq0_Controller().RunTest(c.offline);
  }
  const std::string after = filetest::ReadBytes(path);
  EXPECT_NE(after, shipped);  // the runs went through this file: their stamps are new
  const bool same = WithoutStamps(after) == WithoutStamps(shipped);
  if (!same) {
    const std::string kept = ::testing::TempDir() + "IUT_Ctl.dat.after-runs";
    filetest::WriteBytes(kept, after);
    ADD_FAILURE() << "the runs changed more than the stamps of tester/data/IUT_Ctl.dat; the file after the runs: "
                  << kept;
  }
  EXPECT_NE(after.find("\r\n"), std::string::npos);
}

}  // namespace
