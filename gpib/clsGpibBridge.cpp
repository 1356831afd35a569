/*
 * Forwards the bus calls of the facade to one adapter object that is picked at run time by its
 * name. Adapter_ wraps the chosen adapter class in a Link, which fits that class's own signatures
 * to the common AdapterLink interface, so the forwarding members need not know which kind is
 * behind them. They reach the object through adapter(), which raises an error while nothing is
 * selected, so a successful Adapter_ call has to come first. Info_ also looks at the selected
 * name, to decide which subjects may go through.
 */
#include "gpib/clsGpibBridge.h"

#include <limits>

#include "gpib/Error.h"
#include "gpib/Hooks.h"
#include "gpib/SiclAdapter.h"
#include "gpib/clsNI1284.h"

namespace GpibBridge15 {

namespace detail {

// The members the facade forwards, in the facade's types.
class AdapterLink {
 public:
  // The facade deletes its Link through a pointer to this base, so the destructor has to be
  // virtual for the adapter inside to be destroyed.
  virtual ~AdapterLink() = default;
  virtual int16_t Error_() = 0;
  virtual InfoValue Info_(int16_t subject) = 0;
  virtual int32_t BoardAddress_() = 0;
  virtual void BoardAddress_(int32_t value) = 0;
  virtual bool BoardOpen_() = 0;
  virtual void BoardOpen_(bool value) = 0;
  virtual int16_t IBDeviceAvailable_(int16_t address) = 0;
  virtual void IBDeviceClear_(int16_t address) = 0;
  virtual void IBDeviceRemote_(int16_t address, bool enable) = 0;
  virtual int16_t IBDeviceStatus_(int16_t address) = 0;
  virtual std::string IBReceive_(int16_t address) = 0;
  virtual void IBSend_(int16_t address, const std::string& message) = 0;
};

}  // namespace detail

namespace {

constexpr const char* kNameA82350 = "HP A82350 PCI";
constexpr const char* kNameNI1284 = "NI 1284-CT Parallel";
constexpr const char* kNameNIUSBB = "NI GPIB-USB-B";
constexpr int16_t kTrue = -1;

// The two overloads let Link treat adapters that answer with a bool and those that answer with an
// Integer alike: true becomes -1, while an Integer such as 1 passes unchanged.
int16_t integerOf(bool value) { return value ? kTrue : 0; }
int16_t integerOf(int16_t value) { return value; }

// A board number handed on to an adapter that takes an Integer.
int16_t narrowBoard(int32_t value) {
  // A plain cast would wrap without notice: 40000 would become board -25536. The limits -32768 and
  // 32767 themselves are accepted.
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
    RaisePlatform(errOverflow);
  }
  return static_cast<int16_t>(value);
}

template <typename Adapter>
class Link final : public detail::AdapterLink {
 public:
  int16_t Error_() override { return adapter_.Error_(); }
  InfoValue Info_(int16_t subject) override { return adapter_.Info_(subject); }
  int32_t BoardAddress_() override { return adapter_.BoardAddress_(); }
  void BoardAddress_(int32_t value) override {
    // Decided at compile time: this adapter's setter takes 16 bits, so the range is checked first;
    // the other kinds get the full 32-bit value.
    if constexpr (std::is_same_v<Adapter, clsNI1284>) {
      adapter_.BoardAddress_(narrowBoard(value));
    } else {
      adapter_.BoardAddress_(value);
    }
  }
  bool BoardOpen_() override { return adapter_.BoardOpen_(); }
  void BoardOpen_(bool value) override { adapter_.BoardOpen_(value); }
  int16_t IBDeviceAvailable_(int16_t address) override { return integerOf(adapter_.IBDeviceAvailable_(address)); }
  void IBDeviceClear_(int16_t address) override { adapter_.IBDeviceClear_(address); }
  void IBDeviceRemote_(int16_t address, bool enable) override { adapter_.IBDeviceRemote_(address, enable); }
  int16_t IBDeviceStatus_(int16_t address) override { return adapter_.IBDeviceStatus_(address); }
  std::string IBReceive_(int16_t address) override { return adapter_.IBReceive_(address); }
  void IBSend_(int16_t address, const std::string& message) override { adapter_.IBSend_(address, message); }

