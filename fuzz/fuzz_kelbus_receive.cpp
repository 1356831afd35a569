// The bus driver's receive path on arbitrary bytes: a link that answers every block the driver sends with the next
// piece of the input, while the driver runs command and token cycles chosen by the input. Waits run on a virtual
// clock that jumps to the deadline when no byte is coming.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "kelbus/driver/CommLink.h"
#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/clsDriver.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"

using namespace Kelbus55;

namespace {

class FuzzLink : public CommLink {
 public:
  FuzzLink(fuzzsupport::Input& in, std::shared_ptr<Toolbox37::VirtualTimeSource> clock)
      : in_(in), clock_(std::move(clock)) {}

  void CommPort(int16_t port) override { port_ = port; }
  int16_t CommPort() const override { return port_; }
  void PortOpen(bool open) override { open_ = open; }
  bool PortOpen() const override { return open_; }
  void Settings(const std::string& settings) override { settings_ = settings; }
  std::string Settings() const override { return settings_; }
  void InputLen(int16_t) override {}
  void InputMode(int32_t) override {}
  void ParityReplace(const std::string&) override {}
  int16_t InBufferCount() override { return static_cast<int16_t>(pending_.size()); }
  void InBufferCount(int16_t count) override {
    if (count == 0) pending_.clear();
  }
  std::vector<uint8_t> Input() override {
    std::vector<uint8_t> bytes(pending_.begin(), pending_.end());
    pending_.clear();
    return bytes;
  }
  // Every block sent is answered with the next piece of the input. Its length is the input's next byte; 255 adds
  // the byte after it, so a piece of up to 510 bytes can overrun the driver's receive buffer of 258 bytes.
  void Output(const std::vector<uint8_t>&) override {
    size_t n = in_.Byte();
    if (n == 255) n += in_.Byte();
    for (size_t i = 0; i < n && !in_.Empty(); ++i) pending_.push_back(in_.Byte());
  }
  void WaitInput(int32_t count, int64_t deadlineNs) override {
    if (static_cast<int32_t>(pending_.size()) >= count) return;
    int64_t now = clock_->Peek();
    if (deadlineNs > now) clock_->Advance(deadlineNs - now);
  }

 private:
  fuzzsupport::Input& in_;
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock_;
  std::deque<uint8_t> pending_;
  int16_t port_ = 1;
  bool open_ = false;
  std::string settings_ = "19200,N,8,2";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Quiet();
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 100);
  Toolbox37::ScopedClock scoped{clock};
  detail::SetFixedReceiveTimerTicks(1000);
  fuzzsupport::Input in(data, size);
  try {
    clsDriver driver;
    driver.QuerySetting.Connect([&driver](cdrb_SettingID id, const std::string&, Toolbox37::Variant& v) {
      v = driver.Info(cdra_Misc_DefaultSettings_, id);
    });
    driver.ComControl_(std::make_shared<FuzzLink>(in, clock));
    driver.Initialize();
    const uint8_t mode = in.Byte();
    driver.LineMode(mode & 1 ? cdri_RS485_ : cdri_RS232_);
    driver.BaudRate(19200);
    driver.ComPort(1);
    driver.SlaveAddress(1 + mode / 2 % 30);
    driver.Open_(true);
    for (int cycle = 0; cycle < 16 && !in.Empty(); ++cycle) {
      const uint8_t op = in.Byte();
      if (op & 1) {
        std::vector<uint8_t> tx(1 + op / 2 % 16);
        for (auto& b : tx) b = in.Byte();
        driver.TransmCommand(tx, static_cast<int32_t>(tx.size()));
      } else {
        std::vector<uint8_t> rx(256);
        int32_t n = 0;
        driver.TransmToken(rx, n);
      }
    }
  } catch (const Toolbox37::Error&) {
  }
  detail::SetFixedReceiveTimerTicks(0);
  return 0;
}
