// The poll's reopen on a real pseudo-terminal: the simulated controller stops (its terminal goes away) and starts
// again on the same port map entry, or another program's terminal gets the ended terminal's number; real threads and
// real time (generous bus time-outs for a loaded machine).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "sim/PtyPair.h"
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

// The simulated controller on a pseudo-terminal mapped as COM1, and the program's main loop over the tester's bus
// stack on it with the real window (its timer stopped: the test polls).
class MainLoopOverPty : public ::testing::Test {
 protected:
  explicit MainLoopOverPty(sim::PtyPair::Naming naming = sim::PtyPair::PrivateLink) : naming_(naming) {
    Kelbus55::detail::SetFixedReceiveTimerTicks(380000);
    // A loaded machine may hold the driver back between two blocks of a cycle: the controller waits for it as long
    // as the test runs, and a late reply costs one attempt of the exchange, which the handler repeats.
    bus.ResyncNs(60'000'000'000);
    ctl.Identify(ControllerSim::PresetIdentity(2));
    ctl.Attach(layer);
    StartController();
    stack = std::make_unique<testsupport::PtyCommandSet>(3);
    window.Active_(true);
    window.tmrMain()->stop();
    loop = std::make_unique<MainLoop>(
        window, MainLoopLinks{[this] { return &stack->tlg; }, [] { return static_cast<cls_Test_Main*>(nullptr); },
                              [this] { return stack->driver; }, {}});
    stack->handler->AfterMsgExecute.Connect(
        [this](Telh55::cmha_TransmStatus status, Telh55::cmhb_TransmErrors, bool) { loop->Telh_AfterMsgExecute(status); });
  }
  ~MainLoopOverPty() override {
    stack->driver->Open_(false);
    Kelbus55::detail::SetFixedReceiveTimerTicks(0);
  }
  // The controller starts on a new terminal, which the port map names.
  void StartController() {
    pty = std::make_unique<KelbusSim::PtyTransport>(bus, naming_);
    ports.Serial(1, pty->SlavePath());
  }
  std::string Caption() { return window.pnlLineStatus()->Caption().toStdString(); }
  // Polls until the line is online and the controller identified (at most five polls).
  bool Online() {
    for (int poll = 0; poll < 5; ++poll) {
      EXPECT_NO_THROW(loop->UpdateMain_(false)) << poll;
      if (Caption() == "Online" && !loop->RefreshPending()) return true;
    }
    return false;
  }

  sim::PtyPair::Naming naming_;
  sim::TestPortMap ports;
  KelbusSim::BusSim bus;
  ControllerSim::MessageLayer layer{bus, 1};
  ControllerSim::ControllerModel ctl;
  std::unique_ptr<KelbusSim::PtyTransport> pty;
  std::unique_ptr<testsupport::PtyCommandSet> stack;
  std::shared_ptr<testsupport::FakeAppContext> context = std::make_shared<testsupport::FakeAppContext>();
  ScopedAppContext scoped{context};
  frm__Main window;
  std::unique_ptr<MainLoop> loop;
};

TEST_F(MainLoopOverPty, ControllerStoppedAndStartedAgainIsReopened) {
  ASSERT_TRUE(Online()) << Caption();

  pty.reset();  // the controller stops: its terminal is gone
  for (int poll = 0; poll < 3; ++poll) EXPECT_NO_THROW(loop->UpdateMain_(false)) << poll;
  EXPECT_EQ(Caption(), "Connecting...");
  EXPECT_TRUE(loop->ReopenPending());  // the port was closed, and the poll tries it once per tick
  EXPECT_FALSE(stack->driver->Open_());
  EXPECT_TRUE(loop->RefreshPending());

  StartController();  // started again, on another terminal
  EXPECT_TRUE(Online()) << Caption();
  EXPECT_FALSE(loop->ReopenPending());
}

// The simulator's terminal named as the simulator prints it (/dev/pts/N), as the run script and README's recipe map
// it. The simulator ends; the kernel gives its number to the next terminal any program makes. The poll goes on
// trying the port, but never takes that program's terminal: nothing is opened, locked or written there.
class MainLoopOverPrintedPty : public MainLoopOverPty {
 protected:
  MainLoopOverPrintedPty() : MainLoopOverPty(sim::PtyPair::Device) {}
};

TEST_F(MainLoopOverPrintedPty, AnotherProgramsTerminalThatGetsTheEndedOnesNumberIsLeftAlone) {
  bool tried = false;
  // Another process may take the freed number first; then the simulator starts again and the scenario is repeated.
  for (int attempt = 0; attempt < 10 && !tried; ++attempt) {
    if (!pty) StartController();
    const std::string device = pty->DevicePath();
    const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);  // keeps the number this test's
    ASSERT_GE(held, 0) << device;
    ASSERT_TRUE(Online()) << Caption();

    pty.reset();  // the simulator ends
    for (int poll = 0; poll < 3; ++poll) EXPECT_NO_THROW(loop->UpdateMain_(false)) << poll;
    EXPECT_EQ(Caption(), "Connecting...");
    ASSERT_TRUE(loop->ReopenPending());

    std::unique_ptr<sim::PtyPair> other = sim::PtyPair::TakingTheNumberOf(held, device);
    if (!other) continue;
    tried = true;
    for (int poll = 0; poll < 5; ++poll) EXPECT_NO_THROW(loop->UpdateMain_(false)) << poll;
    EXPECT_EQ(Caption(), "Connecting...");
    EXPECT_TRUE(loop->ReopenPending());
    EXPECT_FALSE(stack->driver->Open_());
    EXPECT_EQ(other->ReadAvailable(), "") << "the poll wrote into another program's terminal";
  }
  EXPECT_TRUE(tried) << "the freed terminal number went to another process in every attempt";
}

}  // namespace
}  // namespace RZ5KTest
