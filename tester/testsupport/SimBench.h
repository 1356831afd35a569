// The command set against the simulated controller, end to end: command set -> message handler -> bus driver ->
// in-process link -> simulated Kelbus slave -> message-system layer -> controller model, on a virtual clock.
// Shared by the tests of every tester layer: the command set's fake is the real command set on this bench.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "sim/controller/ControllerModel.h"
#include "sim/controller/MessageLayer.h"
#include "sim/kelbus/BusSim.h"
#include "sim/kelbus/InProcessLink.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/tests/TestSupport.h"

namespace RZ5KTest::testsupport {

using Bytes = std::vector<uint8_t>;

using Toolbox37::testsupport::ErrorOf;

class SimBench {
 public:
  static constexpr int32_t Slave = 5;

  // A controller with the preset identity of the model, configured into the command set.
  explicit SimBench(int32_t model = 2) {
    Kelbus55::detail::SetFixedReceiveTimerTicks(1000);  // no calibration on the virtual clock
    ctl.Identify(ControllerSim::PresetIdentity(model));
    ctl.Attach(layer);
    driver->ComControl_(link);
    driver->QuerySetting.Connect([this](Kelbus55::cdrb_SettingID id, const std::string&, Toolbox37::Variant& v) {
      v = driver->Info(Kelbus55::cdra_Misc_DefaultSettings_, id);
    });
    driver->Initialize();
    driver->LineMode(Kelbus55::cdri_RS232_);
    driver->ComPort(1);
    driver->BaudRate(19200);
    driver->SlaveAddress(Slave);
    driver->Open_(true);
    handler->SettingRequested.Connect([this](Telh55::cmhd_MsgSettingsID id, const std::string&, Toolbox37::Variant& v) {
      v = handler->Info(Telh55::cmhc_DefaultSettings_, id);
    });
    handler->Initialize(driver);
    tlg.TelegramHandler_(handler);
    tlg.Config_ControllerModel_(model);
  }
  ~SimBench() {
    driver->Open_(false);
    driver->ComControl_(nullptr);
    Kelbus55::detail::SetFixedReceiveTimerTicks(0);
  }
  SimBench(const SimBench&) = delete;
  SimBench& operator=(const SimBench&) = delete;

  // The message-system requests the controller received since the last call of Sent() or Clear().
  std::vector<ControllerSim::Request> Sent() {
    std::vector<ControllerSim::Request> out;
    for (auto& r : layer.Requests())
      if (r.messageSystem) out.push_back(r);
    layer.ClearRequests();
    return out;
  }
  void Clear() { layer.ClearRequests(); }

  // The one request of the last call (fails the test when there was not exactly one).
  ControllerSim::Request One() {
    auto sent = Sent();
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? ControllerSim::Request{} : sent.back();
  }

  std::shared_ptr<Toolbox37::VirtualTimeSource> clock =
      std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000);
  Toolbox37::ScopedClock scoped{clock};
  KelbusSim::BusSim bus;
  ControllerSim::MessageLayer layer{bus, Slave};
  ControllerSim::ControllerModel ctl;
  std::shared_ptr<KelbusSim::InProcessLink> link = std::make_shared<KelbusSim::InProcessLink>(bus);
  std::shared_ptr<Kelbus55::clsDriver> driver = std::make_shared<Kelbus55::clsDriver>();
  std::shared_ptr<Telh55::clsHandler> handler = std::make_shared<Telh55::clsHandler>();
  clsShareTlgRZ5KCtrl_V550 tlg;
};

}  // namespace RZ5KTest::testsupport
