// The program kelbus-sim as an operator runs it: started as its own process, its pseudo-terminal mapped as COM1 of
// the bus driver, telegrams sent through the driver and the message handler (real threads, real time, room for a
// loaded machine), and stopped with SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/Main.h"
#include "kelbus/msghandler/clsHandler.h"
#include "sim/FdIo.h"
#include "sim/TestPortMap.h"
#include "sim/ToolProcess.h"
#include "sim/controller/ControllerModel.h"
#include "sim/controller/MessageLayer.h"
#include "sim/testkit/TestKit.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Toolbox37::Variant;

// One telegram through the bus driver and the message handler as a host sets them up, with COM1 mapped to the
// device: the request as the handler sent it (its task counters), the reply it took, and the handler's result.
struct Exchanged {
  Telh55::cmhb_TransmErrors result;
  Bytes request, reply;
};

// Real time on a shared machine: the simulator (started with --resync-ms 60000) waits for the master as long as the
// test runs, and the handler repeats a failed exchange (up to ten times). A repetition carries new task counters and
// a late reply of a former attempt is dropped by them, so the reply taken answers the request as last sent, exactly.
Exchanged Exchange(const std::string& device, int32_t slave, int32_t scheme, int32_t telegram, const Bytes& data) {
  sim::TestPortMap ports;
  ports.Serial(1, device);
  Kelbus55::detail::SetFixedReceiveTimerTicks(1000);
  Kelbus55::Main kelbus;
  std::shared_ptr<Kelbus55::clsDriver> d = kelbus.Driver();
  kelbus.QuerySetting.Connect([&](Kelbus55::cdrb_SettingID id, const std::string&, Variant& v) {
    if (id >= Kelbus55::cdrb_TanswermaxCmd_ && id <= Kelbus55::cdrb_Tbusfreemax_)
      v = Variant(int32_t{250});  // 143 ms: room for a loaded machine
    else if (id == Kelbus55::cdrb_CRCScheme_)
      v = Variant(scheme);
    else
      v = d->Info(Kelbus55::cdra_Misc_DefaultSettings_, id);
  });
  d->Initialize();
  d->LineMode(Kelbus55::cdri_RS232_);
  d->BaudRate(19200);
  d->ComPort(1);
  d->SlaveAddress(slave);
  auto handler = std::make_shared<Telh55::clsHandler>();
  handler->SettingRequested.Connect([&](Telh55::cmhd_MsgSettingsID id, const std::string&, Variant& v) {
    v = id == Telh55::cmhd_SettingID_ErrorRtyMaxCnt_ ? Variant(int32_t{10})
                                                     : handler->Info(Telh55::cmhc_DefaultSettings_, id);
  });
  handler->Initialize(d, "");
  d->Open_(true);
  handler->MsgTelegram(telegram);
  handler->MsgOutputCount(Telh55::cmhf_MSP_HeaderLen_ + static_cast<int32_t>(data.size()));
  for (size_t i = 0; i < data.size(); ++i)
    handler->MsgOutput(Telh55::cmhf_MSP_Db00_ + static_cast<int32_t>(i), data[i]);
  handler->MsgInputCountExp(-Telh55::cmhf_MSP_HeaderLen_);  // any length: the reply is compared whole
  Exchanged e{handler->MsgExecute(), {}, {}};
  for (int32_t i = 0; i < handler->MsgOutputCount(); ++i) e.request.push_back(static_cast<uint8_t>(handler->MsgOutput(i)));
  for (int32_t i = 0; i < handler->MsgInputCount(); ++i) e.reply.push_back(static_cast<uint8_t>(handler->MsgInput(i)));
  d->Open_(false);
  Kelbus55::detail::SetFixedReceiveTimerTicks(0);
  return e;
}

// The reply the controller model gives to the request as sent.
Bytes ExpectedReply(ControllerSim::ControllerModel& model, int32_t slave, const Bytes& request, const Bytes& data) {
  const ControllerSim::Request parsed = ControllerSim::MessageLayer::Parse(request);
  return ControllerSim::MessageLayer::Reply(parsed, slave, *model.Answer(parsed.telegram, data));
}

