/*
 * Checks the application context through the fakes: how it is installed and removed, what its
 * factories refuse, how test parameters fall back to a default, how file paths are built, and how
 * a transmission status is fetched and counted. Most tests work on a FakeAppContext directly; only
 * the first installs one for the whole program. The status test also connects the context to a
 * simulated bench, with and without a failing device.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tester/common/AppContext.h"
#include "tester/common/Paths.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/SimBench.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;
using Toolbox37::testsupport::ErrorOf;

TEST(AppContext, MainAppIsTheInstalledContextAndNothingWithoutOne) {
  ASSERT_FALSE(HaveAppContext());
  // With nothing installed, MainApp raises an error instead of returning a reference to nothing.
  EXPECT_EQ(ErrorOf([] { MainApp(); }).Number(), Toolbox37::errObjectNotSet);
  auto context = std::make_shared<testsupport::FakeAppContext>();
  {
    ScopedAppContext scoped(context);
    // Comparing addresses shows that the installed object itself is served, so the setting changed
    // next through the shared pointer is visible by way of MainApp.
    EXPECT_EQ(&MainApp(), context.get());
    context->settings.BenchTestMode = true;
    EXPECT_TRUE(MainApp().Settings().BenchTestMode_());
  }
  EXPECT_FALSE(HaveAppContext());
}

TEST(AppContext, FactoriesMakeTheInstalledObjectsAndRefuseMissingOnes) {
  testsupport::FakeAppContext context;
  auto viewer = context.Factories().CreateReportViewer();
  viewer->Show_("Report");
  auto preview = context.Factories().CreatePrintPreview();
  preview->Text_("Page");
  preview->Show_();
  ASSERT_EQ(context.Viewers.size(), 1u);
  EXPECT_EQ(context.Viewers[0]->Shown, std::vector<std::string>{"Report"});
  EXPECT_EQ(context.Previews[0]->Shown, std::vector<std::string>{"Page"});

  // Both ways of having no sequence end in the same error: no factory function set, and a function
  // that returns a null pointer.
  EXPECT_EQ(ErrorOf([&] { context.Factories().CreateSequence(seq_Cables_); }).Number(), Toolbox37::errObjectNotSet);
  context.Factories().Sequence = [](SequenceKind) { return std::shared_ptr<ITestSequence>(); };
  EXPECT_EQ(ErrorOf([&] { context.Factories().CreateSequence(seq_Cables_); }).Number(), Toolbox37::errObjectNotSet);
}

// A stored value counts only if it is numeric and within 1 to 99999; otherwise the read gives 10.
// So 99999 comes back as stored, while 100000, 0 and "many" all read as 10.
TEST(AppContext, TestParametersFollowTheShellsRule) {
  testsupport::FakeAppContext context;
  struct Case {
    const char* what;
    std::optional<Variant> stored;
    double expected;
  };
  const Case cases[] = {
      {"missing", std::nullopt, 10},
      {"stored", Variant(int32_t{250}), 250},
      {"lowest", Variant(int32_t{1}), 1},
      {"highest", Variant(99999.0), 99999},
      {"below the range", Variant(int32_t{0}), 10},
      {"above the range", Variant(100000.0), 10},
      {"numeric text", Variant(std::string("42")), 42},
      {"not a number", Variant(std::string("many")), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts without stored parameters, so the "missing" case and the defaults cannot
    // pick up an earlier row's value.
    context.parameters.clear();
    bool confirmed = false;
    if (c.stored) {
      context.TL_SaveTestParameter("In-UnitTest", "Controller", "UniqueTests_Count", *c.stored, confirmed);
      EXPECT_TRUE(confirmed);
      // Reset so that the read has to set the flag itself.
      confirmed = false;
    }
    Variant value;
    context.TL_GetTestParameter("In-UnitTest", "Controller", "UniqueTests_Count", value, confirmed);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(value.ToDouble(), c.expected);
  }
  // Sections are kept apart by type and device.
  bool confirmed = false;
  Variant value;
  // The 7 is saved for Cables, so reading the same name for Relayboard still gives the default 10.
  context.TL_SaveTestParameter("In-UnitTest", "Cables", "UniqueTests_Count", Variant(int32_t{7}), confirmed);
  context.TL_GetTestParameter("In-UnitTest", "Relayboard", "UniqueTests_Count", value, confirmed);
  EXPECT_EQ(value.ToDouble(), 10);
}

TEST(AppContext, SettingsFileLocationAndPaths) {
  testsupport::FakeSettings settings;
  settings.SupportFolder = "/opt/rz5k/";
  // The folder already ends in a slash, and the result must not have two.
  EXPECT_EQ(settings.FileLocation_(0), "/opt/rz5k/TSysErr.log");
  auto e = ErrorOf([&] { settings.FileLocation_(1); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Source(), "FileLocation_");
  EXPECT_EQ(e.Description(), "SW-Err 105521");

  struct Join {
    const char* folder;
    const char* name;
    const char* path;
  };
  // Exactly one slash joins the parts, however many they bring along. The root folder keeps its
  // slash, and an empty folder gives the bare name, not a path from the root.
  for (const Join& j : {Join{"/data/Reports", "a.txt", "/data/Reports/a.txt"},
                        Join{"/data/Reports/", "a.txt", "/data/Reports/a.txt"},
                        Join{"/data/Reports//", "/a.txt", "/data/Reports/a.txt"},
                        Join{"/", "a.txt", "/a.txt"}, Join{"", "a.txt", "a.txt"}, Join{"rel", "a.txt", "rel/a.txt"}})
    EXPECT_EQ(JoinPath(j.folder, j.name), j.path) << j.folder << " + " << j.name;
}

TEST(AppContext, TransmissionStatusAsksTheControllerOnce) {
  testsupport::FakeAppContext context;
  // A value that no check expects, so the 0 below must have been written by the call.
  int32_t status = 99;
  context.OfflineTroubleShooting_GetTransmissionStatus(status);
  EXPECT_EQ(status, 0);  // no command set, no telegram yet

  testsupport::SimBench bench;
  context.tlg = &bench.tlg;
  context.counters.Attach(bench.handler->AfterMsgExecute);
  // Starts afresh, so the single telegram expected below belongs to this query alone.
  bench.Clear();
  context.OfflineTroubleShooting_GetTransmissionStatus(status);
  EXPECT_EQ(status, Telh55::cmha_Online_);
  EXPECT_EQ(bench.Sent().size(), 1u);

  bench.bus.FailCommands(testsupport::SimBench::Slave, KelbusSim::Fault::Silent, -1);
  context.UpdateMain_(true);
  EXPECT_EQ(context.UpdateMainCalls, std::vector<bool>{true});
  context.OfflineTroubleShooting_GetTransmissionStatus(status);
  EXPECT_NE(status, Telh55::cmha_Online_);
  EXPECT_EQ(status, context.CommStatus_());
  EXPECT_EQ(context.CommStatusCounters(0), 1);
  // Only the sum of these two counters is checked; the test leaves open how the failures divide
  // between them.
  EXPECT_EQ(context.CommStatusCounters(1) + context.CommStatusCounters(2), 2);
  // The bench is declared after the context and is destroyed first, so the counters let go of its
  // event while it still exists.
  context.counters.Detach();
}

}  // namespace
}  // namespace RZ5KTest
