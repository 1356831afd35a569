// Retries of the relay board's power items judged by the real test language on the simulated test kit: the
// operator answers Retry at a failure and the board is mended in that moment (before the second measurement),
// so an item whose Retry measures again passes the second time, and the items its Retry goes back to run again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/sequences/tests/JudgedPowerRun.h"

namespace RZ5KTest::testsupport {
namespace {

using TestKit::Load;
using TestKit::PowerKnobs;
using TestKit::Relay;

// The items of the high-power relay test in a unit that is no deep-freeze unit, with a standard evaporator.
const std::vector<std::string> kHighPowerItems{
    "20719.1532",   "20719.1533",   "20506.163202", "20719.1601",   "20719.1602",   "20513.160401",
    "21001.140407", "21015.171439", "21001.140526", "21001.140538", "21001.141446", "21001.141616",
    "21001.171014", "21001.14172",  "21001.141801", "21001.141834", "21001.141907", "21001.140641"};

// The healthy order with `repeated` run again right after `after` (the failed item whose Retry goes back).
std::vector<std::string> WithRepeat(const std::string& after, const std::vector<std::string>& repeated) {
  std::vector<std::string> items;
  for (const std::string& id : kHighPowerItems) {
    items.push_back(id);
    if (id == after) items.insert(items.end(), repeated.begin(), repeated.end());
  }
  return items;
}

struct RetryCase {
  const char* name;
  std::function<void(PowerKnobs&)> fault;
  std::string failed;                  // the one failed item, answered with Retry
  std::vector<std::string> repeated;  // what its Retry runs again, in order
};

std::vector<RetryCase> RetryCases() {
  using TestKit::LoadPhase;
  return {
      {"phase voltage low: the voltage item again", [](PowerKnobs& k) { k.supply[1] = 60.0; }, "20719.1532",
       {"20719.1532"}},
      // The difference item compares what the voltage item measured: its Retry measures the voltages again.
      {"phase voltages unbalanced: voltages and difference again",
       [](PowerKnobs& k) { k.supply = {105.0, 95.0, 100.0}; }, "20719.1533", {"20719.1532", "20719.1533"}},
      {"zero current leaking: the no-load item again", [](PowerKnobs& k) { k.zeroLeakMilliVolts = 100.0; },
       "20506.163202", {"20506.163202"}},
      {"heater phase open: the heater item again", [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::Heater, 2}; },
       "20719.1601", {"20719.1601"}},
      {"heater currents unbalanced: heater currents and difference again",
       [](PowerKnobs& k) { k.Currents(Load::Heater) = {100.0, 125.0, 75.0}; }, "20719.1602",
       {"20719.1601", "20719.1602"}},
      {"phase relay 1 slow to close: the turn-on again", [](PowerKnobs& k) { k.phaseRelayDelay[0] = 15.0; },
       "21001.140407", {"21001.140407"}},
      // A turn-off Retry switches the relay on again first: the turn-on measured again and its current item.
      {"phase relay 1 slow to open: turn-on, currents and turn-off again",
       [](PowerKnobs& k) { k.openDelay[size_t(Relay::Phase1)] = 9.0; }, "21001.140526",
       {"21001.140407", "21015.171439", "21001.140526"}},
      {"CONDENSOR phase open: the current item again",
       [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::Condensor, 3}; }, "21015.171439", {"21015.171439"}},
      {"phase relay 2 slow to close: the turn-on again", [](PowerKnobs& k) { k.phaseRelayDelay[1] = 15.0; },
       "21001.140538", {"21001.140538"}},
      {"CONDENSOR pole welded: the CONDENSOR-off item again",
       [](PowerKnobs& k) { k.poleWelded = TestKit::RelayPole{Relay::Condensor, 1}; }, "21001.141616",
       {"21001.141616"}},
      {"EVAP-HIGH phase open: the EVAP-HIGH item again",
       [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::EvapHigh, 1}; }, "21001.14172", {"21001.14172"}},
      {"EVAP-LOW phase open: the EVAP-LOW item again",
       [](PowerKnobs& k) { k.loadPhaseOpen = LoadPhase{Load::EvapLow, 3}; }, "21001.141834", {"21001.141834"}},
      // The PHASE-2 turn-off Retry measures the turn-on again (its own item) before the turn-off.
      {"phase relay 2 slow to open: turn-on and turn-off again",
       [](PowerKnobs& k) { k.openDelay[size_t(Relay::Phase2)] = 9.0; }, "21001.140641",
       {"21001.140758", "21001.140641"}},
      {"phase relay 2 far too slow to open (time-out): turn-on and turn-off again",
       [](PowerKnobs& k) { k.openDelay[size_t(Relay::Phase2)] = 30.0; }, "21001.140641",
       {"21001.140758", "21001.140641"}},
  };
}

void RunRetryCases(size_t first, size_t last) {
  const std::vector<RetryCase> all = RetryCases();
  ASSERT_LE(last, all.size());
  for (size_t i = first; i < last; ++i) {
    const RetryCase& c = all[i];
    SCOPED_TRACE(c.name);
    PowerKnobs power;
    c.fault(power);
    JudgedPowerRun run(power);
    TestKit::Kit& kit = run.bench.kit;
    run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kRetry, [&kit] { kit.SetKnobs(TestKit::Knobs{}); });
    run.RunHighPowerRelays();
    EXPECT_EQ(run.Failed(), std::vector<std::string>{c.failed});
    EXPECT_EQ(run.Items(), WithRepeat(c.failed, c.repeated));
    EXPECT_EQ(run.Execution(c.failed, 0).str_UserResponse, "Retry");
    EXPECT_EQ(run.Execution(c.failed, 1).udc_TestResult, 0);
    EXPECT_EQ(run.bench.op.Pending(), 0u);
  }
}

// Split in two, so that each part stays short under the sanitizers.
TEST(JudgedRelayboardRetries, ARetryMeasuresAgainAndPassesOnTheMendedBoard1) { RunRetryCases(0, 7); }
TEST(JudgedRelayboardRetries, ARetryMeasuresAgainAndPassesOnTheMendedBoard2) { RunRetryCases(7, RetryCases().size()); }

}  // namespace
}  // namespace RZ5KTest::testsupport
