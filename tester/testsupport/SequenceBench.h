// The tester on the simulated controller plugged into the simulated test kit: the real command set on a
// SimBench, the kit's fixture with its fault knobs, a FakeAppContext that hands out the command set, the
// identified model and the communication counters (fed by the handler), and the scripted operator. A healthy
// controller run prompts nothing, so the operator's script starts empty and any prompt fails the test; a test
// queues the answers of its faults.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/testkit/TestKit.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "tester/testsupport/SimBench.h"

namespace RZ5KTest::testsupport {

struct SequenceBenchOptions {
  int32_t model = 2;
  TestKit::Fixture fixture = TestKit::Fixture::ControllerPlugs;
  TestKit::Knobs knobs;
  // The development-mode options window is open (all response buttons offered, forced results selectable).
  bool developmentMode = false;
};

class SequenceBench {
 public:
  explicit SequenceBench(const SequenceBenchOptions& options = {});
  ~SequenceBench();
  SequenceBench(const SequenceBench&) = delete;
  SequenceBench& operator=(const SequenceBench&) = delete;

  // The test language the sequences reach through MainApp().TL() (the bench does not own it).
  void UseTestLanguage(ITestLanguage* tl) { context->tl = tl; }

  SimBench sim;
  TestKit::Kit kit;
  FixedControllerInfo controllerInfo;
  std::shared_ptr<FakeAppContext> context = std::make_shared<FakeAppContext>();
  ScriptedOperator operatorScript;

 private:
  ScopedAppContext scope_{context};
};

}  // namespace RZ5KTest::testsupport
