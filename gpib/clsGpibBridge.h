// The GPIB adapter handler's one creatable class: the client names the adapter type once, and every later call is
// handed to an adapter object of that kind ("HP A82350 PCI", "NI 1284-CT Parallel", "NI GPIB-USB-B").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpib/Export.h"
#include "gpib/GpibTypes.h"

namespace GpibBridge15 {

namespace detail {
class AdapterLink;
}

class GPIBBRIDGE15_API clsGpibBridge {
 public:
  clsGpibBridge();
  ~clsGpibBridge();
  clsGpibBridge(const clsGpibBridge&) = delete;
  clsGpibBridge& operator=(const clsGpibBridge&) = delete;

  const std::string& Adapter_() const { return adapterName_; }
  InfoValue Info_(conInfo_ Subject_I);
  int16_t Error_();
  const std::vector<std::string>& AdaptersSupported_() const { return adaptersSupported_; }
  // Selects the adapter by its exact name; the former adapter is released without closing its board.
  void Adapter_(const std::string& value);
  int32_t BoardAddress_();
  int16_t BoardOpen_();
  void BoardAddress_(int32_t value);
  void BoardOpen_(int16_t value);
  int16_t IBDeviceAvailable_(int16_t DeviceAdr_I);
  void IBDeviceClear_(int16_t DeviceAdr_I);
  void IBDeviceRemote_(int16_t DeviceAdr_I, bool oEnable_I);
  int16_t IBDeviceStatus_(int16_t DeviceAdr_I);
  std::string IBReceive_(int16_t DeviceAdr_I);
  void IBSend_(int16_t DeviceAdr_I, const std::string& GPIBMessage_I);

 private:
  detail::AdapterLink& adapter();

  std::string adapterName_;
  std::unique_ptr<detail::AdapterLink> adapter_;
  std::vector<std::string> adaptersSupported_;
};

}  // namespace GpibBridge15
