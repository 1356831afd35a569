// The controller command set's decoding of controller replies: a message handler on a bus that answers every token
// with a well-formed reply carrying the input's bytes as data (now and then the raw bytes instead), while the command
// set runs the queries the input picks under the controller model and option bits it picks, and then reads every
// value the query stored.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/HandlerFuzzBus.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"

using RZ5KTest::clsShareTlgRZ5KCtrl_V550;

namespace {

// Every value member over its indexes, from -1 up to the first index it refuses; refusals are errors, never crashes.
// (Refusals are few on purpose: an exception is expensive under the sanitizers.)
void ReadValues(clsShareTlgRZ5KCtrl_V550& tlg) {
  auto guarded = [](auto call) {
    try {
      call();
      return true;
    } catch (const Toolbox37::Error&) {
      return false;
    }
  };
  auto indexes = [&](int32_t last, auto read) {
    guarded([&] { read(-1); });
    for (int32_t i = 0; i <= last && guarded([&] { read(i); }); ++i) {
    }
  };
  indexes(40, [&](int32_t i) { tlg.Tlg_DeviceInfo_Value_(i); });
  indexes(40, [&](int32_t i) { tlg.Tlg_DigitalInput_Value_(i); });
  indexes(40, [&](int32_t i) { tlg.Tlg_DigitalInput_Value_G2_(i); });
  indexes(40, [&](int32_t i) { tlg.Tlg_DigitalInput_Value_G3_(i); });
  indexes(40, [&](int32_t i) { tlg.Tlg_BatteryStatus_Value_(i); });
  indexes(40, [&](int32_t i) { tlg.Tlg_RetrieverRead_Value_(i); });
  indexes(40, [&](int32_t i) { tlg.Tlg_RTCRead_Value_(i); });
  indexes(40, [&](int32_t i) { tlg.Tlg_MemoPattCheck_Value_(i); });
  indexes(260, [&](int32_t i) { tlg.Tlg_MemoRdMultiBytes_Value_(i); });
  indexes(260, [&](int32_t i) { tlg.Tlg_RS485Receive_Value_(i); });
  for (int32_t unit = 0; unit <= 4; ++unit) indexes(40, [&](int32_t i) { tlg.Tlg_AnalogInput_Value_(i, unit); });
  guarded([&] { tlg.Tlg_BootCounter_Value_(); });
  guarded([&] { tlg.Tlg_MemoReadByte_Value_(); });
  guarded([&] { tlg.Tlg_MemoReadWord_Value_(); });
  guarded([&] { tlg.Tlg_KeybScanRead_Value_(); });
  guarded([&] { tlg.Tlg_MiscInput_Value_(); });
  guarded([&] { tlg.Tlg_DeviceInfo_Val_ControllerModel_(); });
  guarded([&] { tlg.Tlg_DeviceInfo_Val_ADConverterType_(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Quiet();
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000);
  Toolbox37::ScopedClock scoped{clock};
  fuzzsupport::Input in(data, size);
  try {
    auto handler = std::make_shared<Telh55::clsHandler>();
    Telh55::clsHandler* h = handler.get();
    handler->SettingRequested.Connect([h](Telh55::cmhd_MsgSettingsID id, const std::string&, Toolbox37::Variant& v) {
      v = h->Info(Telh55::cmhc_DefaultSettings_, id);
    });
    handler->Initialize(std::make_shared<Kelbus55::clsDriver>());
    Telh55::detail::SetBus(*handler, std::make_shared<fuzzsupport::HandlerFuzzBus>(in, clock, true));
    clsShareTlgRZ5KCtrl_V550 tlg;
    tlg.TelegramHandler_(handler);
    const uint8_t setup = in.Byte();
    tlg.Config_ControllerModel_(setup % 6);
    tlg.Config_ADConverterType_(setup / 6 % 2);
    // Development-mode answers now and then (a forced ID and revision in place of the controller's).
    if (setup & 0x80) {
      tlg.GetDevelopmentModeValues.Connect([&in](std::string& id, std::string& revision) {
        id = in.Text(12);
        revision = in.Text(4);
      });
    }
    for (int round = 0; round < 4 && !in.Empty(); ++round) {
      const uint8_t pick = in.Byte();
      const int32_t page = in.Byte(), address = in.Byte() << 8 | in.Byte(), count = in.Byte();
      try {
        switch (pick % 14) {
          case 0: tlg.Tlg_DeviceInfo_Query_(in.Byte()); break;
          case 1: tlg.Tlg_AnalogInput_Query_(pick & 0x10); break;
          case 2: tlg.Tlg_BatteryStatus_Query_(); break;
          case 3: tlg.Tlg_BootCounter_Query_(); break;
          case 4: tlg.Tlg_DigitalInput_Query_(); break;
          case 5: tlg.Tlg_KeybScanRead_Query_(); break;
          case 6: tlg.Tlg_RetrieverRead_Query_(); break;
          case 7: tlg.Tlg_RTCRead_Query_(); break;
          case 8: tlg.Tlg_MiscInput_Query_(); break;
          case 9: tlg.Tlg_MemoPattCheck_Query_(page, address, count, in.Byte()); break;
          case 10: tlg.Tlg_MemoRdMultiBytes_Query_(page, address, count); break;
          case 11: tlg.Tlg_MemoReadByte_Query_(page, address); break;
          case 12: tlg.Tlg_MemoReadWord_Query_(page, address); break;
          default: {
            tlg.Tlg_RS485Receive_Command_();
            std::vector<uint8_t> ram;
            tlg.zReadRTC_ExtendedRAM(address % 64, count % 80, ram);
            break;
          }
        }
      } catch (const Toolbox37::Error&) {
      }
      ReadValues(tlg);
    }
  } catch (const Toolbox37::Error&) {
  }
  return 0;
}
