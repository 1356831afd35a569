// The state of one bus driver that its line access reads: settings, line mode, port, rate and receive-timer ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kelbus/driver/CommLink.h"
#include "kelbus/driver/WireCycles.h"
#include "kelbus/driver/clsDriver.h"

namespace Kelbus55::detail {

struct DriverState {
  SettingValues settings{};
  cdri_LineMode lineMode = cdri_RS485_;
  int32_t comPort = 0;
  int32_t baudRate = 0;
  // 19200 / baud rate: scales every time given in character periods.
  float f = 0;
  int32_t uartBase = 0;
  int32_t slaveAddress = 0;
  // Polls of the input count per 1000 character periods at 19200 baud, with 10 % margin.
  int32_t ticks = 0;
  std::shared_ptr<CommLink> comm;
};

// The I/O base of the UART of COM1 to COM4 (0x3F8, 0x2F8, 0x3E8, 0x2E8); 0 for any other port.
KELBUS55_API int32_t UartBaseOfPort(int32_t comPort);

// "Procedure:     " proc LF "Description:    " description [LF "Details:           " details].
KELBUS55_API std::string ErrDescription(const std::string& procedure, const std::string& description);
KELBUS55_API std::string ErrDescription(const std::string& procedure, const std::string& description,
                                        const std::string& details);

// Beeps and boxes of the driver: the beep goes to the installed handler (none by default), boxes through the
// library's message-box hooks.
KELBUS55_API void Beep(int32_t count);
KELBUS55_API void SetBeepHandler(std::function<void(int32_t)> handler);

// Fixes the ticks that the receive-timer calibration gives (0: measure them). Tests use it so that opening the
// port does not measure for about two seconds each time.
KELBUS55_API void SetFixedReceiveTimerTicks(int32_t ticks);
KELBUS55_API int32_t FixedReceiveTimerTicks();

}  // namespace Kelbus55::detail
