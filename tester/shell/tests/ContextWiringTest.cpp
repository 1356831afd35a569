// The application context hands the engine's and the sequences' objects to each other: the run control is the
// controller-info face, the troubleshooting window the wizard face, and the sequence factory makes the sequences
// the program has.
#include <gtest/gtest.h>

#include <memory>

#include "sim/RecordingSink.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_TroubleShooting.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq1_Cables.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/cls_Test_Seq3_Ctrl_Fairch.h"
#include "tester/shell/ShellApp.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/tests/TestSupport.h"

namespace RZ5KTest {
namespace {

// Each kind is requested twice. The cast proves the concrete class behind the returned pointer.
// The first object is still held by its local variable when the second is made, so the two
// addresses can differ only because a new object was created, never match through reused memory.
TEST(ContextWiring, TheSequenceFactoryMakesEveryTest) {
  cls__Main app;
  auto sequence = app.Factories().CreateSequence(seq_Controller_);
  EXPECT_NE(std::dynamic_pointer_cast<cls_Test_Seq0_Controller>(sequence), nullptr);
  EXPECT_NE(app.Factories().CreateSequence(seq_Controller_), sequence);  // a new one each time
  auto cables = app.Factories().CreateSequence(seq_Cables_);
  EXPECT_NE(std::dynamic_pointer_cast<cls_Test_Seq1_Cables>(cables), nullptr);
  EXPECT_NE(app.Factories().CreateSequence(seq_Cables_), cables);
  auto relayboard = app.Factories().CreateSequence(seq_Relayboard_);
  EXPECT_NE(std::dynamic_pointer_cast<cls_Test_Seq2_Relayboard>(relayboard), nullptr);
  EXPECT_NE(app.Factories().CreateSequence(seq_Relayboard_), relayboard);
  auto gateIssue = app.Factories().CreateSequence(seq_ControllerFairchildIssue_);
  EXPECT_NE(std::dynamic_pointer_cast<cls_Test_Seq3_Ctrl_Fairch>(gateIssue), nullptr);
  EXPECT_NE(app.Factories().CreateSequence(seq_ControllerFairchildIssue_), gateIssue);
  // A kind the program has no sequence for.
  EXPECT_TRUE(Toolbox37::testsupport::Raises([&] { app.Factories().CreateSequence(SequenceKind(4)); },
                                      Toolbox37::errObjectNotSet));
}

// Starts the application context from replaceable parts and checks that the two interface pointers
// it hands out are the very objects it created, not separate ones.
TEST(ContextWiring, TheRunControlAndTheTroubleshootingWindowAreTheSequencesFaces) {
  testsupport::ShellTestGuard guard;
  guard.WriteSupportFiles();
  Toolbox37::sound::ScopedSink sink{std::make_shared<sim::RecordingSink>()};
  Toolbox37::ScopedClock clock{std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000)};
  testsupport::RecordingMainWindowFace mainWindow;
  auto settings = std::make_shared<testsupport::FakeSettings>();
  settings->DealerName = "Dealer";
  // This is the context that ShellMainApp hands out, not a local one as in the test above, so the
  // two null checks also require that no earlier test has left its objects in it.
  cls__Main& app = ShellMainApp();
  EXPECT_EQ(app.CTMControllerInfo(), nullptr);
  EXPECT_EQ(app.OfflineTroubleShootingWizard(), nullptr);
  ShellParts parts;
  parts.TestMain = [] { return std::make_shared<cls_Test_Main>(); };
  parts.TroubleShooting = [] { return std::make_shared<frm_TroubleShooting>(); };
  // The settings lambda shares ownership of one object and returns that same object at every call.
  // The window lambda only refers to the local mainWindow, which must therefore live as long as
  // the parts are called.
  parts.Settings = [settings] { return settings; };
  parts.MainWindow = [&mainWindow] { return &mainWindow; };
  // An empty handler keeps the first-run handling out of this test.
  parts.HandleFirstRun = [] {};
  app.SetParts(parts);
  app.InitializeApp_();
  // These two must stop the test on failure: a cast null pointer is still null, so the comparisons
  // below would pass with nothing created.
  ASSERT_NE(app.CTM(), nullptr);
  ASSERT_NE(app.OfflineTroubleShooting(), nullptr);
  // The cast yields the address of the interface part inside the object, so the comparison holds
  // wherever that base lies in the class.
  EXPECT_EQ(app.CTMControllerInfo(), static_cast<IControllerInfo*>(app.CTM()));
  EXPECT_EQ(app.OfflineTroubleShootingWizard(), static_cast<ITroubleShootingWizard*>(app.OfflineTroubleShooting()));
}

}  // namespace
}  // namespace RZ5KTest
