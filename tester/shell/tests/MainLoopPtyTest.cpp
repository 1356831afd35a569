// The poll's reopen on a real pseudo-terminal: the simulated controller stops (its terminal goes away) and starts
// again on the same port map entry; real threads and real time (generous bus time-outs for a loaded machine).
#include <gtest/gtest.h>

#include <QTimer>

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
#include "tester/shell/MainLoop.h"
#include "tester/shell/frm__Main.h"
#include "tester/testsupport/Fakes.h"
#include "toolbox/ui/ControlWidgets.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;

TEST(MainLoopOverPty, ControllerStoppedAndStartedAgainIsReopened) {
  Kelbus55::detail::SetFixedReceiveTimerTicks(380000);
  sim::TestPortMap ports;
  KelbusSim::BusSim bus;
  // A loaded machine may hold the driver back between two blocks of a cycle: the controller waits for it as long as
  // the test runs, and a late reply costs one attempt of the exchange, which the handler repeats.
  bus.ResyncNs(60'000'000'000);
  ControllerSim::MessageLayer layer(bus, 1);
  ControllerSim::ControllerModel ctl;
  ctl.Identify(ControllerSim::PresetIdentity(2));
  ctl.Attach(layer);
  auto pty = std::make_unique<KelbusSim::PtyTransport>(bus);
  ports.Serial(1, pty->SlavePath());

  testsupport::PtyCommandSet stack(3);
  std::shared_ptr<Kelbus55::clsDriver>& driver = stack.driver;
  std::shared_ptr<Telh55::clsHandler>& handler = stack.handler;
  clsShareTlgRZ5KCtrl_V550& tlg = stack.tlg;

  auto context = std::make_shared<testsupport::FakeAppContext>();
  ScopedAppContext scoped{context};
  frm__Main window;
  window.Active_(true);
  window.tmrMain()->stop();
  MainLoop loop{window, MainLoopLinks{[&] { return &tlg; }, [] { return static_cast<cls_Test_Main*>(nullptr); },
                                      [&] { return driver; }}};
  handler->AfterMsgExecute.Connect(
      [&](Telh55::cmha_TransmStatus status, Telh55::cmhb_TransmErrors, bool) { loop.Telh_AfterMsgExecute(status); });
  auto caption = [&] { return window.pnlLineStatus()->Caption().toStdString(); };

  loop.UpdateMain_(false);
  ASSERT_EQ(caption(), "Online");
  ASSERT_FALSE(loop.RefreshPending());

  pty.reset();  // the controller stops: its terminal is gone
  for (int poll = 0; poll < 3; ++poll) EXPECT_NO_THROW(loop.UpdateMain_(false)) << poll;
  EXPECT_EQ(caption(), "Connecting...");
  EXPECT_TRUE(loop.ReopenPending());  // the port was closed, and the poll tries it once per tick
  EXPECT_FALSE(driver->Open_());
  EXPECT_TRUE(loop.RefreshPending());

  pty = std::make_unique<KelbusSim::PtyTransport>(bus);  // started again, on another terminal
  ports.Serial(1, pty->SlavePath());
  bool online = false;
  for (int poll = 0; poll < 5 && !online; ++poll) {
    EXPECT_NO_THROW(loop.UpdateMain_(false)) << poll;
    online = caption() == "Online" && !loop.RefreshPending();
  }
  EXPECT_TRUE(online) << caption();
  EXPECT_FALSE(loop.ReopenPending());

  driver->Open_(false);
  Kelbus55::detail::SetFixedReceiveTimerTicks(0);
}

}  // namespace
}  // namespace RZ5KTest
