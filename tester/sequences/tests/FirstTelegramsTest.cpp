// What each sequence's run sends the controller before its first item: the analog query the run sends itself
// (NTC mode off), followed in the relay board run by the cable pre-check's own query. A forced development result
// sends nothing; the development-mode selection "Normal" is the normal run.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq1_Cables.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/tests/TracingTestLanguage.h"
#include "tester/testsupport/TesterBench.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;

// Keeps the telegrams the controller received before the run's first declaration.
class FirstItemTestLanguage : public TracingTestLanguage {
 public:
  // The controller whose telegrams count (set before the run).
  SimBench* sim = nullptr;
  void New_(const Toolbox37::Variant& TestID, const std::string& TestCaption, const std::string& TestDescription,
            const std::string& TestDetails, int32_t UserResponseOption, const std::string& ErrorDescription,
            const std::string& ErrorAdvice) override {
    if (Items().empty()) BeforeFirstItem = Telegrams();
    TracingTestLanguage::New_(TestID, TestCaption, TestDescription, TestDetails, UserResponseOption,
                              ErrorDescription, ErrorAdvice);
  }
  // Telegram number and data bytes.
  using Telegram = std::pair<int32_t, std::vector<uint8_t>>;
  std::vector<Telegram> BeforeFirstItem;

 private:
  std::vector<Telegram> Telegrams() {
    std::vector<Telegram> telegrams;
    for (const ControllerSim::Request& r : sim->Sent()) telegrams.emplace_back(r.telegram, r.data);
    return telegrams;
  }
};

enum class Sequence { Controller, Cables, Relayboard };

TEST(SequenceRunStart, EachRunQueriesTheAnalogInputsItselfBeforeItsFirstItem) {
  using Telegram = FirstItemTestLanguage::Telegram;
  const Telegram g2{0x0112, {}};   // models 1 and 2: the query has no data
  const Telegram g3{0x011D, {0}};  // models 3 and 4: NTC mode off
  struct Case {
    const char* name;
    Sequence sequence;
    int32_t model;
    bool benchTestMode;
    std::optional<int32_t> development;  // the development-mode window open with this selection
    std::vector<Telegram> beforeFirstItem;
    const char* firstItem;
  };
  const Case cases[] = {
      {"controller, G2", Sequence::Controller, 2, false, {}, {g2}, "21115.1439"},
      {"controller, G3", Sequence::Controller, 3, false, {}, {g3}, "21115.1439"},
      {"controller, development mode Normal", Sequence::Controller, 2, false, 0, {g2}, "21115.1439"},
      {"controller, development mode Force Passed", Sequence::Controller, 2, false, 1, {}, "90604.161322"},
      {"cables, G2", Sequence::Cables, 2, false, {}, {g2}, "921115.1439"},
      {"cables, G3", Sequence::Cables, 3, false, {}, {g3}, "921115.1439"},
      {"cables, development mode Normal", Sequence::Cables, 2, false, 0, {g2}, "921115.1439"},
      // The relay board run's own query, then the cable pre-check's.
      {"relay board, G2", Sequence::Relayboard, 2, false, {}, {g2, g2}, "20517.11020201"},
      {"relay board, G3", Sequence::Relayboard, 3, false, {}, {g3, g3}, "20517.11020201"},
      {"relay board, bench test mode", Sequence::Relayboard, 2, true, {}, {g2, g2}, "20517.11020201"},
      {"relay board, development mode Normal", Sequence::Relayboard, 2, false, 0, {g2, g2}, "20517.11020201"},
      {"relay board, bench test mode, development mode Normal", Sequence::Relayboard, 2, true, 0, {g2, g2},
       "20517.11020201"},
      {"relay board, development mode Force Failed!", Sequence::Relayboard, 2, false, 2, {}, "90604.161324"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterBenchOptions options;
    options.model = c.model;
    options.fixture =
        c.sequence == Sequence::Relayboard ? TestKit::Fixture::RelayBoard : TestKit::Fixture::ControllerPlugs;
    options.developmentMode = c.development.has_value();
    FirstItemTestLanguage tl;  // outlives the bench that refers to it
    TesterBench bench(options);
    bench.app->settings.BenchTestMode = c.benchTestMode;
    bench.app->developmentOptions.ControllerTest = c.development.value_or(0);
    bench.app->developmentOptions.CableTest = c.development.value_or(0);
    bench.app->developmentOptions.RelayboardTest = c.development.value_or(0);
    tl.sim = &bench.sim;
    bench.UseTestLanguage(&tl);
    tl.SendOutputsTo = &bench.sim.tlg;
    bench.sim.Clear();
    switch (c.sequence) {
      case Sequence::Controller:
        cls_Test_Seq0_Controller().RunTest(0);
        break;
      case Sequence::Cables:
        cls_Test_Seq1_Cables().RunTest();
        break;
      case Sequence::Relayboard:
        cls_Test_Seq2_Relayboard().RunTest(1);
        break;
    }
    EXPECT_EQ(tl.BeforeFirstItem, c.beforeFirstItem);
    ASSERT_FALSE(tl.Items().empty());
    EXPECT_EQ(tl.Items().front(), c.firstItem);
    EXPECT_EQ(tl.Calls.back(), "TerminateTest_");
  }
}

}  // namespace
