// The program as `make run` starts it, for in-process tests: its own folders (ShellTestGuard, "/NoSplash") with
// the run configuration, COM1 in the port map for the start-up's port check, the virtual clock, recorded sounds,
// the receive-timer calibration fixed, and the settings store's bus driver on the simulated controller with its
// test kit (slave address 0) through an in-process transport. A fresh application controller is installed with
// that part; the test calls SubMain.
#pragma once

#include <memory>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/clsDriver.h"
#include "sim/PtyPair.h"
#include "sim/RecordingSink.h"
#include "sim/TestPortMap.h"
#include "sim/kelbus/InProcessLink.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/ReportDataForm.h"
#include "tester/testsupport/RunFolder.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"

namespace RZ5KTest::testsupport {

struct ProgramOnSimulator {
  ProgramOnSimulator() {
    PrepareRunFolder(guard.AppDir());
    ports.Serial(1, pty.SlavePath());
    Kelbus55::detail::SetFixedReceiveTimerTicks(1000);
    ResetShellMainAppForTest();  // a fresh controller, installed as the program's context
    ShellParts parts;
    parts.PrepareBusDriver = [link = link](Kelbus55::clsDriver& driver) { driver.ComControl_(link); };
    ShellMainApp().SetParts(parts);
  }
  ~ProgramOnSimulator() { Kelbus55::detail::SetFixedReceiveTimerTicks(0); }
  ProgramOnSimulator(const ProgramOnSimulator&) = delete;
  ProgramOnSimulator& operator=(const ProgramOnSimulator&) = delete;

  ShellTestGuard guard{"/NoSplash"};
  sim::PtyPair pty;  // the start-up's port check finds COM1; the bus runs through the in-process transport
  sim::TestPortMap ports;
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock =
      std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000);
  Toolbox37::ScopedClock scoped{clock};
  Toolbox37::sound::ScopedSink sounds{std::make_shared<sim::RecordingSink>()};
  RunController sim;  // at the settings store's slave address 0, in the test kit's controller fixture
  std::shared_ptr<KelbusSim::InProcessLink> link = std::make_shared<KelbusSim::InProcessLink>(sim.bus);
};

}  // namespace RZ5KTest::testsupport
