// The message handler's reply checks on arbitrary bytes: a bus whose every token carries the next piece of the
// input (and a transmission code taken from it), under the message protocols and telegrams the input picks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/HandlerFuzzBus.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"

using namespace Telh55;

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
    detail::SetBus(handler, std::make_shared<fuzzsupport::HandlerFuzzBus>(in, clock));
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
