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

namespace RZ5KTest::test {
namespace {

using Toolbox37::Variant;

TEST(CommandSetOverPty, IdentifiesTheControllerAndReadsItsInputs) {
  Kelbus55::detail::SetFixedReceiveTimerTicks(380000);
  sim::TestPortMap ports;
  KelbusSim::BusSim bus;
  ControllerSim::MessageLayer layer(bus, 1);
  ControllerSim::ControllerModel ctl;
  ctl.Identify(ControllerSim::PresetIdentity(4));
  ctl.Attach(layer);
  KelbusSim::PtyTransport pty(bus);
  ports.Serial(1, pty.SlavePath());

  Kelbus55::Main kelbus;  // the driver with its serial control, as the tester sets it up
  std::shared_ptr<Kelbus55::clsDriver> driver = kelbus.Driver();
  kelbus.QuerySetting.Connect([&](Kelbus55::cdrb_SettingID id, const std::string&, Variant& v) {
    v = id >= Kelbus55::cdrb_TanswermaxCmd_ && id <= Kelbus55::cdrb_Tbusfreemax_
            ? Variant(int32_t{99})
            : driver->Info(Kelbus55::cdra_Misc_DefaultSettings_, id);
  });
  driver->Initialize();
  driver->LineMode(Kelbus55::cdri_RS232_);
  driver->BaudRate(19200);
  driver->ComPort(1);
  driver->SlaveAddress(1);
  auto handler = std::make_shared<Telh55::clsHandler>();
  handler->SettingRequested.Connect([&](Telh55::cmhd_MsgSettingsID id, const std::string&, Variant& v) {
    v = handler->Info(Telh55::cmhc_DefaultSettings_, id);
  });
  handler->Initialize(driver, "");
  driver->Open_(true);
  ASSERT_TRUE(driver->Open_());

  clsShareTlgRZ5KCtrl_V550 tlg;
  tlg.TelegramHandler_(handler);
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
