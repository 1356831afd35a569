// The adapter for the "NI 1284-CT Parallel" GPIB adapter, driven through the NI-488.2 board-level routines
// (gpib/ni488). Every routine is followed by a trace of the call (the last call only). Bus failures are never
// raised: the trace holds the status word and the error value, and the member returns its default.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gpib/Export.h"
#include "gpib/GpibTypes.h"
#include "gpib/TracedAdapter.h"

namespace GpibBridge15 {

class GPIBBRIDGE15_API clsNI1284 : public TracedAdapter {
 public:
  // Entries of the device list (0 to 32).
  static constexpr int kDeviceListSize = 33;
  static constexpr int16_t kSoftwareVersion = 101;

  clsNI1284();

  std::string GetIBerrDescription(int16_t ErrCode_I) const;
  void BoardAddress_(int16_t Adr_I);
  int16_t BoardAddress_() const { return boardAddress_; }
  int16_t DeviceListCount_() const { return deviceListCount_; }
  std::string DeviceListDescriptor_(int16_t DevListNo_I) const;
  int16_t DeviceListAddress_(int16_t DevListNo_I) const;
  bool DevicePresent_(int16_t DevAdr_I);
  int16_t IBDeviceAvailable_(int16_t DevAdr_I);
  InfoValue Info_(int16_t Subject_I) const;
  // False when the scan is complete, True when a bus call failed.
  bool FindDevices_();
  void BoardOpen_(bool Open_I);
  bool BoardOpen_() const { return boardOpen_; }
  void IBSend_(int16_t DeviceAdr_I, const std::string& GPIBMessage_I);
  void IBDeviceRemote_(int16_t DeviceAdr_I, bool oEnable_I);
  std::string IBReceive_(int16_t DeviceAdr_I);
  int16_t IBDeviceStatus_(int16_t DeviceAdr_I);
  std::string GetIBstaDescription(int32_t StatMask_I) const;
  void IBDeviceClear_(int16_t DeviceAdr_I);

 private:
  struct DeviceEntry {
    int16_t address = -1;
    std::string descriptor;
  };

  // Starts a member's driver calls: the failure reason emptied, the thread's status variables registered.
  void beginCall();
  // Copies the calling thread's status, error and count after a routine, then traces the call; returns the error
  // value (nonzero: the call failed, its reason kept).
  int32_t traceCall(int16_t address, std::string function, std::string message = {});
  int16_t listenFlag(int16_t address);

  std::array<DeviceEntry, kDeviceListSize> deviceList_;
  int16_t boardAddress_ = 0;
  bool boardOpen_ = false;
  int16_t deviceListCount_ = 0;
  int32_t ibsta_ = 0;
  int32_t iberr_ = 0;
  long ibcntl_ = 0;
};

}  // namespace GpibBridge15