 private:
  Adapter adapter_;
};

}  // namespace

clsGpibBridge::clsGpibBridge() : adaptersSupported_{kNameA82350, kNameNI1284} {}

// Defined here because the header only declares AdapterLink, and unique_ptr needs the complete
// type to delete it.
clsGpibBridge::~clsGpibBridge() = default;

detail::AdapterLink& clsGpibBridge::adapter() {
  if (!adapter_) RaisePlatform(errObjectNotSet);
  return *adapter_;
}

void clsGpibBridge::Adapter_(const std::string& value) {
  // The old selection goes before the name is compared, so an unknown name leaves the facade with
  // no adapter. The new name is stored last, once the object exists.
  adapterName_.clear();
  adapter_.reset();
  if (value == kNameA82350) {
    adapter_ = std::make_unique<Link<clsA82350>>();
  } else if (value == kNameNI1284) {
    adapter_ = std::make_unique<Link<clsNI1284>>();
  } else if (value == kNameNIUSBB) {
    adapter_ = std::make_unique<Link<clsNIUSBB>>();
  } else {
    throw Error(kLibError, "clsGpibBridge - Adapter_", "Unsupported adaptertype!");
  }
  adapterName_ = value;
}

InfoValue clsGpibBridge::Info_(conInfo_ Subject_I) {
  bool handedOn = false;
  if (adapterName_ == kNameA82350) {
    handedOn = Subject_I == IBErrorDescription_ || Subject_I == SoftwareVersion_ || Subject_I == IBFailureReason_;
  } else if (!adapterName_.empty()) {
    // A range test, so it depends on the order of the conInfo_ values between these two.
    handedOn = Subject_I >= Transmission_ && Subject_I <= IBFailureReason_;
  }
  if (!handedOn) hooks::MsgBox("sw-err");
  return adapter().Info_(handedOn ? static_cast<int16_t>(Subject_I) : int16_t{0});
}

int16_t clsGpibBridge::Error_() { return adapter().Error_(); }
int32_t clsGpibBridge::BoardAddress_() { return adapter().BoardAddress_(); }
int16_t clsGpibBridge::BoardOpen_() { return integerOf(adapter().BoardOpen_()); }
void clsGpibBridge::BoardAddress_(int32_t value) { adapter().BoardAddress_(value); }
// Any nonzero value opens the board, not just -1.
void clsGpibBridge::BoardOpen_(int16_t value) { adapter().BoardOpen_(value != 0); }
int16_t clsGpibBridge::IBDeviceAvailable_(int16_t DeviceAdr_I) { return adapter().IBDeviceAvailable_(DeviceAdr_I); }
void clsGpibBridge::IBDeviceClear_(int16_t DeviceAdr_I) { adapter().IBDeviceClear_(DeviceAdr_I); }
void clsGpibBridge::IBDeviceRemote_(int16_t DeviceAdr_I, bool oEnable_I) {
  adapter().IBDeviceRemote_(DeviceAdr_I, oEnable_I);
}
int16_t clsGpibBridge::IBDeviceStatus_(int16_t DeviceAdr_I) { return adapter().IBDeviceStatus_(DeviceAdr_I); }
std::string clsGpibBridge::IBReceive_(int16_t DeviceAdr_I) { return adapter().IBReceive_(DeviceAdr_I); }
void clsGpibBridge::IBSend_(int16_t DeviceAdr_I, const std::string& GPIBMessage_I) {
  adapter().IBSend_(DeviceAdr_I, GPIBMessage_I);
}

}  // namespace GpibBridge15