TEST(KelbusSimProgram, AnswersAsTheControllerModelItWasStartedWith) {
  struct Row {
    std::vector<std::string> options;
    int32_t model, address, scheme;
  };
  const std::vector<Row> rows = {
      {{}, 2, 1, 0},
      {{"--model", "1", "--address", "5"}, 1, 5, 0},
      {{"--model", "4", "--address", "3", "--crc-scheme", "1", "--trace"}, 4, 3, 1},
  };
  for (const Row& r : rows) {
    std::vector<std::string> options = r.options;
    options.insert(options.end(), {"--resync-ms", "60000"});
    sim::ToolProcess program("kelbus-sim", options);
    const std::string device = program.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;

    ControllerSim::ControllerModel expectedModel;
    expectedModel.Identify(ControllerSim::PresetIdentity(r.model));
    const Exchanged e = Exchange(device, r.address, r.scheme, 0x011B, {});
    EXPECT_EQ(e.result, Telh55::cmhb_OK_) << "model " << r.model;
    EXPECT_EQ(e.reply, ExpectedReply(expectedModel, r.address, e.request, {})) << "model " << r.model;
    EXPECT_EQ(program.Wait(SIGTERM), 0) << "model " << r.model;
  }
}

TEST(KelbusSimProgram, MeasuresThroughTheTestKitItWasStartedWith) {
  struct Row {
    const char* fixture;
    TestKit::Fixture expected;
    std::vector<std::string> kit;  // --kit settings
  };
  for (const Row& r : {Row{"controller", TestKit::Fixture::ControllerPlugs, {}},
                       Row{"relayboard", TestKit::Fixture::RelayBoard, {}},
                       Row{"relayboard", TestKit::Fixture::RelayBoard, {"supply=100,60,140", "zero-leak=60"}}}) {
    std::vector<std::string> options{"--model", "3", "--testkit", r.fixture, "--resync-ms", "60000"};
    TestKit::Knobs knobs;
    for (const std::string& setting : r.kit) {
      options.insert(options.end(), {"--kit", setting});
      std::string error;
      ASSERT_TRUE(TestKit::SetPowerKnob(knobs.power, setting, error)) << error;
    }
    sim::ToolProcess program("kelbus-sim", options);
    const std::string device = program.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    ControllerSim::ControllerModel expectedModel;
    expectedModel.Identify(TestKit::HealthyIdentity(3));
    TestKit::Kit(r.expected, knobs).Install(expectedModel);
    for (int32_t telegram : {0x011B, 0x011D}) {
      const Bytes data = telegram == 0x011D ? Bytes{0} : Bytes{};
      const Exchanged e = Exchange(device, 1, 0, telegram, data);
      EXPECT_EQ(e.result, Telh55::cmhb_OK_) << r.fixture << " " << telegram;
      EXPECT_EQ(e.reply, ExpectedReply(expectedModel, 1, e.request, data)) << r.fixture << " " << telegram;
    }
    EXPECT_EQ(program.Wait(SIGTERM), 0) << r.fixture;
  }
}

TEST(KelbusSimProgram, RefusesWrongOptions) {
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {"--model", "6"}, {"--model"}, {"--address", "128"}, {"--crc-scheme", "2"}, {"--address", "x"}, {"-v"},
           {"--testkit"}, {"--testkit", "cables"}, {"--testkit", "relayboard", "--kit", "supply=1"},
           {"--testkit", "controller", "--kit", "zero-leak=10"}, {"--kit"}, {"--resync-ms", "0"},
           // Every number is decimal digits only: empty, blanks, a sign or a trailing letter are refused alike.
           {"--address", ""}, {"--address", " 1"}, {"--address", "1 "}, {"--address", "+1"}, {"--address", "-0"},
           {"--address", "5x"}, {"--model", "-2"}, {"--model", ""}, {"--crc-scheme", "+0"}, {"--master", " 126"},
           {"--master", ""}, {"--resync-ms", ""}, {"--resync-ms", "+100"}, {"--resync-ms", "0x10"},
           {"--address", "99999999999999999999"}}) {
    sim::ToolProcess program("kelbus-sim", options);
    const std::string shown = options[0] + (options.size() > 1 ? " '" + options[1] + "'" : "");
    // A program that took the options runs until stopped: it is stopped rather than waited for.
    const std::string first = program.FirstLine();
    EXPECT_EQ(first, "") << shown;
    EXPECT_EQ(program.Wait(first.empty() ? 0 : SIGTERM), 2) << shown;
  }
  sim::ToolProcess help("kelbus-sim", {"--help"});
  EXPECT_EQ(help.FirstLine().rfind("usage: kelbus-sim", 0), 0u);
  EXPECT_EQ(help.Wait(), 0);
}

}  // namespace
