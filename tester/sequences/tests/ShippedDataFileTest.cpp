// The shipped data files against their sequences and the test language: every item a run can declare has its
// section with the keys the run reads at their code defaults, so healthy runs change nothing but the stamps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/sequences/RelayboardPowerSteps.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq1_Cables.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/cls_Test_Seq3_Ctrl_Fairch.h"
#include "tester/sequences/tests/DataFileLines.h"
#include "tester/sequences/tests/JudgedPowerRun.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/tests/FileTestSupport.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;

// A run of a sequence on a bench.
struct FileRun {
  int32_t model = 2;
  int32_t offline = 0;
  int32_t forced = 0;  // development-mode selection
};

// Runs the sequence of each case through the test language on a copy of the shipped file (the context's data file
// `fileIndex`) and fails when more than the stamps changed, leaving the file after the runs for review.
void ExpectOnlyStampsChange(const std::string& name, size_t fileIndex, TestKit::Fixture fixture,
                            const std::vector<FileRun>& runs, const std::function<void(const FileRun&)>& runSequence) {
  filetest::TempDir dir;
  const std::string shipped = filetest::ReadBytes(std::string(RZ5K_DATA_SOURCE_DIR) + "/" + name);
  ASSERT_FALSE(shipped.empty()) << name;
  const std::string path = dir / name;
  filetest::WriteBytes(path, shipped);
  for (const FileRun& c : runs) {
    TesterBenchOptions options;
    options.model = c.model;
    options.fixture = fixture;
    options.developmentMode = c.forced != 0;
    TesterBench bench(options);
    bench.app->developmentOptions.ControllerTest = c.forced;
    bench.app->developmentOptions.CableTest = c.forced;
    bench.app->developmentOptions.RelayboardTest = c.forced;
    ScriptedTroubleShootingWizard wizard;
    bench.app->troubleShootingWizard = &wizard;
    bench.app->dataFiles[fileIndex]->File(path);
    runSequence(c);
  }
  const std::string after = filetest::ReadBytes(path);
  EXPECT_NE(after, shipped) << name;  // the runs went through this file: their stamps are new
  const bool same = WithoutStamps(after) == WithoutStamps(shipped);
  if (!same) {
    const std::string kept = ::testing::TempDir() + name + ".after-runs";
    filetest::WriteBytes(kept, after);
    ADD_FAILURE() << "the runs changed more than the stamps of tester/data/" << name << "; the file after the runs: "
                  << kept;
  }
  EXPECT_NE(after.find("\r\n"), std::string::npos) << name;
}

// G2 first, so the sections come in the order of a model 2 run.
TEST(ShippedDataFiles, ControllerRunsOfEveryModelChangeOnlyTheStamps) {
  ExpectOnlyStampsChange("IUT_Ctl.dat", 0, TestKit::Fixture::ControllerPlugs,
                         {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 0, 1}},
                         [](const FileRun& c) { cls_Test_Seq0_Controller().RunTest(c.offline); });
}

// The gate-issue re-test (test type 4) keeps its item in the controller's file.
TEST(ShippedDataFiles, GateIssueRetestChangesOnlyTheStamps) {
  ExpectOnlyStampsChange("IUT_Ctl.dat", 0, TestKit::Fixture::ControllerPlugs, {{2, 0, 0}},
                         [](const FileRun&) { cls_Test_Seq3_Ctrl_Fairch().RunTest(0); });
}

TEST(ShippedDataFiles, CableRunsOfEveryModelChangeOnlyTheStamps) {
  ExpectOnlyStampsChange("IUT_Cbl.dat", 1, TestKit::Fixture::ControllerPlugs,
                         {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {1, 0, 0}, {2, 0, 1}},
                         [](const FileRun&) { cls_Test_Seq1_Cables().RunTest(); });
}

TEST(ShippedDataFiles, RelayboardRunsChangeOnlyTheStamps) {
  ExpectOnlyStampsChange("IUT_Rlb.dat", 2, TestKit::Fixture::RelayBoard, {{2, 0, 0}, {3, 0, 0}, {2, 0, 1}},
                         [](const FileRun&) { cls_Test_Seq2_Relayboard().RunTest(0); });
}

