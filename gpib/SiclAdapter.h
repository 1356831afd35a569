// The SICL adapters: one design for "HP A82350 PCI" (32-bit sessions, devices 0 to 31) and "NI GPIB-USB-B"
// (16-bit sessions, devices 0 to 30), driven through the SICL routines (gpib/sicl). Opening the board opens one
// session for the interface and one per device address. Failed SICL calls become raised errors inside the
// adapter, which each member catches and turns into a trace entry; the member then returns its default.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gpib/Export.h"
#include "gpib/GpibTypes.h"
#include "gpib/TracedAdapter.h"

namespace GpibBridge15 {

class Error;

template <typename SessionT, int LastDevice>
class GPIBBRIDGE15_API SiclAdapter : public TracedAdapter {
 public:
  static constexpr int kSessionTableSize = 32;
  static constexpr long kSessionTimeoutMs = 10000;
  static constexpr long kPresenceTimeoutMs = 100;
  static constexpr unsigned long kReceiveBufferSize = 512;

  const std::string& IFSICLName() const { return ifSiclName_; }
  void IFSICLName(const std::string& value) { ifSiclName_ = value; }
  void BoardAddress_(int32_t Adr_I);
  int32_t BoardAddress_() const { return boardAddress_; }
  // The session of a device address; addresses outside 0 to 31 raise subscript out of range (9).
  SessionT zGetDeviceSessionNo(int16_t DeviceAdr_I) const;
  bool IBDeviceAvailable_(int16_t DeviceAdr_I);
  InfoValue Info_(int16_t Subject_I) const;
  void BoardOpen_(bool Open_I);
  bool BoardOpen_() const { return boardOpen_; }
  void IBSend_(int16_t DeviceAdr_I, const std::string& GPIBMessage_I);
  void IBDeviceRemote_(int16_t DeviceAdr_I, bool oEnable_I);
  std::string IBReceive_(int16_t DeviceAdr_I);
  int16_t IBDeviceStatus_(int16_t DeviceAdr_I);
  void IBDeviceClear_(int16_t DeviceAdr_I);
  // Opens (True) or closes (False) the sessions of every device address of the adapter; SICL errors are raised.
  void zOpenDeviceSessions(bool Open_I);

 private:
  std::string boardAddressText() const;
  // Traces a call with its error value (0 when the call did not fail) and calls the owner back.
  void traceCall(int16_t address, std::string function, std::string message, int32_t error);
  // Keeps why a driver call failed: while the board is closed after an open that failed, the call failed because
  // of that, and says so with the open's reason.
  void noteFailure(const Error& e);

  std::array<SessionT, kSessionTableSize> sessions_{};
  int32_t boardAddress_ = 0;
  bool boardOpen_ = false;
  int16_t boardSession_ = 0;
  std::string ifSiclName_ = "gpib";
  // Why the last open failed ("" after one that succeeded).
  std::string openFailure_;
};

extern template class SiclAdapter<int32_t, 31>;
extern template class SiclAdapter<int16_t, 30>;

// "HP A82350 PCI".
class GPIBBRIDGE15_API clsA82350 : public SiclAdapter<int32_t, 31> {};

// "NI GPIB-USB-B": address 31 gets no session.
class GPIBBRIDGE15_API clsNIUSBB : public SiclAdapter<int16_t, 30> {};

}  // namespace GpibBridge15
