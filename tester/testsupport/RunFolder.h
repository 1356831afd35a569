// The program's surroundings as `make run` prepares them: the run folder (settings from the run template with the
// folder's own report folder, the shipped data files, the report folder) and the simulated controller (its test
// kit's controller plugs) at the settings store's bus address 0.
#pragma once

#include <string>

#include "sim/controller/ControllerModel.h"
#include "sim/controller/MessageLayer.h"
#include "sim/kelbus/BusSim.h"
#include "sim/testkit/TestKit.h"

namespace RZ5KTest::testsupport {

void PrepareRunFolder(const std::string& folder);

struct RunController {
  RunController();
  KelbusSim::BusSim bus;
  ControllerSim::MessageLayer layer{bus, 0};
  ControllerSim::ControllerModel controller;
  TestKit::Kit kit{TestKit::Fixture::ControllerPlugs};
};

}  // namespace RZ5KTest::testsupport
