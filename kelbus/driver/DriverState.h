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

// The driver class's name in error sources and procedure names.
inline constexpr const char* kDriverClass = "clsDriver";

struct DriverState {
  SettingValues settings{};
  cdri_LineMode lineMode = cdri_RS485_;
  int32_t comPort = 0;
  int32_t baudRate = 0;
  // 19200 / baud rate: scales every time given in character periods.
  float f = 0;
  int32_t slaveAddress = 0;
  // Polls of the input count per 1000 character periods at 19200 baud, with 10 % margin.
  int32_t ticks = 0;
  std::shared_ptr<CommLink> comm;
};

// The I/O base of the UART of COM1 to COM4 (0x3F8, 0x2F8, 0x3E8, 0x2E8); 0 for any other port. In RS-485 mode the
// driver's UART is the one of its com port.
KELBUS55_API int32_t UartBaseOfPort(int32_t comPort);
// Raises 10000 "Invalid COM-port no.!" for a port without such a UART (RS-485 mode needs one).
KELBUS55_API void CheckRs485Port(int32_t comPort);

// "Procedure:     " proc LF "Description:    " description [LF "Details:           " details].
KELBUS55_API std::string ErrDescription(const std::string& procedure, const std::string& description);
KELBUS55_API std::string ErrDescription(const std::string& procedure, const std::string& description,
                                        const std::string& details);

// What a settings load says when the host's answer is unusable (the driver's and the message handler's texts).
struct SettingsLoadTexts {
  const char* NoValueSource;  // error 20000 when the host left the value holder empty
  const char* NoValueText;
  const char* BoxTitle;       // the box for a value that is not a number
  const char* BoxLastLine;
};

// Takes the host's answer to the load query of one setting: an empty holder raises 20000; Null keeps the setting; a
// number is stored as a 32-bit integer; anything else beeps once (Bip of the utility library), shows a critical box
// naming the key and keeps the setting.
KELBUS55_API void TakeLoadedSetting(const Toolbox37::Variant& answer, const std::string& key, int32_t& setting,
                                    const SettingsLoadTexts& texts);

// The time the calling thread has waited for a processor so far (runnable but not running), in ns, as the system
// counts it (/proc/thread-self/schedstat) on the real clock; 0 on any other clock or where the system does not tell.
// A receive time-out leaves it out: the time-outs are numbers of polls, which a thread makes only while it runs.
KELBUS55_API int64_t ThreadRunDelayNs();
// The system's count of it, whatever the clock (the simulated slaves' threads use it on real time).
KELBUS55_API int64_t SystemThreadRunDelayNs();
// Tests: replaces that reading (nullptr: the system's again).
KELBUS55_API void SetThreadRunDelaySource(std::function<int64_t()> source);

// Fixes the ticks that the receive-timer calibration gives (0: measure them). Tests use it so that opening the
// port does not measure for about two seconds each time.
KELBUS55_API void SetFixedReceiveTimerTicks(int32_t ticks);
KELBUS55_API int32_t FixedReceiveTimerTicks();

}  // namespace Kelbus55::detail
