// The controller identification as the tester runs it on a real serial port: the simulated controller on a
// pseudo-terminal mapped as COM1, real threads and real time (generous bus time-outs for a loaded machine).
#include <gtest/gtest.h>

#include <map>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "sim/TestPortMap.h"
#include "sim/controller/ControllerModel.h"
#include "sim/controller/MessageLayer.h"
#include "sim/kelbus/BusSim.h"
#include "sim/kelbus/PtyTransport.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/testsupport/PtyCommandSet.h"

namespace RZ5KTest::test {
namespace {

using Toolbox37::Variant;

// On a loaded machine a reply can still come late: the simulator's thread, or the kernel's worker that carries its
// bytes to the driver, may not run for a while, and that time counts on neither side. The controller's own windows
// wait for the master as long as the test runs (a cycle the master gave up ends at its next SYNC), and the handler
// repeats a failed exchange as a client may ("ErrorRetryMaxCount" 3): the repetition carries new task counters and a
// late reply of the former attempt is dropped by them, so what the telegrams return is checked exactly.
TEST(CommandSetOverPty, IdentifiesTheControllerAndReadsItsInputs) {
  Kelbus55::detail::SetFixedReceiveTimerTicks(380000);
  sim::TestPortMap ports;
  KelbusSim::BusSim bus;
  bus.ResyncNs(60'000'000'000);
  ControllerSim::MessageLayer layer(bus, 1);
  ControllerSim::ControllerModel ctl;
  ctl.Identify(ControllerSim::PresetIdentity(4));
  ctl.Attach(layer);
  KelbusSim::PtyTransport pty(bus);
  ports.Serial(1, pty.SlavePath());

  testsupport::PtyCommandSet stack(3);
  std::shared_ptr<Kelbus55::clsDriver>& driver = stack.driver;
  clsShareTlgRZ5KCtrl_V550& tlg = stack.tlg;
  ASSERT_TRUE(driver->Open_());

  ASSERT_EQ(tlg.Tlg_DeviceInfo_Query_(13), 0);
  EXPECT_EQ(tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 4);
  EXPECT_EQ(tlg.Tlg_DeviceInfo_Value_(9).ToString(), "RZAU4000004");
  EXPECT_EQ(tlg.Tlg_DeviceInfo_Value_(4).ToString(), "01234567");
  tlg.Config_ControllerModel_(tlg.Tlg_DeviceInfo_Val_ControllerModel_());
  for (int poll = 0; poll < 3; ++poll) ASSERT_EQ(tlg.Tlg_DeviceInfo_Query_(0), 0) << poll;

  ctl.Edit([](ControllerSim::ControllerState& s) { s.analog[9] = 1023; });
  ASSERT_EQ(tlg.Tlg_AnalogInput_Query_(false), 0);
  EXPECT_EQ(tlg.Tlg_AnalogInput_Value_(9, 2), 5000);

  driver->Open_(false);
  Kelbus55::detail::SetFixedReceiveTimerTicks(0);
}

}  // namespace
}  // namespace RZ5KTest::test
