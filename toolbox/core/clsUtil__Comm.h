// Serial port helpers: which ports exist or can be opened, one field of a settings text, baud-rate and UART
// checks on a serial control, the standard UART bases and sending on an RTS-keyed RS-485 line through the
// UART registers (port-I/O layer).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/cls__PortInfo.h"

namespace Toolbox37 {

class CommControl;

enum ccoc_ComParameters : int32_t {
  ccoc_ComBaudrate_ = 0,
  ccoc_ComParity_ = 1,
  ccoc_ComDatabits_ = 2,
  ccoc_ComStopbits_ = 3,
};

enum ccod_BaudrateError : int32_t {
  ccod_BaudrateOK_ = 0,
  ccod_InvalidBaudrateValue_ = 1,
  ccod_BaudrateNotSupportedByHardware_ = 2,
  ccod_OtherCommError_ = 3,
};

class TOOLBOX37_API clsUtil__Comm {
 public:
  explicit clsUtil__Comm(HelperKey) {}

  // Tries the baud rate on the port with the caller's control; the control is left as it was.
  ccod_BaudrateError BaudrateValid(CommControl* MSCommControl_I, int32_t PortNumber_I, int32_t Baudrate_I);
  // The UART's divisor latch after opening at the baud rate (COM1-4); -1 on any failure.
  int32_t GetUART16cX50Divisor(CommControl* MSCommControl_I, int32_t PortNumber_I, int32_t Baudrate_I);
  // The line-control read-back test of a 16x50 UART (COM1-4).
  bool Is16X50SerialPort(CommControl* MSCommControl_I, int32_t PortNumber_I);
  // Ports 1 to MaxPortNumberToCheck_I that can be opened, ascending; stops after NumberOfPortsToFind_I (> 0).
  std::shared_ptr<Collection> ComPortsAvailable(std::optional<int16_t> NumberOfPortsToFind_I = std::nullopt,
                                                std::optional<int16_t> MaxPortNumberToCheck_I = std::nullopt);
  // One field of the control's settings text.
  void ComSetting(CommControl* ComControl_I, ccoc_ComParameters ComParameter_I, const Variant& value);
  Variant ComSetting(CommControl* ComControl_I, ccoc_ComParameters ComParameter_I);
  int16_t COMStdIOBaseAddr(int32_t COMNumber_I);
  // The numbers of the ports listed as "COMn", ascending, duplicates kept.
  std::shared_ptr<Collection> ComPortsInstalled();
  std::vector<std::shared_ptr<cls__PortInfo>> GetPortInfo();
  bool ComPortAvailable(int32_t PortNo_I);
  // Linux addition: why the ports that the last ComPortsAvailable or ComPortAvailable tried did not open, one line
  // per port ("COMn <device>: reason", the serial control's error text), or one line naming the port map and why
  // when the map cannot be used. A port the map leaves out (an empty entry) is not listed.
  const std::vector<std::string>& PortsNotOpened() const { return notOpened_; }
  // Sends the bytes on the RS-485 line of COM1-4 through the UART registers, RTS raised while sending.
  void TxRS485(int32_t ComPort_I, const std::string& TxData_I);

  // The field rules of ComSetting on a settings text (split at ",", no trimming; error 9 for a missing field).
  static std::string SettingField(const std::string& settings, int32_t index);
  static std::string ReplaceSettingField(const std::string& settings, int32_t index, const std::string& value);
  // The text of the port-type bits ("write ", "read ", "redirected ", "network").
  static std::string PortTypeDescription(int32_t type);
  // How long TxRS485 waits for the transmitter at most, per byte and at the end (nanoseconds).
  static constexpr int64_t kTxWaitNs = 1'000'000'000;

 private:
  bool TryOpenComPort(int32_t n);
  std::vector<std::string> notOpened_;
};

namespace detail {
// The hidden main window's serial control, created on first use.
TOOLBOX37_API CommControl& ComMain();
}  // namespace detail

}  // namespace Toolbox37
