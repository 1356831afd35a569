// Fuzz harness of the GPIB adapter handler's handling of outside input: SICL address texts, instrument replies
// (bus scan descriptors, received texts of both adapter kinds, longer than any buffer or not) and status words.
// Input layout: byte 0 selects what is fed, byte 1 a status word's low byte, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gpib/Hooks.h"
#include "gpib/SiclAdapter.h"
#include "gpib/clsNI1284.h"
#include "gpib/sicl/SiclAddress.h"
#include "sim/gpib/SimGpibBus.h"

namespace {

void feedNi(const std::string& reply, bool scan) {
  GpibSim::SimGpibBus bus;
  bus.Attach();
  bus.AddBoard(0);
  GpibSim::SimInstrument& instrument = bus.AddInstrument(0, 5);
  GpibBridge15::clsNI1284 ni;
  ni.BoardOpen_(true);
  if (scan) {
    instrument.idn = reply;
    ni.FindDevices_();
    for (int16_t n = 0; n < ni.DeviceListCount_(); ++n) (void)ni.DeviceListDescriptor_(n);
  } else {
    instrument.QueueReply(reply);
    (void)ni.IBReceive_(5);
    (void)ni.Info_(GpibBridge15::IBStatusDescription_);
  }
}

void feedSicl(const std::string& reply) {
  GpibSim::SimGpibBus bus;
  bus.Attach();
  bus.AddBoard(0);
  bus.AddInstrument(0, 5).QueueReply(reply);
  GpibBridge15::clsNIUSBB adapter;
  adapter.BoardOpen_(true);
  (void)adapter.IBReceive_(5);
  adapter.BoardOpen_(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    GpibBridge15::hooks::SetMsgBoxHandler([](const GpibBridge15::hooks::BoxRequest&) { return 1; });
    GpibBridge15::hooks::SetBusyCursorHandler([](bool) {});
    return true;
  }();
  (void)quiet;
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  switch (data[0] % 4) {
    case 0: (void)GpibBridge15::sicl::ParseAddress(text); break;
    case 1: feedNi(text, false); break;
    case 2: feedNi(text, true); break;
    default: feedSicl(text); break;
  }
  GpibBridge15::clsNI1284 texts;
  (void)texts.GetIBstaDescription(static_cast<int32_t>(data[1]) << 8 | data[0]);
  return 0;
}