// Every unit kind and both bench boards; the bench voltage items, whose advice holds a line break, run in several
// sessions: the file keeps each advice on its one line.
TEST(ShippedRelayboardDataFile, PowerStepRunsOfEveryUnitKindChangeOnlyTheStamps) {
  struct Case {
    TestKit::UnitKind unit;
    TestKit::PowerSite site;
    int32_t deepFreeze;
    std::vector<std::pair<std::string, int32_t>> answers;  // dialog caption, button
  };
  filetest::TempDir dir;
  const std::string shipped = filetest::ReadBytes(std::string(RZ5K_DATA_SOURCE_DIR) + "/IUT_Rlb.dat");
  ASSERT_FALSE(shipped.empty());
  const std::string path = dir / "IUT_Rlb.dat";
  filetest::WriteBytes(path, shipped);
  const std::string vfdCheck = "VFD Evaporator Relay Test";
  using TestKit::PowerSite;
  for (const Case& c : {Case{TestKit::UnitKind::Standard, PowerSite::Unit, 0, {}},
                        Case{TestKit::UnitKind::SuperFreezerNew, PowerSite::Unit, 1,
                             {{"'Super Freezer' Check", 1}, {"Manual Heater Relay Test", 1}}},
                        Case{TestKit::UnitKind::SuperFreezerOld, PowerSite::Unit, 2, {}},
                        Case{TestKit::UnitKind::VfdEvaporator, PowerSite::Unit, 0,
                             {{vfdCheck + " - Step 1 of 2", 1}, {vfdCheck + " - Step 2 of 2", 1}}},
                        Case{TestKit::UnitKind::Standard, PowerSite::BenchNewBoard, 0, {}},
                        Case{TestKit::UnitKind::Standard, PowerSite::BenchOldBoard, 0, {}},
                        Case{TestKit::UnitKind::Standard, PowerSite::BenchNewBoard, 0, {}},
                        Case{TestKit::UnitKind::Standard, PowerSite::BenchOldBoard, 0, {}}}) {
    TestKit::PowerKnobs power;
    power.unit = c.unit;
    power.site = c.site;
    const bool onBench = c.site != PowerSite::Unit;
    JudgedPowerRun run(power, onBench);
    for (const auto& [caption, button] : c.answers) run.bench.op.Answer(caption, button);
    if (c.unit == TestKit::UnitKind::SuperFreezerNew) Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(2);
    if (c.unit == TestKit::UnitKind::VfdEvaporator) {
      // Phase relay 2 welded from the VFD confirmation on fails the turn-off; mended, the Retry measures the turn-on
      // again (21001.140758) and then the turn-off.
      TestKit::Kit& kit = run.bench.kit;
      run.bench.op.Answer(vfdCheck, 1, [&kit] {
        TestKit::Knobs welded = kit.CurrentKnobs();
        welded.power.Fault(TestKit::Relay::Phase2) = TestKit::RelayFault::WeldedClosed;
        kit.SetKnobs(welded);
      });
      run.bench.op.Answer("frm_UserResponse", tlr_Retry_, [&kit, power] {
        TestKit::Knobs mended = kit.CurrentKnobs();
        mended.power = power;
        kit.SetKnobs(mended);
      });
    }
    run.bench.app->dataFiles[2]->File(path);
    run.Open();
    int32_t result = -1;
    if (c.unit == TestKit::UnitKind::Standard && !onBench) {
      TestLowPowerRelaysAndKlixon(result);
      ASSERT_EQ(result, 0);
    }
    TestHighPowerRelays(c.site == PowerSite::BenchOldBoard ? 0 : 1,
                        [&c](const std::string&, float, int32_t& code, int32_t& r) {
                          code = 3;
                          r = c.deepFreeze;
                        },
                        result);
    EXPECT_EQ(result, 0);
    run.Close();
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    if (c.unit == TestKit::UnitKind::VfdEvaporator) {
      EXPECT_EQ(run.Failed(), std::vector<std::string>{"21001.140641"});
    } else {
      EXPECT_TRUE(run.Failed().empty());
    }
  }
  const std::string after = filetest::ReadBytes(path);
  if (WithoutStamps(after) != WithoutStamps(shipped)) {
    const std::string kept = ::testing::TempDir() + "IUT_Rlb.dat.power-steps.after-runs";
    filetest::WriteBytes(kept, after);
    ADD_FAILURE() << "the power step runs changed more than the stamps of tester/data/IUT_Rlb.dat; the file after "
                     "the runs: "
                  << kept;
  }
}

}  // namespace
