// The real bus driver (with its serial control), message handler and command set as the tester sets them up, on
// COM1 at 19200 baud, slave 1, opened: for a simulated controller on a pseudo-terminal that the test maps as COM1.
// Real threads and real time, so the answer windows are generous (99 character periods) for a loaded machine.
#pragma once

#include <memory>
#include <string>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "toolbox/core/Variant.h"

namespace RZ5KTest::testsupport {

struct PtyCommandSet {
  // errorRetries: the handler's "ErrorRetryMaxCount" (default 0): repetitions of a whole exchange after an error.
  explicit PtyCommandSet(int32_t errorRetries = 0) {
    using Toolbox37::Variant;
    kelbus.QuerySetting.Connect([this](Kelbus55::cdrb_SettingID id, const std::string&, Variant& v) {
      v = id >= Kelbus55::cdrb_TanswermaxCmd_ && id <= Kelbus55::cdrb_Tbusfreemax_
              ? Variant(int32_t{99})
              : driver->Info(Kelbus55::cdra_Misc_DefaultSettings_, id);
    });
    driver->Initialize();
    driver->LineMode(Kelbus55::cdri_RS232_);
    driver->BaudRate(19200);
    driver->ComPort(1);
    driver->SlaveAddress(1);
    handler->SettingRequested.Connect([this, errorRetries](Telh55::cmhd_MsgSettingsID id, const std::string&, Variant& v) {
      v = id == Telh55::cmhd_SettingID_ErrorRtyMaxCnt_ ? Variant(errorRetries)
                                                       : handler->Info(Telh55::cmhc_DefaultSettings_, id);
    });
    handler->Initialize(driver, "");
    driver->Open_(true);
    tlg.TelegramHandler_(handler);
  }
  PtyCommandSet(const PtyCommandSet&) = delete;
  PtyCommandSet& operator=(const PtyCommandSet&) = delete;

  Kelbus55::Main kelbus;
  std::shared_ptr<Kelbus55::clsDriver> driver = kelbus.Driver();
  std::shared_ptr<Telh55::clsHandler> handler = std::make_shared<Telh55::clsHandler>();
  clsShareTlgRZ5KCtrl_V550 tlg;
};

}  // namespace RZ5KTest::testsupport
