// The run control object: what it creates, when, and what its accessors hand out or refuse.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_TestProgress.h"
#include "tester/engine/frm_UserResponse.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace RZ5KTest::testsupport {
namespace {

using Toolbox37::testsupport::Raises;

// Does nothing when run; the tests compare which object is handed out, so an identity is all it
// needs.
struct SequenceStub : ITestSequence {
  void RunTest(int32_t) override {}
};

class TestMainTest : public ::testing::Test {
 protected:
  // The order of these members matters. The context is created, then installed, and the control
  // object is built after that; destruction runs in reverse, so the control object is gone before
  // the context is removed.
  std::shared_ptr<FakeAppContext> app_ = std::make_shared<FakeAppContext>();
  ScopedAppContext scope_{app_};
  cls_Test_Main ctm_;
};

TEST_F(TestMainTest, AccessorsHandOutTheObjectsAndNamesOfEachTestType) {
  // The expected objects are held as pointers, so the checks compare identity: an equal copy of a
  // log or data file would not do.
  struct Row {
    int32_t type;
    std::shared_ptr<cls_TestLog> log;
    std::shared_ptr<Toolbox37::clsUtil_IniFile> dataFile;  // nullptr: refused with "SW-Err 105803"
    const char* device;
  };
  // Type 4 shares the controller's data file and device name with type 0 but has a log of its own.
  // Type 3 is a known type without a data file, so that accessor refuses it with the same text as
  // an unknown type.
  const std::vector<Row> rows{
      {0, ctm_.TestLog_InUnitTest_Controller_Std, app_->dataFiles[0], "Controller"},
      {1, ctm_.TestLog_InUnitTest_Cables, app_->dataFiles[1], "Cables"},
      {2, ctm_.TestLog_InUnitTest_Relayboard, app_->dataFiles[2], "Relayboard"},
      {3, ctm_.TestLog_ManualTest_KeyboardDisplay, nullptr, "Controller"},
      {4, ctm_.TestLog_InUnitTest_Controller_FairchildIssue, app_->dataFiles[0], "Controller"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    // Without this check two null pointers would compare equal and a missing log would go
    // unnoticed.
    ASSERT_NE(row.log, nullptr);
    EXPECT_EQ(ctm_.GetTestLogObject_(row.type), row.log);
    if (row.dataFile)
      EXPECT_EQ(ctm_.GetTestDataFileObject_(row.type), row.dataFile);
    else
      ExpectTesterError([&] { ctm_.GetTestDataFileObject_(row.type); }, "SW-Err 105803", "");
    EXPECT_EQ(ctm_.GetTestDeviceStr_(row.type), row.device);
  }
  // Five different logs.
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = i + 1; j < rows.size(); ++j) EXPECT_NE(rows[i].log, rows[j].log);
}

TEST_F(TestMainTest, TestTypeNamesFollowTheBenchModeAtEachCall) {
  for (bool bench : {false, true}) {
    // The mode changes on a living object, so a name fixed at construction would fail in the
    // second round. Type 3 keeps its name in both modes.
    app_->settings.BenchTestMode = bench;
    for (int32_t type : {0, 1, 2, 4}) EXPECT_EQ(ctm_.GetTestTypeStr_(type), bench ? "Bench Test" : "In-Unit Test");
    EXPECT_EQ(ctm_.GetTestTypeStr_(3), "Manual Keyboard/Display Test");
  }
}

TEST_F(TestMainTest, UnknownTestTypesAreRefusedWithTheirOwnTexts) {
  // Each accessor has its own error number, so the message alone tells which of them received the
  // bad type.
  const std::vector<std::pair<std::function<void(int32_t)>, std::string>> accessors{
      {[this](int32_t t) { ctm_.GetTestLogObject_(t); }, "SW-Err 105754"},
      {[this](int32_t t) { ctm_.GetTestDataFileObject_(t); }, "SW-Err 105803"},
      {[this](int32_t t) { ctm_.GetTestTypeStr_(t); }, "SW-Err 115609"},
      {[this](int32_t t) { ctm_.GetTestDeviceStr_(t); }, "SW-Err 115334"},
  };
  for (const auto& [accessor, text] : accessors)
    for (int32_t type : {-1, 5, 1000}) {
      SCOPED_TRACE(text + " " + std::to_string(type));
      // The init-capture gives the structured binding a name of its own, since capturing a binding
      // directly is not accepted by every compiler.
      ExpectTesterError([&call = accessor, type] { call(type); }, text, "");
    }
}

TEST_F(TestMainTest, ControllerInformationIsEmptyBeforeAnyIdentification) {
  EXPECT_EQ(ctm_.GetTestControllerInfo_Model_(), 0);
  // Indices 0 to 8 are valid before any identification and give an empty text, while the
  // neighbours -1 and 9 raise an error.
  for (int32_t i = 0; i <= 8; ++i) EXPECT_EQ(ctm_.GetTestControllerInfo_Misc_(i), "");
  for (int32_t i : {-1, 9})
    EXPECT_TRUE(Raises([&] { ctm_.GetTestControllerInfo_Misc_(i); }, Toolbox37::errSubscriptOutOfRange));
  EXPECT_FALSE(ctm_.TestRunning_());
  EXPECT_FALSE(ctm_.PerformFairchildIssueTest);
}

TEST_F(TestMainTest, SequencesAreMadeByTheFactoryOnTheFirstReadOnly) {
  std::vector<SequenceKind> made;
  // The factory notes each request, so the list shows which sequences were made and in what order.
  app_->factories.Sequence = [&made](SequenceKind kind) {
    made.push_back(kind);
    return std::make_shared<SequenceStub>();
  };
  auto stub = std::make_shared<SequenceStub>();
  // A sequence set before the first read is used as it is, which is why the cables are absent from
  // the list of made sequences below.
  ctm_.TestSeq_Cables(stub);
  EXPECT_TRUE(made.empty());  // nothing is made with the object or by a set

  auto controller = ctm_.TestSeq_Controller();
  // The second read returns the stored object and does not ask the factory again.
  EXPECT_EQ(ctm_.TestSeq_Controller(), controller);
  EXPECT_EQ(ctm_.TestSeq_Cables(), stub);
  ctm_.TestSeq_Relayboard();
  ctm_.TestSeq_Controller_FairchildIssue();
  EXPECT_EQ(made, (std::vector<SequenceKind>{seq_Controller_, seq_Relayboard_, seq_ControllerFairchildIssue_}));

  // Setting null clears the stored sequence, so the next read brings the fourth request to the
  // factory.
  ctm_.TestSeq_Controller(nullptr);  // emptied: made afresh at the next read
  EXPECT_NE(ctm_.TestSeq_Controller(), nullptr);
  EXPECT_EQ(made.size(), 4u);
}

TEST_F(TestMainTest, WithoutAFactoryASequenceIsAnObjectNotSet) {
  // The test context has no sequence factory unless a test assigns one, and the error comes with
  // the read, not with the construction of the control object.
  EXPECT_TRUE(Raises([&] { ctm_.TestSeq_Relayboard(); }, Toolbox37::errObjectNotSet));
}

TEST_F(TestMainTest, ViewerAndPreviewAreMadeOnceAndWindowsExistOnlyWhenShown) {
  // Constructing the control object makes no viewer; the first ReportView call does, and the
  // second returns the same one, hence the count of 1 below.
  EXPECT_TRUE(app_->Viewers.empty());
  auto viewer = ctm_.ReportView();
  EXPECT_EQ(ctm_.ReportView(), viewer);
  auto preview = ctm_.PrintReport();
  EXPECT_EQ(ctm_.PrintReport(), preview);
  EXPECT_EQ(app_->Viewers.size(), 1u);
  EXPECT_EQ(app_->Previews.size(), 1u);

  frm_TestProgress& progress = ctm_.TestProgress();
  EXPECT_EQ(&ctm_.TestProgress(), &progress);
  // The form object is available at once and can be queried, but it has no window until it is
  // shown.
  EXPECT_EQ(progress.Window(), nullptr);
  frm_UserResponse& response = ctm_.UserResponse();
  EXPECT_EQ(&ctm_.UserResponse(), &response);
  EXPECT_EQ(response.Window(), nullptr);
}

}  // namespace
}  // namespace RZ5KTest::testsupport
