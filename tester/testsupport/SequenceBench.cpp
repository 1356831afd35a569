/*
 * Plugs the simulated controller into the kit and gives the context its command set, model,
 * development mode and counters.
 */
#include "tester/testsupport/SequenceBench.h"

namespace RZ5KTest::testsupport {

SequenceBench::SequenceBench(const SequenceBenchOptions& options)
    : sim(options.model), kit(options.fixture, options.knobs) {
  sim.ctl.Identify(TestKit::HealthyIdentity(options.model));
  kit.Install(sim.ctl);
  controllerInfo.Model = kit.Model();
  context->tlg = &sim.tlg;
  context->controllerInfo = &controllerInfo;
  context->settings.DevelopmentMode = options.developmentMode;
  context->developmentOptions.Active = options.developmentMode;
  context->counters.Attach(sim.handler->AfterMsgExecute);
}

// Runs before the members are destroyed, so the counters detach while the handler still exists.
SequenceBench::~SequenceBench() { context->counters.Detach(); }

}  // namespace RZ5KTest::testsupport
