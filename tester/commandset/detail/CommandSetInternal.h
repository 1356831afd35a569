// Internal helpers of the controller command set: request building with the byte-range checks and the error
// texts of the value members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Conv.h"

namespace RZ5KTest {

// The request data bytes of one telegram; every value is checked before anything is sent.
struct clsShareTlgRZ5KCtrl_V550::Request {
  explicit Request(const char* source) : source(source) {}
  // Appends a byte; the standard overflow error outside 0..255.
  Request& Byte(int64_t value);
  // Appends an address, low byte first; the standard overflow error outside 0..65535.
  Request& Address(int32_t address);
  // Appends values(0..count - 1), each checked as a byte; the standard subscript-out-of-range error when the
  // first missing element is reached.
  Request& Bytes(const std::vector<int32_t>& values, int32_t count);
  // Appends the characters of a text as they are (one byte each).
  Request& Text(const std::string& text);

  const char* source;
  std::vector<uint8_t> bytes;
};

namespace commandset {

// Error 20000 with the given description.
[[noreturn]] void RaiseText(const char* source, const char* description);
// The standard subscript-out-of-range error unless 0 <= index < count.
void CheckSubscript(int32_t index, int32_t count, const char* source);
// x rounded to the nearest integer, halves to even; the standard overflow error outside the 32-bit range.
int32_t Near(double value, const char* source);
// The utility library's conversions: its byte-combining functions form the multi-byte values of the replies.
inline Toolbox37::clsUtil__Conv& Conv() { return Toolbox37::detail::Internal<Toolbox37::clsUtil__Conv>(); }

// Telegram ids: destination task in the high byte, operation in the low byte.
enum TelegramId : int32_t {
  tlgNodeNoSet = 0x0100,
  tlgBaudRateSet = 0x0101,
  tlgBootCounter = 0x0102,
  tlgBootCounterClear = 0x0103,
  tlgStopWatchDog = 0x0104,
  tlgBatteryControl = 0x0105,
  tlgBatteryStatus = 0x0106,
  tlgMemoRead = 0x0107,
  tlgLcdContrast = 0x0108,
  tlgLcdBacklight = 0x0109,
  tlgLcdWrite = 0x010A,
  tlgLedWrite = 0x010B,
  tlgKeyboardScanEnable = 0x010C,
  tlgKeybScanRead = 0x010D,
  tlgDigitalInput = 0x010E,
  tlgRetrieverRead = 0x0110,
  tlgRetrieverWrite = 0x0111,
  tlgAnalogInputG2 = 0x0112,
  tlgRTCRead = 0x0115,
  tlgRTCSet = 0x0116,
  tlgRTCAlarmSet = 0x0117,
  tlgRTCAlarmStop = 0x0118,
  tlgDeviceInfo = 0x011B,
  tlgMiscInput = 0x011C,
  tlgAnalogInputG3 = 0x011D,
  tlgRS485Control = 0x011F,
  tlgRS485Transmit = 0x0120,
  tlgRS485Receive = 0x0121,
  tlgMemoWrite = 0x0501,
  tlgFlashErase = 0x0502,
  tlgDigOutWrite = 0x0508,
  tlgMemoPattFill = 0x050A,
  tlgMemoPattCheck = 0x050B,
};

// Header bytes of a MessageSystem message; request and reply data start behind them.
inline constexpr int32_t kHeaderBytes = 10;

// Size of the stored multi-byte arrays (memory bytes, RS-485 received bytes).
inline constexpr int32_t kStoreBytes = 113;

}  // namespace commandset
}  // namespace RZ5KTest
