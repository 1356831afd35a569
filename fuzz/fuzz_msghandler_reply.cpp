// The message handler's reply checks on arbitrary bytes: a bus whose every token carries the next piece of the
// input (and a transmission code taken from it), under the message protocols and telegrams the input picks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/HandlerBus.h"
#include "kelbus/msghandler/clsHandler.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"

using namespace Telh55;

namespace {

class FuzzBus : public detail::HandlerBus {
 public:
  FuzzBus(fuzzsupport::Input& in, std::shared_ptr<Toolbox37::VirtualTimeSource> clock)
      : in_(in), clock_(std::move(clock)) {}
  bool Open() override { return true; }
  int32_t SlaveAddress() override { return 5; }
  int32_t MasterAddress() override { return 126; }
  cmhb_TransmErrors TransmCommand(std::vector<uint8_t>&, int32_t) override { return cycle(); }
  cmhb_TransmErrors TransmToken(std::vector<uint8_t>& rx, int32_t& n) override {
    n = 0;
    const size_t length = std::min<size_t>(in_.Byte(), rx.size());
    for (size_t i = 0; i < length && !in_.Empty(); ++i) rx[n++] = in_.Byte();
    return cycle();
  }

 private:
  // A transmission code 0 to 22 (mostly 0); the input's end ends every exchange with a failure.
  cmhb_TransmErrors cycle() {
    clock_->Advance(2'000'000);
    if (in_.Empty() || ++cycles_ > 200) return static_cast<cmhb_TransmErrors>(12);
    const uint8_t c = in_.Byte();
    return static_cast<cmhb_TransmErrors>(c < 200 ? 0 : c % 23);
  }
  fuzzsupport::Input& in_;
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock_;
  int cycles_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Quiet();
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000);
  Toolbox37::ScopedClock scoped{clock};
  fuzzsupport::Input in(data, size);
  try {
    clsHandler handler;
    handler.SettingRequested.Connect([&handler](cmhd_MsgSettingsID id, const std::string&, Toolbox37::Variant& v) {
      v = handler.Info(cmhc_DefaultSettings_, id);
    });
    handler.Initialize(std::make_shared<Kelbus55::clsDriver>());
    detail::SetBus(handler, std::make_shared<FuzzBus>(in, clock));
    const uint8_t mode = in.Byte();
    handler.MsgProtocol(static_cast<cmhe_MsgProtocol>(mode % 4));
    handler.MsgTelegram(0x0100 + in.Byte());
    const int32_t out = in.Byte() % 8;
    handler.MsgOutputCount(out);
    for (int32_t i = 0; i < out; ++i) handler.MsgOutput(i, in.Byte());
    handler.MsgInputCountExp(mode / 4 % 2 ? in.Byte() % 64 : 0);
    handler.MsgExecute();
    for (int32_t i = 0; i < handler.MsgInputCount() && i < 300; ++i) handler.MsgInput(i);
  } catch (const Toolbox37::Error&) {
  }
  return 0;
}
