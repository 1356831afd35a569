// The tester stack in one process for the tests of the engine and the sequences: the real command set, handler
// and driver on the simulated controller (SimBench, virtual clock), the run control and the test language in an
// application context of stand-ins, a support folder holding copies of the shipped data files and "TSysErr.log",
// a wall clock that stands still until a test moves it, recorded sounds and the scripted operator. The progress
// window keeps its state without a window; the failed-test dialog and the debug options window are answered by
// the operator (keys "frm_UserResponse", "frm_DebugOptions").
// With a fixture the controller is plugged into the simulated test kit (healthy identity, fault knobs); the
// controller's model then comes from the kit until UseRunControlModel() hands it to the run control. A healthy
// controller run prompts nothing, so the operator's script starts empty and any prompt fails the test.
// Header only: a test program that includes it links rz5k_engine besides rz5k_testsupport.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "sim/RecordingSink.h"
#include "sim/testkit/TestKit.h"
#include "tester/common/AppContext.h"
#include "tester/common/Paths.h"
#include "tester/engine/cls_TestLanguage.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_TestProgress.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "tester/testsupport/SimBench.h"
#include "toolbox/core/Date.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/WallClock.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace RZ5KTest::testsupport {

struct TesterBenchOptions {
  int32_t model = 2;
  // The kit the controller is plugged into; none: the bare simulated controller with its preset identity.
  std::optional<TestKit::Fixture> fixture;
  TestKit::Knobs knobs;
  // The development-mode options window is open (all response buttons offered, forced results selectable).
  bool developmentMode = false;
};

class TesterBench {
 public:
  // The shipped files copied into the support folder.
  static constexpr const char* kShippedFiles[] = {"IUT_Ctl.dat", "IUT_Cbl.dat", "IUT_Rlb.dat", "TSysErr.log"};

  explicit TesterBench(int32_t model = 2) : TesterBench(ModelOnly(model)) {}
  explicit TesterBench(const TesterBenchOptions& options)
      : sim(options.model), kit(options.fixture.value_or(TestKit::Fixture::ControllerPlugs), options.knobs) {
    namespace fs = std::filesystem;
    controllerInfo.Model = options.model;
    if (options.fixture) {
      sim.ctl.Identify(TestKit::HealthyIdentity(options.model));
      kit.Install(sim.ctl);
      controllerInfo.Model = kit.Model();
    }
    app->controllerInfo = &controllerInfo;
    app->settings.DevelopmentMode = options.developmentMode;
    app->developmentOptions.Active = options.developmentMode;
    std::string pattern = ::testing::TempDir() + "tester_bench_XXXXXX";
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
    root_ = pattern;
    // Long enough that displays shorten the path to the log.
    supportFolder = JoinPath(root_, "support-folder-of-the-tester-bench-named-longer-than-fifty-letters");
    fs::create_directories(supportFolder);
    for (const char* name : kShippedFiles)
      fs::copy_file(JoinPath(RZ5K_SHIPPED_DATA_DIR, name), JoinPath(supportFolder, name));

    app->settings.SupportFolder = supportFolder;
    for (size_t i = 0; i < 3; ++i) app->dataFiles[i]->File(JoinPath(supportFolder, kShippedFiles[i]));
    app->tlg = &sim.tlg;
    app->ctm = &ctm;
    app->tl = &tl;
    app->counters.Attach(sim.handler->AfterMsgExecute);
    tl.GetTestParameter.Connect([this](const std::string& type, const std::string& device, const std::string& name,
                                       Toolbox37::Variant& value, bool& confirmed) {
      app->TL_GetTestParameter(type, device, name, value, confirmed);
    });
    tl.SaveTestParameter.Connect([this](const std::string& type, const std::string& device, const std::string& name,
                                        const Toolbox37::Variant& value, bool& confirmed) {
      app->TL_SaveTestParameter(type, device, name, value, confirmed);
    });
    oldProgress_ = frm_TestProgress::SetResponder([](const frm_TestProgress&) -> int16_t { return 0; });
  }
  ~TesterBench() {
    frm_TestProgress::SetResponder(std::move(oldProgress_));
    app->counters.Detach();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TesterBench(const TesterBench&) = delete;
  TesterBench& operator=(const TesterBench&) = delete;

  static TesterBenchOptions ModelOnly(int32_t model) {
    TesterBenchOptions options;
    options.model = model;
    return options;
  }

  std::string LogPath() const { return JoinPath(supportFolder, "TSysErr.log"); }

  // The test language the sequences reach through MainApp().TL() (the bench does not own it).
  void UseTestLanguage(ITestLanguage* other) { app->tl = other; }
  // The controller's model from the run control's identification, as in the program.
  void UseRunControlModel() { app->controllerInfo = &ctm; }

  SimBench sim;
  TestKit::Kit kit;
  FixedControllerInfo controllerInfo;
  Toolbox37::Date wallTime = Toolbox37::Date::FromParts(2009, 6, 4, 16, 13, 22);
  Toolbox37::ScopedWallClock wallClock{[this] { return wallTime; }};
  std::shared_ptr<sim::RecordingSink> sounds = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink soundScope{sounds};
  std::string supportFolder;
  std::shared_ptr<FakeAppContext> app = std::make_shared<FakeAppContext>();
  ScopedAppContext appScope{app};
  cls_Test_Main ctm;
  cls_TestLanguage tl;
  ScriptedOperator op;

 private:
  std::string root_;
  frm_TestProgress::Responder oldProgress_;
};

}  // namespace RZ5KTest::testsupport
